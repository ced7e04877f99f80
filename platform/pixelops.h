#pragma once
// Row kernels for 16-bit pixels: the inner loops of blits, blends, darkening and presenting.
// Every kernel is branch-free per pixel so that the compiler vectorises it.
#include <cstdint>

namespace platform::pixels {

// Where the three 5-bit channels of a 16-bit pixel sit: red at redShift, the top five bits of
// green at greenShift, blue at bit 0. 5-6-5 is {11, 6}; 5-5-5 is {10, 5}.
struct Layout16 {
    int redShift;
    int greenShift;
};
constexpr Layout16 kLayout565{11, 6};
constexpr Layout16 kLayout555{10, 5};

// dst[i] = src[i] unless src[i] equals the key.
void CopyKeyed16(std::uint16_t* dst, const std::uint16_t* src, int count, std::uint16_t key);
// The same reading the source from right to left: dst[i] = src[count-1-i].
void CopyReversed16(std::uint16_t* dst, const std::uint16_t* src, int count);
void CopyKeyedReversed16(std::uint16_t* dst, const std::uint16_t* src, int count, std::uint16_t key);
void Fill16(std::uint16_t* dst, int count, std::uint16_t value);

// Per channel floor(d*level/32) + floor(s*(32-level)/32), level 0..32; the result's green takes
// the top five bits of its field (the low green bit of 5-6-5 becomes 0). With keyed, source
// pixels equal to the key leave the destination as it was.
void Blend16(std::uint16_t* dst, const std::uint16_t* src, int count, int level, Layout16 layout, bool keyed,
             std::uint16_t key);
// Per channel floor(value*level/32), level 0..31 (32 leaves the pixels as they are).
void Darken16(std::uint16_t* dst, int count, int level, Layout16 layout);

// 5-6-5 to 8 bits per channel by bit replication (the low bits repeat the high bits).
void Expand565ToXrgb8888(std::uint32_t* dst, const std::uint16_t* src, int count);  // alpha byte 0xFF
void Expand565ToRgb888(std::uint8_t* dst, const std::uint16_t* src, int count);     // bytes R, G, B

}  // namespace platform::pixels
