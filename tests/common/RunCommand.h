// Test helper: runs a shell command and returns what it printed on standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>

// The command's exit status (-1 when it could not run or did not exit) and its standard output.
inline std::pair<int, std::string> RunCommandStatus(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {-1, out};
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The command's standard output; empty when it cannot run.
inline std::string RunCommand(const std::string& command) {
    return RunCommandStatus(command).second;
}
