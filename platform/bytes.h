#pragma once
// Field-by-field little-endian reading and writing of saved records and file formats.
// Save and load are chains: each step takes the current position and returns the position
// after its data, or null when the data would pass `end` (or the input was already null), so
// a chain needs one check at its end.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bytes {

inline std::uint8_t* PutBytes(std::uint8_t* p, const std::uint8_t* end, const void* src, std::size_t n)
{
    if (!p || static_cast<std::size_t>(end - p) < n)
        return nullptr;
    std::memcpy(p, src, n);
    return p + n;
}

inline std::uint8_t* PutU8(std::uint8_t* p, const std::uint8_t* end, std::uint8_t v) { return PutBytes(p, end, &v, 1); }

inline std::uint8_t* PutU16(std::uint8_t* p, const std::uint8_t* end, std::uint16_t v)
{
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    return PutBytes(p, end, b, 2);
}

inline std::uint8_t* PutU32(std::uint8_t* p, const std::uint8_t* end, std::uint32_t v)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return PutBytes(p, end, b, 4);
}

inline std::uint8_t* PutI32(std::uint8_t* p, const std::uint8_t* end, std::int32_t v) { return PutU32(p, end, static_cast<std::uint32_t>(v)); }

inline const std::uint8_t* GetBytes(const std::uint8_t* p, const std::uint8_t* end, void* dst, std::size_t n)
{
    if (!p || static_cast<std::size_t>(end - p) < n)
        return nullptr;
    std::memcpy(dst, p, n);
    return p + n;
}

inline const std::uint8_t* GetU8(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t& v) { return GetBytes(p, end, &v, 1); }

inline const std::uint8_t* GetU16(const std::uint8_t* p, const std::uint8_t* end, std::uint16_t& v)
{
    std::uint8_t b[2];
    p = GetBytes(p, end, b, 2);
    if (p)
        v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return p;
}

inline const std::uint8_t* GetU32(const std::uint8_t* p, const std::uint8_t* end, std::uint32_t& v)
{
    std::uint8_t b[4];
    p = GetBytes(p, end, b, 4);
    if (p)
        v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return p;
}

inline const std::uint8_t* GetI32(const std::uint8_t* p, const std::uint8_t* end, std::int32_t& v)
{
    std::uint32_t u = 0;
    p = GetU32(p, end, u);
    if (p)
        v = static_cast<std::int32_t>(u);
    return p;
}

// Unaligned little-endian reads of a buffer whose length the caller has already checked.
inline std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace bytes
