/*
 * These are row kernels that copy, mirror, blend, darken and widen 16-bit pixels, one run of count
 * pixels per call. Blend16 and Darken16 turn the layout and key flag they get at run time into
 * template arguments, so the loops in BlendFixed and DarkenFixed work with constant shifts.
 * Nothing is kept between calls. The caller clips first, because the kernels take count as given
 * and both runs must hold that many pixels.
 */
#include "platform/pixelops.h"

#include <algorithm>

// The hot loops are also built for AVX2 (twice the pixels per instruction); the loader picks
// that copy on a processor that has it. Both come from the same source, so they agree bit for bit.
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))

namespace platform::pixels {

VECTOR_CLONES void CopyKeyed16(std::uint16_t* __restrict dst, const std::uint16_t* __restrict src, int count, std::uint16_t key)
{
    for (int i = 0; i < count; ++i) {
        const std::uint16_t s = src[i];
        const std::uint16_t d = dst[i];
        // A value is stored for every i, the old one where the source equals the key. Skipping the
        // store instead would put a branch into the loop.
        dst[i] = s == key ? d : s;
    }
}

VECTOR_CLONES void CopyReversed16(std::uint16_t* __restrict dst, const std::uint16_t* __restrict src, int count)
{
    // With count 4, dst[0] takes src[3] and dst[3] takes src[0]. The runs must not overlap
    // (__restrict), so a row cannot be mirrored in place.
    for (int i = 0; i < count; ++i)
        dst[i] = src[count - 1 - i];
}

VECTOR_CLONES void CopyKeyedReversed16(std::uint16_t* __restrict dst, const std::uint16_t* __restrict src, int count,
                         std::uint16_t key)
{
    for (int i = 0; i < count; ++i) {
        const std::uint16_t s = src[count - 1 - i];
        const std::uint16_t d = dst[i];
        dst[i] = s == key ? d : s;
    }
}

void Fill16(std::uint16_t* dst, int count, std::uint16_t value) { std::fill(dst, dst + count, value); }

namespace {

// Fixed shifts, and every intermediate held in 16 bits (products stay below 1024), let the
// compiler keep eight pixels in each vector register and multiply them with one instruction.
template <int RS, int GS, bool Keyed>
void BlendFixed(std::uint16_t* __restrict dst, const std::uint16_t* __restrict src, int count, int level,
                std::uint16_t key)
{
    // The two weights add up to 32: level 32 keeps the destination's channels, level 0 takes the
    // source's.
    const std::uint16_t keep = static_cast<std::uint16_t>(level);
    const std::uint16_t take = static_cast<std::uint16_t>(32 - level);
    for (int i = 0; i < count; ++i) {
        const std::uint16_t d = dst[i];
        const std::uint16_t s = src[i];
        const std::uint16_t dr = (d >> RS) & 31, dg = (d >> GS) & 31, db = d & 31;
        const std::uint16_t sr = (s >> RS) & 31, sg = (s >> GS) & 31, sb = s & 31;
        const std::uint16_t kr = dr * keep, kg = dg * keep, kb = db * keep;
        const std::uint16_t tr = sr * take, tg = sg * take, tb = sb * take;
        // Both halves are floored before the sum, so mixing 31 with 31 at level 16 gives 15 + 15 =
        // 30, not 31. The sum cannot pass 31, so no channel spills into its neighbour.
        const std::uint16_t r = (kr >> 5) + (tr >> 5), g = (kg >> 5) + (tg >> 5), b = (kb >> 5) + (tb >> 5);
        const std::uint16_t v = static_cast<std::uint16_t>((r << RS) | (g << GS) | b);
        // The key is compared with the whole source pixel, low green bit included, before that bit
        // is lost.
        if constexpr (Keyed)
            dst[i] = s == key ? d : v;
        else
            dst[i] = v;
    }
}

template <int RS, int GS>
void DarkenFixed(std::uint16_t* __restrict dst, int count, int level)
{
    const std::uint16_t keep = static_cast<std::uint16_t>(level);
    for (int i = 0; i < count; ++i) {
        const std::uint16_t d = dst[i];
        const std::uint16_t dr = (d >> RS) & 31, dg = (d >> GS) & 31, db = d & 31;
        const std::uint16_t kr = dr * keep, kg = dg * keep, kb = db * keep;
        const std::uint16_t r = kr >> 5, g = kg >> 5, b = kb >> 5;
        dst[i] = static_cast<std::uint16_t>((r << RS) | (g << GS) | b);
    }
}

// Red's position alone decides; a layout with another redShift is handled as 5-5-5.
bool Is565(Layout16 layout) { return layout.redShift == 11; }

}  // namespace

VECTOR_CLONES void Blend16(std::uint16_t* dst, const std::uint16_t* src, int count, int level, Layout16 layout, bool keyed,
             std::uint16_t key)
{
    if (Is565(layout))
        keyed ? BlendFixed<11, 6, true>(dst, src, count, level, key) : BlendFixed<11, 6, false>(dst, src, count, level, key);
    else
        keyed ? BlendFixed<10, 5, true>(dst, src, count, level, key) : BlendFixed<10, 5, false>(dst, src, count, level, key);
}

VECTOR_CLONES void Darken16(std::uint16_t* dst, int count, int level, Layout16 layout)
{
    // Returning early also saves the low green bit of 5-6-5, which DarkenFixed would clear even at
    // full level.
    if (level >= 32)
        return;
    if (Is565(layout))
        DarkenFixed<11, 6>(dst, count, level);
    else
        DarkenFixed<10, 5>(dst, count, level);
}

VECTOR_CLONES void Expand565ToXrgb8888(std::uint32_t* __restrict dst, const std::uint16_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = src[i];
        const std::uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        // Replication reaches both ends of the range: red 31 becomes 248 | 7 = 255 and 0 stays 0,
        // while 16 becomes 128 | 4 = 132.
        dst[i] = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
}

void Expand565ToRgb888(std::uint8_t* __restrict dst, const std::uint16_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i) {
        const unsigned p = src[i];
        const unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        dst[3 * i] = static_cast<std::uint8_t>((r << 3) | (r >> 2));
        dst[3 * i + 1] = static_cast<std::uint8_t>((g << 2) | (g >> 4));
        dst[3 * i + 2] = static_cast<std::uint8_t>((b << 3) | (b >> 2));
    }
}

}  // namespace platform::pixels
