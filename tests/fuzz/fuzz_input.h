#pragma once
// Helpers shared by the fuzz targets: reading the leading option bytes of an input, and
// handing an input to a reader of files.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace fuzz {

// Takes one byte off the front of the input (0 when it is empty).
inline std::uint8_t TakeByte(const std::uint8_t*& data, std::size_t& size)
{
    if (size == 0)
        return 0;
    --size;
    return *data++;
}

// The input as the whole file at `path`; false when it cannot be written.
inline bool WriteInputFile(const char* path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

}  // namespace fuzz
