// Resources compiled into the program (form descriptions, pictures, cursors), found by name.
#pragma once

#include "vcl/Classes.h"

#include <cstddef>

namespace Vcl {
// Bytes of one resource; they live as long as the program (static data of the registering code).
struct TResource {
    const unsigned char* Data;
    std::size_t Size;
};

// Registers a resource under a name (case-insensitive); a later registration of the same name
// replaces the earlier one. Called at load time by generated code (cmake/EmbedResources.cmake),
// so it may run before main and from any thread.
void RegisterResource(const char* name, const unsigned char* data, std::size_t size);

// The resource of that name, or null when there is none.
const TResource* FindResource(const AnsiString& name);
} // namespace Vcl
