/*
 * Loads run-length coded PID frames and draws them, plainly or through an effect, without
 * unpacking them first. Load checks that the codes cover every row and, for a 16-bit frame,
 * rewrites the palette indices as display pixels. SetEffect picks the mode and its table, and
 * BlitTo walks the coded rows and writes the pixels that fall inside both the source rectangle and
 * the target memory. Blit wraps BlitTo with the locking of a surface or its mirror. Default tables
 * and the colour map are shared by all frames and held as pointers, so their owner must keep them
 * alive.
 */
#include "libs/DDrawMgr/RleFrame.h"

#include <algorithm>
#include <cstring>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageReaders.h"
#include "platform/imaging.h"

namespace {

// Marks codes that ran out of data. As a position it lies past any data, so walking on from it
// gives kEnd again and a loop over rows need not stop at once.
constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

const CRleEffectTable* g_DefaultTables[12] = {};
const std::vector<std::uint16_t>* g_pColourMap = nullptr;

// Both recolour modes share one slot, so a default set for either serves both. Modes that take no
// default table give -1.
int DefaultSlot(int mode)
{
    switch (mode) {
    case kRleBlendTable:
    case kRleShadeTarget:
    case kRleShadeFrame:
    case kRleRamp:
    case kRleColourMap:
        return mode;
    case kRleRecolour:
    case kRleRecolourBlend:
        return kRleRecolour;
    default:
        return -1;
    }
}

// Walks the codes of one row that starts at `pos`: skip(count) for transparent runs,
// literal(column, pixels, count) for literal runs. Returns the position after the row, or kEnd
// when the codes run past the data.
template <class Skip, class Literal>
std::size_t WalkRow(const std::uint8_t* data, std::size_t size, std::size_t pos, int width, int pixelBytes, Skip skip,
                    Literal literal)
{
    // A code of 128 or more skips code - 128 pixels; a smaller one is followed by that many
    // literal pixels. For width 10, the codes 131, 4 with four pixels, 131 cover 3 + 4 + 3
    // columns. The last run may pass the width, so a callback that writes pixels must clip. Codes
    // 0 and 128 cover nothing but still use up a byte, so the loop ends.
    int covered = 0;
    while (covered < width) {
        if (pos >= size)
            return kEnd;
        const int code = data[pos++];
        if (code >= 128) {
            skip(code - 128);
            covered += code - 128;
            continue;
        }
        const std::size_t bytes = static_cast<std::size_t>(code) * pixelBytes;
        // Compared with what is left rather than as pos + bytes, which could wrap; pos is never
        // above size here.
        if (bytes > size - pos)
            return kEnd;
        literal(covered, data + pos, code);
        pos += bytes;
        covered += code;
    }
    return pos;
}

std::size_t SkipRow(const std::vector<std::uint8_t>& data, std::size_t pos, int width, int pixelBytes)
{
    return WalkRow(data.data(), data.size(), pos, width, pixelBytes, [](int) {}, [](int, const std::uint8_t*, int) {});
}

std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// floor(d*L/32) + floor(s*(32-L)/32) per 5-bit channel, as the display's blend tables hold it.
std::uint16_t Blend16(std::uint16_t d, std::uint16_t s, int level, const DisplayPixelFormat& format, bool is555)
{
    // Six-bit green is read from its second bit up, so all three channels blend as 5 bits and the
    // lowest green bit of the result is 0.
    const int greenAt = is555 ? format.greenShift : format.greenShift + 1;
    const int shifts[3] = {format.redShift, greenAt, format.blueShift};
    unsigned result = 0;
    for (int shift : shifts) {
        const unsigned dc = (d >> shift) & 31u, sc = (s >> shift) & 31u;
        // Each product is rounded down by itself: 31 over 31 at level 16 gives 15 + 15 = 30, not
        // 31.
        result |= (dc * level / 32 + sc * (32 - level) / 32) << shift;
    }
    return static_cast<std::uint16_t>(result);
}

}  // namespace

void CRleFrame::SetDefaultTable(int mode, const CRleEffectTable* table)
{
    const int slot = DefaultSlot(mode);
    if (slot >= 0)
        g_DefaultTables[slot] = table;
}

void CRleFrame::SetColourMap(const std::vector<std::uint16_t>* map)
{
    g_pColourMap = map;
}

void CRleFrame::SetEffect(int mode, const CRleEffectTable* table)
{
    m_nMode = mode;
    if (table) {
        m_pTable = table;
        return;
    }
    // The default is looked up now, so one registered later does not reach this frame until
    // SetEffect is called again. A mode without a slot leaves the current table in place.
    const int slot = DefaultSlot(mode);
    if (slot >= 0)
        m_pTable = g_DefaultTables[slot];
}

bool CRleFrame::Validate() const
{
    // Rows carry no length or index, so each starts where the one before ended. Bytes left over
    // after the last row are accepted.
    std::size_t pos = 0;
    for (int row = 0; row < m_nHeight; ++row) {
        pos = SkipRow(m_Data, pos, m_nWidth, m_nSourceBytes);
        if (pos == kEnd)
            return false;
    }
    return true;
}

int CRleFrame::Load(const std::uint8_t* pid, std::size_t size, int displayDepth)
{
    return Load(pid, size, displayDepth, GetDisplayPixelFormat());
}

int CRleFrame::Load(const std::uint8_t* pid, std::size_t size, int displayDepth, const DisplayPixelFormat& format)
{
    PidHeader header;
    if (!ReadPidHeader(pid, size, header))
        return 0;
    // These frames stay as palette indices even on a 16-bit display, as the table effects need an
    // index to look up.
    const bool keep8 = header.flags & (PID_EFFECT_MODE2 | PID_KEEP_8BIT);
    if (displayDepth != 8 && displayDepth != 16)
        return 0;
    const bool wide = displayDepth == 16;
    m_nTargetBytes = wide ? 2 : 1;
    m_nSourceBytes = wide && !keep8 ? 2 : 1;
    m_nTransparentIndex = (header.flags & PID_TRANSPARENT_INDEX) ? header.transparentIndex : -1;

    const bool hasPalette = header.flags & PID_HAS_PALETTE;
    const std::size_t trailer = hasPalette ? kPidPaletteSize : 0;
    // Checked before the subtraction below, which is unsigned and would wrap for a file shorter
    // than its header and palette.
    if (size < kPidHeaderSize + trailer || !platform::ImageSizeAllowed(header.width, header.height))
        return 0;
    const std::size_t length = size - kPidHeaderSize - trailer;
    m_nWidth = header.width;
    m_nHeight = header.height;
    m_Data.assign(pid + kPidHeaderSize, pid + kPidHeaderSize + length);
    m_Palette.clear();
    if (hasPalette && wide) {
        const std::uint8_t* p = pid + kPidHeaderSize + length;
        // Four bytes per entry, the fourth left at 0. An 8-bit target skips this and keeps no
        // palette.
        m_Palette.resize(256 * 4);
        for (int i = 0; i < 256; ++i) {
            m_Palette[i * 4 + 0] = p[i * 3 + 0];
            m_Palette[i * 4 + 1] = p[i * 3 + 1];
            m_Palette[i * 4 + 2] = p[i * 3 + 2];
        }
    }
    // The file's codes are 8-bit whatever the frame becomes.
    const std::uint8_t finalSource = m_nSourceBytes;
    m_nSourceBytes = 1;
    if (!Validate())
        return 0;
    m_nSourceBytes = finalSource;
    if (m_nSourceBytes == 2) {
        // Without a palette the indices cannot become 16-bit pixels, so the load fails. After the
        // conversion the palette has no further use; frames kept at 8 bits hold on to theirs.
        if (m_Palette.empty() || !ConvertTo16(format))
            return 0;
        m_Palette.clear();
        m_Palette.shrink_to_fit();
    }
    return 1;
}

bool CRleFrame::ConvertTo16(const DisplayPixelFormat& format)
{
    if (m_Palette.size() < 256 * 4)
        return false;
    std::uint16_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* e = &m_Palette[i * 4];
        // Each channel drops its low bits and moves into place, blue staying at bit 0. With losses
        // 3, 2, 3 and shifts 11 and 5, the colour (255, 128, 0) becomes 31 << 11 | 32 << 5 =
        // 0xFC00.
        colours[i] = static_cast<std::uint16_t>(((e[0] >> format.redLoss) << format.redShift) |
                                                ((e[1] >> format.greenLoss) << format.greenShift) |
                                                (e[2] >> format.blueLoss));
    }
    std::vector<std::uint8_t> wide;
    wide.reserve(m_Data.size() * 2);
    std::size_t pos = 0;
    for (int row = 0; row < m_nHeight; ++row) {
        // Codes stay single bytes and only literal pixels double: 2, a, b turns into 2 and four
        // pixel bytes, low byte first as Read16 expects. Twice the old size is therefore always
        // enough to reserve.
        pos = WalkRow(
            m_Data.data(), m_Data.size(), pos, m_nWidth, 1,
            [&](int count) { wide.push_back(static_cast<std::uint8_t>(128 + count)); },
            [&](int, const std::uint8_t* pixels, int count) {
                wide.push_back(static_cast<std::uint8_t>(count));
                for (int i = 0; i < count; ++i) {
                    wide.push_back(static_cast<std::uint8_t>(colours[pixels[i]]));
                    wide.push_back(static_cast<std::uint8_t>(colours[pixels[i]] >> 8));
                }
            });
        if (pos == kEnd)
            return false;
    }
    m_Data = std::move(wide);
    return true;
}

int CRleFrame::BlitTo(const RECT& target, RleTarget& memory, const RECT& source, bool mirrorX, bool mirrorY,
                      const DisplayPixelFormat& format) const
{
    // Both rectangles include their right and bottom edges: the whole of a 32-pixel-wide frame is
    // 0 to 31. The target must have the same size, as nothing is scaled, but it may lie partly
    // outside the memory.
    if (source.left < 0 || source.top < 0 || source.right > m_nWidth - 1 || source.bottom > m_nHeight - 1 ||
        source.left > source.right || source.top > source.bottom)
        return 0;
    if (target.right - target.left != source.right - source.left ||
        target.bottom - target.top != source.bottom - source.top)
        return 0;
    const int targetBytes = memory.bytesPerPixel;
    const int src = m_nSourceBytes;
    const int mode = m_nMode;
    // Table effects work on indices, so they need an 8-bit frame; the mode then fixes the depth of
    // the target. A mismatch or an unknown mode returns 0.
    bool fits = false;
    switch (mode) {
    case kRleCopy: fits = src == targetBytes && (src == 1 || src == 2); break;
    case kRleBlendTable:
    case kRleShadeTarget:
    case kRleShadeFrame:
    case kRleFillLevel:
    case kRleRamp: fits = src == 1 && targetBytes == 1; break;
    case kRleColourMap:
    case kRleRecolour:
    case kRleRecolourBlend: fits = src == 1 && targetBytes == 2; break;
    case kRleBlend: fits = src == 2 && targetBytes == 2; break;
    case kRleHidden: fits = true; break;
    default: break;
    }
    if (!fits)
        return 0;
    if (mode == kRleHidden || !memory.pixels)
        return 1;

    // A mode whose table is missing or too small for its indices draws nothing.
    const CRleEffectTable* t = m_pTable;
    const std::size_t bytes = t ? t->bytes.size() : 0, words = t ? t->words.size() : 0;
    bool haveTable = true;
    // The sizes cover the largest index draw can form: 255 * 256 + 255 for the byte tables, 256 +
    // 255 for the ramp, 15 * 4096 + 4095 for the colour map's words. The map itself is indexed by
    // a 16-bit target pixel.
    switch (mode) {
    case kRleBlendTable:
    case kRleShadeTarget:
    case kRleShadeFrame: haveTable = bytes >= 65536; break;
    case kRleRamp: haveTable = bytes >= 512; break;
    case kRleColourMap: haveTable = words >= 65536 && g_pColourMap && g_pColourMap->size() >= 65536; break;
    case kRleRecolour:
    case kRleRecolourBlend: haveTable = words >= 256; break;
    default: break;
    }
    if (!haveTable)
        return 1;

    // Also a table index and a ramp weight below, so it must stay within 0 to 255.
    const int level = std::clamp(static_cast<int>(m_nLevel), 0, 255);
    const bool is555 = targetBytes == 2 && format.Is555();
    auto draw = [&](int row, int column, std::uint32_t s) {
        // Mirrored, the first source column lands on target.right and later ones move left.
        const int x = mirrorX ? target.right - (column - source.left) : target.left + (column - source.left);
        const int y = mirrorY ? target.bottom - (row - source.top) : target.top + (row - source.top);
        if (x < 0 || y < 0 || x >= memory.width || y >= memory.height)
            return;
        std::uint8_t* p = memory.pixels + static_cast<std::ptrdiff_t>(y) * memory.pitch + x * targetBytes;
        if (targetBytes == 1) {
            const unsigned d = *p;
            switch (mode) {
            case kRleCopy: *p = static_cast<std::uint8_t>(s); break;
            case kRleBlendTable: *p = t->bytes[d * 256 + s]; break;
            case kRleShadeTarget: *p = t->bytes[d * 256 + level]; break;
            case kRleShadeFrame: *p = t->bytes[s * 256 + level]; break;
            case kRleFillLevel: *p = static_cast<std::uint8_t>(level); break;
            case kRleRamp: {
                // The second half of the table turns a colour into a ramp position and the first
                // half turns a position back into a colour. From 10 to 110 at level 51 gives 10 +
                // 100 * 51 / 255 = 30.
                const int from = t->bytes[256 + d], to = t->bytes[256 + s];
                *p = t->bytes[from + (to - from) * level / 255];
                break;
            }
            default: break;
            }
            return;
        }
        const std::uint16_t d = Read16(p);
        std::uint16_t v = d;
        switch (mode) {
        case kRleCopy: v = static_cast<std::uint16_t>(s); break;
        case kRleColourMap: v = t->words[(s >> 4) * 4096 + std::min<std::uint16_t>((*g_pColourMap)[d], 4095)]; break;
        // Dividing by 8 brings the level to 0 to 31, the target's share in 32nds. Level 0 shows
        // the frame alone; at 255 the frame's share rounds down to nothing.
        case kRleBlend: v = Blend16(d, static_cast<std::uint16_t>(s), level / 8, format, is555); break;
        case kRleRecolour: v = t->words[s]; break;
        case kRleRecolourBlend: v = Blend16(d, t->words[s], level / 8, format, is555); break;
        default: break;
        }
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    };

    std::size_t pos = 0;
    // The only way to find the top row is to walk the rows above it.
    for (int row = 0; row < source.top; ++row)
        pos = SkipRow(m_Data, pos, m_nWidth, src);
    for (int row = source.top; row <= source.bottom && pos != kEnd; ++row) {
        pos = WalkRow(m_Data.data(), m_Data.size(), pos, m_nWidth, src, [](int) {},
                      [&](int column, const std::uint8_t* pixels, int count) {
                          // Limits the run to the wanted columns, which also cuts off a run that
                          // passes the frame's width.
                          int first = std::max(column, static_cast<int>(source.left));
                          int last = std::min(column + count - 1, static_cast<int>(source.right));
                          if (mode == kRleCopy) {
                              // Plain copies move the visible part of a run at once (pixel by
                              // pixel, right to left, when mirrored).
                              const int y = mirrorY ? target.bottom - (row - source.top) : target.top + (row - source.top);
                              if (y < 0 || y >= memory.height)
                                  return;
                              std::uint8_t* line = memory.pixels + static_cast<std::ptrdiff_t>(y) * memory.pitch;
                              if (!mirrorX) {
                                  // Column c goes to x = c + shift. With target.left -5 and
                                  // source.left 0 the shift is -5, so the copy starts at column 5,
                                  // the first one on screen.
                                  const int shift = target.left - source.left;
                                  first = std::max(first, -shift);
                                  last = std::min(last, memory.width - 1 - shift);
                                  if (first <= last)
                                      std::memcpy(line + (first + shift) * src, pixels + (first - column) * src,
                                                  static_cast<std::size_t>(last - first + 1) * src);
                                  return;
                              }
                              const int mirror = target.right + source.left;  // x = mirror - c
                              // Keeps x = mirror - c between 0 and width - 1. A target of 100 to
                              // 131 with source.left 0 gives mirror 131, so column 0 goes to 131
                              // and column 31 to 100.
                              first = std::max(first, mirror - (memory.width - 1));
                              last = std::min(last, mirror);
                              for (int c = first; c <= last; ++c)
                                  std::memcpy(line + (mirror - c) * src, pixels + (c - column) * src, src);
                              return;
                          }
                          // The other modes depend on the pixel beneath or on a table, so they go
                          // one by one through draw, which does its own clipping against the
                          // target.
                          for (int c = first; c <= last; ++c) {
                              const std::uint8_t* q = pixels + (c - column) * src;
                              draw(row, c, src == 1 ? q[0] : Read16(q));
                          }
                      });
    }
    return 1;
}

int CRleFrame::Blit(const RECT& target, CDirSurf* surface, const RECT& source, bool mirrorX, bool mirrorY) const
{
    if (!surface || !surface->IsValid())
        return 0;
    const bool onMirror = surface->DrawsOnMirror();
    IDirectDrawSurface3* locked = onMirror ? surface->MirrorSurface() : surface->MainSurface();
    BYTE* pixels = onMirror ? surface->LockMirror() : surface->Lock();
    // Without a lock the checks still decide the result, and nothing is drawn.
    RleTarget memory{pixels, locked ? locked->Pitch() : 0, surface->Width(), surface->Height(), surface->BytesPerPixel()};
    const int result = BlitTo(target, memory, source, mirrorX, mirrorY, GetDisplayPixelFormat());
    // No lock was obtained, so there is nothing to unlock or flush.
    if (!pixels)
        return result;
    if (onMirror) {
        // Unlocked whatever BlitTo returned, and before the flush reads the mirror's changed area.
        surface->UnlockMirror();
        // The drawn area, as an exclusive rectangle inside the surface.
        const RECT changed{std::max<LONG>(target.left, 0), std::max<LONG>(target.top, 0),
                           std::min<LONG>(target.right + 1, surface->Width()),
                           std::min<LONG>(target.bottom + 1, surface->Height())};
        // Empty when the target lies wholly outside the surface; then there is nothing to flush.
        if (changed.left < changed.right && changed.top < changed.bottom)
            surface->FlushMirror(&changed);
    } else {
        surface->Unlock();
    }
    return result;
}
