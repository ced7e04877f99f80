#pragma once
// Wall-clock time as Win32 FILETIMEs: UTC, 100 ns units since 1601-01-01.
#include <cstdint>

#include "platform/win32types.h"

void GetSystemTimeAsFileTime(FILETIME* time);

namespace platform {
inline std::uint64_t FileTimeToU64(const FILETIME& t)
{
    return static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}
inline FILETIME U64ToFileTime(std::uint64_t v)
{
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}
}  // namespace platform
