// The process-wide table of compiled-in resources, shared by the window and class libraries.
#include "kernel/KernelResources.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {
struct TLess {
    bool operator()(const std::string& a, const std::string& b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const int ca = std::tolower(static_cast<unsigned char>(a[i]));
            const int cb = std::tolower(static_cast<unsigned char>(b[i]));
            if (ca != cb) return ca < cb;
        }
        return a.size() < b.size();
    }
};

struct TTable {
    std::mutex Lock;
    std::map<std::string, TResourceBytes, TLess> Entries;
};

// Built on first use: registrations run from static initialisers of other libraries.
TTable& Table() {
    static TTable table;
    return table;
}
} // namespace

void RegisterResourceBytes(const char* name, const unsigned char* data, std::size_t size) {
    TTable& t = Table();
    std::lock_guard<std::mutex> lock(t.Lock);
    t.Entries[name] = TResourceBytes{data, size};
}

const TResourceBytes* FindResourceBytes(const std::string& name) {
    TTable& t = Table();
    std::lock_guard<std::mutex> lock(t.Lock);
    auto it = t.Entries.find(name);
    return it == t.Entries.end() ? nullptr : &it->second;
}
