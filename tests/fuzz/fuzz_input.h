#pragma once
// Helpers shared by the fuzz targets: reading the leading option bytes of an input.
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Takes one byte off the front of the input (0 when it is empty).
inline std::uint8_t TakeByte(const std::uint8_t*& data, std::size_t& size)
{
    if (size == 0)
        return 0;
    --size;
    return *data++;
}

}  // namespace fuzz
