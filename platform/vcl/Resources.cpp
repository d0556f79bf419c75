// Class-library names for the kernel's table of compiled-in resources.
#include "vcl/Resources.h"

namespace Vcl {
void RegisterResource(const char* name, const unsigned char* data, std::size_t size) {
    RegisterResourceBytes(name, data, size);
}

const TResource* FindResource(const AnsiString& name) {
    return FindResourceBytes(name);
}
} // namespace Vcl
