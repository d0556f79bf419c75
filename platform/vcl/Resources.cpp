// Registry of the resources compiled into the program.
#include "vcl/Resources.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {
struct TLess {
    bool operator()(const AnsiString& a, const AnsiString& b) const {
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
    std::map<AnsiString, Vcl::TResource, TLess> Entries;
};

// Built on first use: registrations run from static initialisers of other libraries.
TTable& Table() {
    static TTable table;
    return table;
}
} // namespace

namespace Vcl {
void RegisterResource(const char* name, const unsigned char* data, std::size_t size) {
    TTable& t = Table();
    std::lock_guard<std::mutex> lock(t.Lock);
    t.Entries[name] = TResource{data, size};
}

const TResource* FindResource(const AnsiString& name) {
    TTable& t = Table();
    std::lock_guard<std::mutex> lock(t.Lock);
    auto it = t.Entries.find(name);
    return it == t.Entries.end() ? nullptr : &it->second;
}
} // namespace Vcl
