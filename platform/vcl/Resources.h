// Resources compiled into the program (form descriptions, pictures, cursors), found by name.
#pragma once

#include "kernel/KernelResources.h"
#include "vcl/Classes.h"

#include <cstddef>

namespace Vcl {
// The table itself lives in the kernel library so that the window library (LoadCursorA) finds
// the same resources without depending on this one.
using TResource = TResourceBytes;

// Registers a resource under a name (case-insensitive); a later registration of the same name
// replaces the earlier one. Called at load time by generated code (cmake/EmbedResources.cmake),
// so it may run before main and from any thread.
void RegisterResource(const char* name, const unsigned char* data, std::size_t size);

// The resource of that name, or null when there is none.
const TResource* FindResource(const AnsiString& name);
} // namespace Vcl
