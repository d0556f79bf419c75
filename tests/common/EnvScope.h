// Test helper: sets (or unsets) an environment variable for a scope and restores the old value
// afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class TEnvironmentScope {
public:
    TEnvironmentScope(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    explicit TEnvironmentScope(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        unsetenv(name);
    }
    ~TEnvironmentScope() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    TEnvironmentScope(const TEnvironmentScope&) = delete;
    TEnvironmentScope& operator=(const TEnvironmentScope&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};
