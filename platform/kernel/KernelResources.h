// The table of resources compiled into the program (form descriptions, pictures, cursors).
#pragma once

#include <cstddef>
#include <string>

// Bytes of one resource; they live as long as the program (static data of the registering code).
struct TResourceBytes {
    const unsigned char* Data;
    std::size_t Size;
};

// Registers a resource under a name (case-insensitive); a later registration of the same name
// replaces the earlier one. Runs at load time from generated code, so it may run before main and
// from any thread.
void RegisterResourceBytes(const char* name, const unsigned char* data, std::size_t size);

// The resource of that name, or null when there is none. Safe from any thread.
const TResourceBytes* FindResourceBytes(const std::string& name);
