// Software pixel work of CDirSurf: conversion from other depths, run decoding, blending and
// darkening. Everything works on locked memory (the mirror when drawn on) and needs no fixed
// buffers: rows are converted straight into the surface.
#include "libs/DDrawMgr/Dirsurf.h"

#include "platform/pixelops.h"

#include <cstring>

namespace {

// Indexed by channel, then level, then d * 32 + s. The entries are already shifted into place, so
// the three channel results can be combined with OR.
WORD g_blend[3][32][1024];

struct Unpacked {
    int red, green, blue;
};

// A display-format 16-bit value back to 8-bit channels, each cut to 8 bits.
Unpacked Unpack16(unsigned v, const DisplayPixelFormat& pf)
{
    // The mask removes bits of higher channels that the shift leaves behind. In 5-6-5, pure red
    // 0xF800 shifted for green gives 0x1F00, which the mask cuts to 0. Full red comes back as 31
    // << 3 = 248, not 255, because the lost low bits are filled with zeros.
    return {static_cast<int>(((v >> pf.redShift) << pf.redLoss) & 0xFF), static_cast<int>(((v >> pf.greenShift) << pf.greenLoss) & 0xFF),
            static_cast<int>((v << pf.blueLoss) & 0xFF)};
}

// Sum of squared differences; ties keep the lower index, a distance of 0 ends the search.
BYTE NearestEntry(const PALETTEENTRY* palette, int red, int green, int blue)
{
    // Squaring drops the sign of each difference. The largest possible sum is 3 * 255 * 255 =
    // 195075, well within an int.
    auto distance = [&](const PALETTEENTRY& e) {
        const int dr = e.peRed - red, dg = e.peGreen - green, db = e.peBlue - blue;
        return dr * dr + dg * dg + db * db;
    };
    int best = 0;
    int bestDistance = distance(palette[0]);
    for (int i = 1; i < 256 && bestDistance != 0; ++i) {
        const int d = distance(palette[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<BYTE>(best);
}

// Channels must lie in 0 to 255, since nothing is masked here, and blue is taken to sit in the
// lowest bits. In 5-6-5, (255, 128, 64) becomes 31 << 11, 32 << 5 and 8, together 0xFC08.
std::uint16_t Pack16(int red, int green, int blue, const DisplayPixelFormat& pf)
{
    return static_cast<std::uint16_t>((blue >> pf.blueLoss) | ((green >> pf.greenLoss) << pf.greenShift) |
                                      ((red >> pf.redLoss) << pf.redShift));
}

// AlphaBlend and Darken use this to refuse 16-bit formats for which LayoutOf has no layout.
bool Blendable16(const DisplayPixelFormat& pf) { return pf.Is565() || pf.Is555(); }

// Whatever is not 5-6-5 is taken as 5-5-5, so callers test Blendable16 first.
platform::pixels::Layout16 LayoutOf(const DisplayPixelFormat& pf)
{
    return pf.Is565() ? platform::pixels::kLayout565 : platform::pixels::kLayout555;
}

// Right and bottom are exclusive and may equal the surface's size. Empty and inverted rectangles
// fail, which gives the pixel loops a width and height of at least 1.
bool InsideSurface(const RECT& r, const CDirSurf& s)
{
    return r.left >= 0 && r.top >= 0 && r.right <= s.Width() && r.bottom <= s.Height() && r.right > r.left && r.bottom > r.top;
}

}  // namespace

// Entries depend on the display format, so the tables must be rebuilt when it changes. Both
// products are rounded down separately: d = 31, s = 10 at level 16 gives 15 + 5 = 20, while d = s
// = 31 gives 30 rather than 31.
void CDirSurf::BuildBlendTables()
{
    const DisplayPixelFormat& pf = GetDisplayPixelFormat();
    // The tables work with five bits per channel. Green has six in 5-6-5, so its value is moved up
    // one more place and the lowest green bit stays 0.
    const int shifts[3] = {pf.redShift, pf.Is555() ? pf.greenShift : pf.greenShift + 1, pf.blueShift};
    for (int c = 0; c < 3; ++c) {
        // Shifting by a negative count is undefined in C++, so such a shift becomes 0.
        const int shift = shifts[c] < 0 ? 0 : shifts[c];
        for (int level = 0; level < 32; ++level)
            for (int d = 0; d < 32; ++d)
                for (int s = 0; s < 32; ++s)
                    g_blend[c][level][d * 32 + s] = static_cast<WORD>((d * level / 32 + s * (32 - level) / 32) << shift);
    }
}

namespace {
// The tables hold the default 5-6-5 format until a display reads its own.
const bool g_blendTablesBuilt = (CDirSurf::BuildBlendTables(), true);
}  // namespace

// A level outside the table is pulled to the nearest end, so 40 reads level 31. The channel is
// used as given.
const WORD* CDirSurf::BlendTable(BlendChannel channel, int level)
{
    return g_blend[channel][level < 0 ? 0 : level > 31 ? 31 : level];
}

// Data already in the surface's depth must be passed with sourceDepth 0; naming equal depths, such
// as 16 for a 16-bit surface, is refused. All checks come before the lock, so a refusal leaves the
// pixels untouched.
int CDirSurf::CopyConverted(const BYTE* data, size_t size, int sourceDepth, const PALETTEENTRY* palette, int direction)
{
    if (sourceDepth == 0)
        return CopyRows(data, size, direction);
    if (!data || !IsValid())
        return 0;
    const int target = m_nDepth;
    const bool known = (target == 16 && (sourceDepth == 8 || sourceDepth == 24)) ||
                       (target == 24 && (sourceDepth == 8 || sourceDepth == 16)) ||
                       (target == 32 && (sourceDepth == 8 || sourceDepth == 24)) ||
                       (target == 8 && (sourceDepth == 24 || sourceDepth == 16));
    // An 8-bit source needs the palette to turn indices into colours, and an 8-bit target needs it
    // as the list of colours to search.
    if (!known || (sourceDepth == 8 && !palette) || (target == 8 && !palette))
        return 0;

    const int width = Width(), height = Height();
    const size_t sourceBytes = static_cast<size_t>(sourceDepth / 8);
    const size_t packed = static_cast<size_t>(width) * sourceBytes;
    const bool bottomUp = direction == 2;
    // Unlike CopyRows, this honours m_nSourceStride for bottom-up data alone and takes top-down
    // rows as tightly packed.
    const size_t stride = (bottomUp && m_nSourceStride) ? static_cast<size_t>(m_nSourceStride) : packed;
    // Five 24-bit pixels take 15 bytes; with a stride of 16, ten rows need 9 * 16 + 15 = 159
    // bytes.
    if (stride < packed || size < (static_cast<size_t>(height) - 1) * stride + packed)
        return 0;
    // 24-bit data: blue, green, red bottom-up; red, green, blue top-down.
    const int redAt = bottomUp ? 2 : 0, blueAt = bottomUp ? 0 : 2;

    const DisplayPixelFormat& pf = GetDisplayPixelFormat();
    std::uint16_t lookup[256];
    // Packing the palette once replaces three shifts per pixel with one table read. The table is
    // left unfilled for other depth pairs, which never read it.
    if (target == 16 && sourceDepth == 8)
        for (int i = 0; i < 256; ++i)
            lookup[i] = Pack16(palette[i].peRed, palette[i].peGreen, palette[i].peBlue, pf);

    bool onMirror = false;
    BYTE* pixels = LockForDrawing(nullptr, onMirror);
    if (!pixels)
        return 0;
    for (int row = 0; row < height; ++row) {
        const BYTE* in = data + static_cast<size_t>(row) * stride;
        BYTE* out = pixels + static_cast<ptrdiff_t>(bottomUp ? height - 1 - row : row) * m_nLockedPitch;
        if (target == 16) {
            auto* out16 = reinterpret_cast<std::uint16_t*>(out);
            if (sourceDepth == 8) {
                for (int x = 0; x < width; ++x)
                    out16[x] = lookup[in[x]];
            } else {
                for (int x = 0; x < width; ++x)
                    out16[x] = Pack16(in[3 * x + redAt], in[3 * x + 1], in[3 * x + blueAt], pf);
            }
        } else if (target == 24 || target == 32) {
            const int step = target / 8;
            for (int x = 0; x < width; ++x) {
                int red, green, blue;
                if (sourceDepth == 8) {
                    red = palette[in[x]].peRed, green = palette[in[x]].peGreen, blue = palette[in[x]].peBlue;
                } else if (sourceDepth == 16) {
                    // Joining the two bytes by hand, low byte first, avoids any alignment demand
                    // on the source data.
                    const Unpacked u = Unpack16(static_cast<unsigned>(in[2 * x] | (in[2 * x + 1] << 8)), pf);
                    red = u.red, green = u.green, blue = u.blue;
                } else {
                    red = in[3 * x + redAt], green = in[3 * x + 1], blue = in[3 * x + blueAt];
                }
                BYTE* p = out + x * step;
                // Pixels of 24 and 32 bits lie in memory as blue, green, red, whatever order the
                // source had.
                p[0] = static_cast<BYTE>(blue);
                p[1] = static_cast<BYTE>(green);
                p[2] = static_cast<BYTE>(red);
                if (step == 4)
                    p[3] = 0;
            }
        } else {  // 8-bit target: the nearest palette entry
            // Each pixel may search the whole palette, so a 640 by 480 image can cost over 78
            // million distance calculations.
            for (int x = 0; x < width; ++x) {
                if (sourceDepth == 16) {
                    const Unpacked u = Unpack16(static_cast<unsigned>(in[2 * x] | (in[2 * x + 1] << 8)), pf);
                    out[x] = NearestEntry(palette, u.red, u.green, u.blue);
                } else {
                    out[x] = NearestEntry(palette, in[3 * x + redAt], in[3 * x + 1], in[3 * x + blueAt]);
                }
            }
        }
    }
    UnlockAfterDrawing(onMirror, nullptr);
    return 1;
}

namespace {

// PCX-style runs into `count` bytes reached through `put`; answers false when the data end first.
template <class Put>
bool DecodeRuns(const BYTE* data, size_t size, size_t count, Put put)
{
    // A code below 0xC0 is a pixel value itself. From 0xC0 up, its low six bits are a repeat count
    // for the next byte, so 0xC5 0x07 writes 7 five times. A literal of 0xC0 or more therefore has
    // to be stored as a run of one.
    size_t at = 0, written = 0;
    while (written < count) {
        if (at >= size)
            return false;
        const BYTE code = data[at++];
        if (code < 0xC0) {
            put(written++, code);
            continue;
        }
        if (at >= size)
            return false;
        const BYTE value = data[at++];
        // The second test cuts a run that would pass the end of the image, so put never sees an
        // index of count or more.
        for (int n = code & 0x3F; n > 0 && written < count; --n)
            put(written++, value);
    }
    return true;
}

}  // namespace

int CDirSurf::DecodeRle(const BYTE* data, size_t size)
{
    if (!data || !IsValid() || m_nDepth != 8)
        return 0;
    bool onMirror = false;
    BYTE* pixels = LockForDrawing(nullptr, onMirror);
    if (!pixels)
        return 0;
    const size_t width = static_cast<size_t>(Width());
    const size_t pitch = static_cast<size_t>(m_nLockedPitch);
    // The running index ignores the pitch, so runs may cross row ends. At a width of 100, index
    // 250 lands in row 2, column 50. Encoded rows must be exactly as wide as the surface.
    const bool complete = DecodeRuns(data, size, width * static_cast<size_t>(Height()),
                                     [&](size_t i, BYTE v) { pixels[(i / width) * pitch + i % width] = v; });
    // Data that end early still leave their decoded part on the surface, and the unlock and flush
    // happen either way. The answer of 0 tells the caller that the image is incomplete.
    UnlockAfterDrawing(onMirror, nullptr);
    return complete ? 1 : 0;
}

int CDirSurf::DecodeRlePlanes(const BYTE* data, size_t size)
{
    if (!data || !IsValid() || m_nDepth != 24)
        return 0;
    bool onMirror = false;
    BYTE* pixels = LockForDrawing(nullptr, onMirror);
    if (!pixels)
        return 0;
    const size_t width = static_cast<size_t>(Width());
    const size_t pitch = static_cast<size_t>(m_nLockedPitch);
    // Each row holds three planes one after the other: red into byte 2, green 1, blue 0.
    const bool complete = DecodeRuns(data, size, width * 3 * static_cast<size_t>(Height()), [&](size_t i, BYTE v) {
        // At a width of 100, index 450 falls in row 1 with 150 left over, which is plane 1 (green)
        // and column 50. It is written to byte 50 * 3 + 1 of that row.
        const size_t row = i / (3 * width), inRow = i % (3 * width);
        const size_t plane = inRow / width, x = inRow % width;
        pixels[row * pitch + x * 3 + (2 - plane)] = v;
    });
    UnlockAfterDrawing(onMirror, nullptr);
    return complete ? 1 : 0;
}

// In 24 and 32 bits, level is the weight of what is already on this surface: near 255 keeps it,
// near 0 shows the source. Source pixels of the colour key leave the target as it was.
int CDirSurf::AlphaBlend(const RECT* dest, CDirSurf* source, const RECT* sourceRect, int level)
{
    if (!dest || !source || !sourceRect || !IsValid() || !source->IsValid())
        return 0;
    const RECT d = *dest, s = *sourceRect;
    const int width = d.right - d.left, height = d.bottom - d.top;
    // Nothing is scaled or clipped here, so both rectangles must have the same size and lie wholly
    // inside their surfaces.
    if (width != s.right - s.left || height != s.bottom - s.top || !InsideSurface(d, *this) || !InsideSurface(s, *source))
        return 0;
    if ((m_nDepth != 16 && m_nDepth != 24 && m_nDepth != 32) || source->m_nDepth != m_nDepth)
        return 0;
    const DisplayPixelFormat& pf = GetDisplayPixelFormat();
    if (m_nDepth == 16 && !Blendable16(pf))
        return 0;
    level = level < 0 ? 0 : level > 255 ? 255 : level;

    bool onMirror = false;
    BYTE* out = LockForDrawing(&d, onMirror);
    if (!out)
        return 0;
    const int outPitch = m_nLockedPitch;
    // A source mirror is read whenever it exists, without regard to the source's m_bMirrorBypass.
    const bool sourceMirror = source->m_pMirror != nullptr;
    const BYTE* in = sourceMirror ? source->LockMirror(&s) : source->Lock(&s);
    if (!in) {
        // Nothing has been drawn yet, so the target is unlocked directly and the flush is skipped.
        onMirror ? UnlockMirror() : Unlock();
        return 0;
    }
    const int inPitch = sourceMirror ? source->m_MirrorDesc.lPitch : source->m_Desc.lPitch;
    const bool keyed = source->m_bHasColorKey != 0;
    const DWORD key = source->m_dwColorKey;

    if (m_nDepth == 16) {
        const platform::pixels::Layout16 layout = LayoutOf(pf);
        // Both locks were made for rectangles, so the pointers already stand at their corners and
        // the rows count from 0.
        for (int y = 0; y < height; ++y)
            platform::pixels::Blend16(reinterpret_cast<std::uint16_t*>(out + static_cast<ptrdiff_t>(y) * outPitch),
                                      reinterpret_cast<const std::uint16_t*>(in + static_cast<ptrdiff_t>(y) * inPitch), width,
                                      level >> 3, layout, keyed, static_cast<std::uint16_t>(key));
    } else {
        const int step = m_nDepth / 8;
        // The key is split low byte first to match the order of pixel bytes in memory. In 32-bit
        // pixels the fourth byte takes no part in the comparison.
        const BYTE k0 = static_cast<BYTE>(key), k1 = static_cast<BYTE>(key >> 8), k2 = static_cast<BYTE>(key >> 16);
        for (int y = 0; y < height; ++y) {
            BYTE* o = out + static_cast<ptrdiff_t>(y) * outPitch;
            const BYTE* i = in + static_cast<ptrdiff_t>(y) * inPitch;
            for (int x = 0; x < width; ++x, o += step, i += step) {
                if (keyed && i[0] == k0 && i[1] == k1 && i[2] == k2)
                    continue;
                // The weights add up to 255 but the shift divides by 256, so results lean slightly
                // dark. A target of 200 and a source of 100 at level 128 give 38300 >> 8 = 149,
                // and white over white gives 254.
                for (int c = 0; c < 3; ++c)
                    o[c] = static_cast<BYTE>((o[c] * level + i[c] * (255 - level)) >> 8);
            }
        }
    }
    sourceMirror ? source->UnlockMirror() : source->Unlock();
    // The source is unlocked before this call, and the flush is limited to the blended rectangle.
    UnlockAfterDrawing(onMirror, &d);
    return 1;
}

int CDirSurf::Darken(int percent, const RECT* rect)
{
    // A negative share of brightness has no meaning: refused like one above 100.
    if (percent < 0 || percent > 100 || !IsValid())
        return 0;
    const RECT r = rect ? *rect : m_rcFull;
    if (!InsideSurface(r, *this))
        return 0;
    // Percent is the brightness that remains, in steps of 1/32. At 50 the level is 16 and a 24-bit
    // channel of 200 becomes 100; at 100 the level is 32 and nothing changes; below 4 it rounds
    // down to 0, which is black.
    const int level = percent * 32 / 100;
    const DisplayPixelFormat& pf = GetDisplayPixelFormat();
    // An 8-bit pixel is a palette index, so scaling it would pick another colour instead of a
    // darker one.
    if (m_nDepth == 8 || (m_nDepth == 16 && !Blendable16(pf)))
        return 0;
    bool onMirror = false;
    BYTE* pixels = LockForDrawing(&r, onMirror);
    if (!pixels)
        return 0;
    const int width = r.right - r.left, height = r.bottom - r.top;
    for (int y = 0; y < height; ++y) {
        BYTE* row = pixels + static_cast<ptrdiff_t>(y) * m_nLockedPitch;
        if (m_nDepth == 16) {
            platform::pixels::Darken16(reinterpret_cast<std::uint16_t*>(row), width, level, LayoutOf(pf));
        } else {
            // The step skips the fourth byte of 32-bit pixels, which keeps its value.
            const int step = m_nDepth / 8;
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * step + c] = static_cast<BYTE>((level * row[x * step + c]) >> 5);
        }
    }
    // Passing null after a whole-surface darkening makes FlushMirror send the full rectangle.
    UnlockAfterDrawing(onMirror, rect ? &r : nullptr);
    return 1;
}
