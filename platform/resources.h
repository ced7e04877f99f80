#pragma once
// Program resources: data linked into the binary, found by name and type (names ignore case,
// as Win32 resource names do). The build links files in with brakkel_embed(); tests may
// register their own bytes.
#include <cstddef>
#include <cstdint>

namespace platform {

struct ResourceData {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

// Keeps the pointer, not a copy: the bytes must outlive every lookup. A later registration
// of the same name and type replaces the earlier one.
bool RegisterResource(const char* name, const char* type, const void* data, std::size_t size);
void UnregisterResource(const char* name, const char* type);
ResourceData FindResource(const char* name, const char* type);

}  // namespace platform
