/*
 * Implements DirectDraw surfaces as plain memory buffers and passes changes to the visible 16-bit
 * primary on to the presenter. A device needs a cooperative level before CreateSurface, and an
 * exclusive one before SetDisplayMode or a flipping primary. Blt and BltFast check their
 * rectangles and then go through Copy or FillColor, which work on the pixels and report the
 * changed area through Presented or CopyOntoShown; Unlock and Flip report theirs through Presented
 * too. The current primary, the display size and the list of live surfaces are shared by the whole
 * process.
 */
#include "platform/ddraw.h"

#include "platform/pixelops.h"
#include "platform/present.h"
#include "platform/present_internal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kMaxSurfaceSide = 16384;
constexpr DWORD kVideoMemory = DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;

struct Mode {
    int width, height;
};
// Every mode is 4:3 and 16 bits: the presenter scales whichever is set to the screen.
constexpr Mode kModes[] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};
constexpr int kDesktopWidth = 800;  // the windowed "desktop" is the game window's client area
constexpr int kDesktopHeight = 600;

// Holds back buffers as well as surfaces made directly: the constructor adds an entry and the
// destructor removes it. Being a function-local static, the list exists before the first surface
// is added.
std::vector<IDirectDrawSurface3*>& LiveSurfaces()
{
    static std::vector<IDirectDrawSurface3*> surfaces;
    return surfaces;
}

// The one primary that may exist at a time. CreateSurface sets it once the chain is complete, and
// the surface's destructor clears it.
IDirectDrawSurface3* g_primary = nullptr;
// A primary and its back buffers take their size from here when created. A later mode change does
// not resize surfaces that already exist.
int g_displayWidth = kDesktopWidth;
int g_displayHeight = kDesktopHeight;

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// Rectangles are half-open, so right == width is still inside. An empty rectangle counts as
// outside, which lets callers divide by its sides once this test has passed.
bool Inside(const RECT& r, int width, int height)
{
    return !IsEmpty(r) && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

void FillFormat(DDPIXELFORMAT& pf, int bits)
{
    pf = {};
    pf.dwSize = 32;
    pf.dwRGBBitCount = static_cast<DWORD>(bits);
    if (bits == 8) {
        pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    } else if (bits == 16) {
        pf.dwFlags = DDPF_RGB;
        // 5-6-5 layout: red in the top five bits, green in the middle six, blue in the low five.
        pf.dwRBitMask = 0xF800;
        pf.dwGBitMask = 0x07E0;
        pf.dwBBitMask = 0x001F;
    } else {
        pf.dwFlags = DDPF_RGB;
        pf.dwRBitMask = 0xFF0000;
        pf.dwGBitMask = 0x00FF00;
        pf.dwBBitMask = 0x0000FF;
    }
}

// Shifting a 32-bit value by 32 is undefined, so that depth gets its own case. For 16 bits the
// result is 0xFFFF.
DWORD KeyMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u); }

// Returns the pixel zero-extended to 32 bits, so a key compared with it must have no bits above
// the pixel size. The memcpy calls avoid any alignment demand on p.
template <int Bytes>
DWORD LoadPixel(const BYTE* p)
{
    if constexpr (Bytes == 1) {
        return p[0];
    } else if constexpr (Bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (Bytes == 3) {
        return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16);
    } else {
        DWORD v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int Bytes>
void StorePixel(BYTE* p, DWORD v)
{
    if constexpr (Bytes == 3) {
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p[2] = static_cast<BYTE>(v >> 16);
    } else {
        std::memcpy(p, &v, Bytes);  // little-endian: the low bytes
    }
}

struct PixelView {
    BYTE* base;
    int pitch;
};

// Point-sampled, optionally mirrored and keyed copy of any pixel size: the general path.
template <int Bytes>
void CopyGeneral(PixelView dst, const RECT& d, PixelView src, const RECT& s, bool keyed, DWORD key, bool mirrorX,
                 bool mirrorY)
{
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    // Byte offsets of the source columns, worked out once and reused for each row.
    std::vector<int> columns(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x) {
        // Rounds down to a source column. Stretching 2 pixels over 4 picks columns 0, 0, 1, 1, and
        // mirrored 1, 1, 0, 0.
        int sx = static_cast<int>(static_cast<long long>(x) * sw / dw);
        columns[static_cast<size_t>(x)] = (mirrorX ? sw - 1 - sx : sx) * Bytes;
    }
    for (int y = 0; y < dh; ++y) {
        int sy = static_cast<int>(static_cast<long long>(y) * sh / dh);
        if (mirrorY)
            sy = sh - 1 - sy;
        const BYTE* srow = src.base + static_cast<ptrdiff_t>(s.top + sy) * src.pitch + s.left * Bytes;
        BYTE* drow = dst.base + static_cast<ptrdiff_t>(d.top + y) * dst.pitch + d.left * Bytes;
        if constexpr (Bytes == 2) {
            auto* out = reinterpret_cast<std::uint16_t*>(drow);
            for (int x = 0; x < dw; ++x) {
                std::uint16_t v;
                std::memcpy(&v, srow + columns[static_cast<size_t>(x)], 2);
                // A keyed pixel writes the destination's own value back, so the store itself is
                // unconditional. The comparison relies on Copy having masked the key to 16 bits.
                out[x] = (keyed && v == key) ? out[x] : v;
            }
        } else {
            for (int x = 0; x < dw; ++x) {
                const DWORD v = LoadPixel<Bytes>(srow + columns[static_cast<size_t>(x)]);
                if (!keyed || v != key)
                    StorePixel<Bytes>(drow + x * Bytes, v);
            }
        }
    }
}

// Unscaled 16-bit copy: the hot path of every sprite and page blit.
void Copy16(PixelView dst, const RECT& d, PixelView src, const RECT& s, bool keyed, std::uint16_t key, bool mirrorX,
            bool mirrorY)
{
    // Width and height come from the destination alone, so both rectangles must have the same
    // size; Copy checks that before choosing this path.
    const int w = d.right - d.left, h = d.bottom - d.top;
    for (int y = 0; y < h; ++y) {
        const int sy = mirrorY ? h - 1 - y : y;
        auto* out = reinterpret_cast<std::uint16_t*>(dst.base + static_cast<ptrdiff_t>(d.top + y) * dst.pitch) + d.left;
        auto* in = reinterpret_cast<const std::uint16_t*>(src.base + static_cast<ptrdiff_t>(s.top + sy) * src.pitch) + s.left;
        if (mirrorX) {
            keyed ? platform::pixels::CopyKeyedReversed16(out, in, w, key) : platform::pixels::CopyReversed16(out, in, w);
        } else if (keyed) {
            platform::pixels::CopyKeyed16(out, in, w, key);
        } else {
            std::memcpy(out, in, static_cast<size_t>(w) * 2);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Surfaces

IDirectDrawSurface3::IDirectDrawSurface3(int width, int height, int bits, DWORD caps)
    : m_width(width), m_height(height), m_bits(bits), m_caps(caps)
{
    // Bits are rounded up to whole bytes, then the row to a multiple of 16. A 24-bit surface 10
    // pixels wide needs 30 bytes a row and gets a pitch of 32, so code walking the rows must step
    // by m_pitch and not by the width.
    const int rowBytes = width * ((bits + 7) / 8);
    m_pitch = (rowBytes + 15) & ~15;  // aligned rows, as video memory has them
    m_pixels.assign(static_cast<size_t>(m_pitch) * static_cast<size_t>(height), 0);
    LiveSurfaces().push_back(this);
}

IDirectDrawSurface3::~IDirectDrawSurface3()
{
    // Deleted directly, because Release on a back buffer does nothing. Each one takes itself off
    // the live list in its own destructor.
    for (IDirectDrawSurface3* back : m_chain)
        delete back;
    if (m_clipper)
        m_clipper->Release();
    if (m_palette)
        m_palette->Release();
    // The presenter is closed while m_pixels still exists, since members are destroyed after this
    // body has run.
    if (g_primary == this) {
        g_primary = nullptr;
        platform::ClosePresenter();
    }
    auto& live = LiveSurfaces();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

DWORD IDirectDrawSurface3::AddRef() { return ++m_refs; }

// GetAttachedSurface hands out back buffers without adding a reference, so a caller releasing one
// must not free it; the primary's destructor does that.
DWORD IDirectDrawSurface3::Release()
{
    if (m_front)  // a back buffer lives and dies with its primary
        return 1;
    if (--m_refs > 0)
        return m_refs;
    delete this;
    return 0;
}

bool IDirectDrawSurface3::IsPresented() const { return IsVisible() && g_primary == this && m_bits == 16; }

// Does nothing unless this is the shown 16-bit primary, so drawing code can call it after any
// change. Once a present has covered the whole surface, m_shownAsIs records that the window
// matches the memory. Partial updates leave the flag set, as they are presented too.
void IDirectDrawSurface3::Presented(const RECT& rect)
{
    if (!IsPresented())
        return;
    platform::PresentPixels(m_pixels.data(), m_pitch, rect);
    if (rect.left <= 0 && rect.top <= 0 && rect.right >= m_width && rect.bottom >= m_height)
        m_shownAsIs = true;
}

// Copies only rows that differ and presents the span from the first changed row to the last. If
// rows 12 and 15 of 10 to 19 change, rows 12 to 15 are presented (first 12, last 16), including
// the equal ones between. This is valid only while the window already matches m_pixels, because
// skipped rows are not sent again. Both rectangles must have the same size and 16-bit pixels.
HRESULT IDirectDrawSurface3::CopyOntoShown(const RECT& d, const BYTE* source, int sourcePitch, const RECT& s)
{
    const size_t rowBytes = static_cast<size_t>(d.right - d.left) * 2;
    // Start values that describe an inverted span, so first < last holds only if some row changed.
    LONG first = d.bottom, last = d.top;
    for (LONG y = 0; y < d.bottom - d.top; ++y) {
        BYTE* out = m_pixels.data() + static_cast<ptrdiff_t>(d.top + y) * m_pitch + d.left * 2;
        const BYTE* in = source + static_cast<ptrdiff_t>(s.top + y) * sourcePitch + s.left * 2;
        if (std::memcmp(out, in, rowBytes) == 0)
            continue;
        std::memcpy(out, in, rowBytes);
        first = std::min(first, d.top + y);
        last = d.top + y + 1;
    }
    if (first < last)
        platform::PresentPixels(m_pixels.data(), m_pitch, {d.left, first, d.right, last});
    else
        platform::PresentUnchanged();
    return DD_OK;
}

// The caller must have checked r against the surface, as Blt does. The colour is a raw pixel value
// in the surface's own format, of which the low bytes are used; no conversion from RGB takes
// place.
HRESULT IDirectDrawSurface3::FillColor(const RECT& r, DWORD color)
{
    const int bytes = (m_bits + 7) / 8;
    for (LONG y = r.top; y < r.bottom; ++y) {
        BYTE* row = m_pixels.data() + static_cast<ptrdiff_t>(y) * m_pitch + r.left * bytes;
        const int n = r.right - r.left;
        switch (bytes) {
        case 1: std::memset(row, static_cast<int>(color & 0xFF), static_cast<size_t>(n)); break;
        case 2: platform::pixels::Fill16(reinterpret_cast<std::uint16_t*>(row), n, static_cast<std::uint16_t>(color)); break;
        case 3: for (int x = 0; x < n; ++x) StorePixel<3>(row + 3 * x, color); break;
        default: std::fill_n(reinterpret_cast<DWORD*>(row), n, color); break;
        }
    }
    Presented(r);
    return DD_OK;
}

// The common end of Blt and BltFast. Both rectangles must already be non-empty and inside their
// surfaces, since nothing is checked again here. Depths must match, as there is no conversion
// between formats.
HRESULT IDirectDrawSurface3::Copy(const RECT& d, IDirectDrawSurface3& source, const RECT& s, bool keyed, DWORD key,
                                  DWORD fx)
{
    if (source.m_bits != m_bits)
        return DDERR_INVALIDPIXELFORMAT;
    const bool mirrorX = (fx & DDBLTFX_MIRRORLEFTRIGHT) != 0;
    const bool mirrorY = (fx & DDBLTFX_MIRRORUPDOWN) != 0;
    // Drops bits that no pixel of this depth can have: at 16 bits 0xFFFFF81F becomes 0xF81F.
    // Without this such a key would match nothing in the general copy.
    key &= KeyMask(m_bits);

    // A blit within one surface reads from a copy of the source rectangle, so overlap is safe.
    PixelView src{source.m_pixels.data(), source.m_pitch};
    RECT sr = s;
    std::vector<BYTE> copy;
    const int bytes = (m_bits + 7) / 8;
    if (&source == this) {
        const int rowBytes = (s.right - s.left) * bytes;
        copy.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(s.bottom - s.top));
        for (LONG y = s.top; y < s.bottom; ++y)
            std::memcpy(copy.data() + static_cast<size_t>(y - s.top) * rowBytes,
                        m_pixels.data() + static_cast<ptrdiff_t>(y) * m_pitch + s.left * bytes, static_cast<size_t>(rowBytes));
        // The copy is tightly packed and starts at the source rectangle's corner, so the pitch
        // becomes rowBytes and the rectangle moves to the origin.
        src = {copy.data(), rowBytes};
        sr = {0, 0, s.right - s.left, s.bottom - s.top};
    }
    PixelView dst{m_pixels.data(), m_pitch};
    const bool scaled = (d.right - d.left) != (sr.right - sr.left) || (d.bottom - d.top) != (sr.bottom - sr.top);
    // A plain copy onto a page the window already shows can skip unchanged rows. If m_shownAsIs is
    // false, rows equal in memory may still differ on screen, so the ordinary path has to present
    // them all.
    if (bytes == 2 && !scaled && !keyed && !mirrorX && !mirrorY && m_shownAsIs && IsPresented())
        return CopyOntoShown(d, src.base, src.pitch, sr);
    if (bytes == 2 && !scaled)
        Copy16(dst, d, src, sr, keyed, static_cast<std::uint16_t>(key), mirrorX, mirrorY);
    else if (bytes == 1)
        CopyGeneral<1>(dst, d, src, sr, keyed, key, mirrorX, mirrorY);
    else if (bytes == 2)
        CopyGeneral<2>(dst, d, src, sr, keyed, key, mirrorX, mirrorY);
    else if (bytes == 3)
        CopyGeneral<3>(dst, d, src, sr, keyed, key, mirrorX, mirrorY);
    else
        CopyGeneral<4>(dst, d, src, sr, keyed, key, mirrorX, mirrorY);
    Presented(d);
    return DD_OK;
}

// Fills or copies after settling rectangles, key and effects. The wait flags are accepted but
// change nothing, because the work is finished when the call returns. Flags outside the known set
// are refused rather than ignored.
HRESULT IDirectDrawSurface3::Blt(const RECT* dest, IDirectDrawSurface3* source, const RECT* sourceRect, DWORD flags,
                                 const DDBLTFX* fx)
{
    constexpr DWORD known = DDBLT_COLORFILL | DDBLT_DDFX | DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE | DDBLT_WAIT |
                            DDBLT_ASYNC | DDBLT_DONOTWAIT;
    if (flags & ~known)
        return DDERR_UNSUPPORTED;
    if (m_lost || (source && source->m_lost))
        return DDERR_SURFACELOST;
    RECT d = dest ? *dest : RECT{0, 0, m_width, m_height};
    if (flags & DDBLT_COLORFILL) {
        if (!fx)
            return DDERR_INVALIDPARAMS;
        // With a clipper attached the fill is cropped to the surface, and a fill wholly outside
        // succeeds without drawing. Without one, a rectangle that sticks out is an error.
        if (m_clipper) {
            d = {std::max<LONG>(d.left, 0), std::max<LONG>(d.top, 0), std::min<LONG>(d.right, m_width),
                 std::min<LONG>(d.bottom, m_height)};
            if (IsEmpty(d))
                return DD_OK;
        }
        if (!Inside(d, m_width, m_height))
            return DDERR_INVALIDRECT;
        return FillColor(d, fx->dwFillColor);
    }
    if (!source)
        return DDERR_INVALIDPARAMS;
    // Effects and the override key are both read from fx, so either flag makes it mandatory.
    if (((flags & (DDBLT_DDFX | DDBLT_KEYSRCOVERRIDE)) != 0) && !fx)
        return DDERR_INVALIDPARAMS;
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, source->m_width, source->m_height};
    // The source must lie fully inside its surface even with a clipper, since clipping applies to
    // the destination only. Rejecting an empty destination here also keeps dw and dh below from
    // being zero.
    if (!Inside(s, source->m_width, source->m_height) || IsEmpty(d))
        return DDERR_INVALIDRECT;
    if (m_clipper && !Inside(d, m_width, m_height)) {
        // A clipped destination takes the matching share of the source.
        const long long dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
        RECT c{std::max<LONG>(d.left, 0), std::max<LONG>(d.top, 0), std::min<LONG>(d.right, m_width),
               std::min<LONG>(d.bottom, m_height)};
        if (IsEmpty(c))
            return DD_OK;
        // Uses the unclipped d, so d is replaced only afterwards. For a destination from x = -10
        // to 30 and a source from 0 to 20, the visible part starts at 10 * 20 / 40 = 5 and ends at
        // 40 * 20 / 40 = 20.
        s = {static_cast<LONG>(s.left + (c.left - d.left) * sw / dw), static_cast<LONG>(s.top + (c.top - d.top) * sh / dh),
             static_cast<LONG>(s.left + (c.right - d.left) * sw / dw), static_cast<LONG>(s.top + (c.bottom - d.top) * sh / dh)};
        d = c;
        // Rounding down can leave no source at all. With one source pixel stretched over four and
        // just the first of them visible, both edges come out as 0 and nothing is drawn.
        if (IsEmpty(s))
            return DD_OK;
    }
    if (!Inside(d, m_width, m_height))
        return DDERR_INVALIDRECT;
    bool keyed = false;
    DWORD key = 0;
    // An override key wins over the one stored in the source surface, and works even if that
    // surface has none.
    if (flags & DDBLT_KEYSRCOVERRIDE) {
        keyed = true;
        key = fx->ddckSrcColorkey.dwColorSpaceLowValue;
    } else if (flags & DDBLT_KEYSRC) {
        keyed = source->m_hasKey;  // no key set: nothing is transparent
        key = source->m_key;
    }
    // fx may be null when DDBLT_DDFX is not given, so it is read only under that flag.
    const DWORD effects = (flags & DDBLT_DDFX) ? fx->dwDDFX : 0;
    return Copy(d, *source, s, keyed, key, effects);
}

// An unscaled copy at a position. It does not consult the clipper, so a destination that sticks
// out is an error even with one attached.
HRESULT IDirectDrawSurface3::BltFast(DWORD x, DWORD y, IDirectDrawSurface3* source, const RECT* sourceRect, DWORD flags)
{
    if (!source)
        return DDERR_INVALIDPARAMS;
    if (m_lost || source->m_lost)
        return DDERR_SURFACELOST;
    const RECT s = sourceRect ? *sourceRect : RECT{0, 0, source->m_width, source->m_height};
    // A negative position arrives as a huge unsigned value and fails this limit. Testing before
    // the casts below also keeps the additions within the range of LONG.
    if (!Inside(s, source->m_width, source->m_height) || x > kMaxSurfaceSide || y > kMaxSurfaceSide)
        return DDERR_INVALIDRECT;
    const RECT d{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + (s.right - s.left),
                 static_cast<LONG>(y) + (s.bottom - s.top)};
    if (!Inside(d, m_width, m_height))
        return DDERR_INVALIDRECT;
    const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && source->m_hasKey;
    return Copy(d, *source, s, keyed, source->m_key, 0);
}

HRESULT IDirectDrawSurface3::Lock(const RECT* rect, DDSURFACEDESC* desc, DWORD, void*)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    if (m_lost)
        return DDERR_SURFACELOST;
    const RECT r = rect ? *rect : RECT{0, 0, m_width, m_height};
    if (!Inside(r, m_width, m_height))
        return DDERR_INVALIDRECT;
    // GetSurfaceDesc clears the caller's whole structure, so the pixel pointer and its flag have
    // to be added afterwards.
    GetSurfaceDesc(desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    // Points at the first pixel of the locked rectangle, not of the surface. The caller writes
    // straight into m_pixels and steps rows by lPitch.
    desc->lpSurface = m_pixels.data() + static_cast<ptrdiff_t>(r.top) * m_pitch + r.left * ((m_bits + 7) / 8);
    // Remembered for Unlock, which presents this area. There is a single slot, so another Lock
    // before Unlock replaces the earlier rectangle.
    m_locked = r;
    return DD_OK;
}

HRESULT IDirectDrawSurface3::Unlock(void*)
{
    if (m_lost)
        return DDERR_SURFACELOST;
    // The argument of Unlock is ignored in favour of the rectangle stored by Lock. Without a
    // preceding Lock that is empty, so nothing is presented and the call still succeeds.
    if (!IsEmpty(m_locked))
        Presented(m_locked);
    m_locked = {};
    return DD_OK;
}

HRESULT IDirectDrawSurface3::GetSurfaceDesc(DDSURFACEDESC* desc)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    *desc = {};
    desc->dwSize = kDdSurfaceDescSize;
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(m_width);
    desc->dwHeight = static_cast<DWORD>(m_height);
    desc->lPitch = m_pitch;
    desc->dwBackBufferCount = static_cast<DWORD>(m_chain.size());
    FillFormat(desc->ddpfPixelFormat, m_bits);
    desc->ddsCaps.dwCaps = m_caps;
    if (m_hasKey) {
        desc->dwFlags |= DDSD_CKSRCBLT;
        // Keys are single colours here, so both ends of the reported range are the same value.
        desc->ddckCKSrcBlt = {m_key, m_key};
    }
    return DD_OK;
}

HRESULT IDirectDrawSurface3::GetCaps(DDSCAPS* caps)
{
    if (!caps)
        return DDERR_INVALIDPARAMS;
    caps->dwCaps = m_caps;
    return DD_OK;
}

HRESULT IDirectDrawSurface3::SetColorKey(DWORD flags, const DDCOLORKEY* key)
{
    if (!(flags & DDCKEY_SRCBLT))
        return DDERR_UNSUPPORTED;
    if (m_lost)
        return DDERR_SURFACELOST;
    // A null key removes the current one, after which keyed blits from this surface copy every
    // pixel. Only the low end of the range is stored, masked to the surface's depth.
    m_hasKey = key != nullptr;
    m_key = key ? (key->dwColorSpaceLowValue & KeyMask(m_bits)) : 0;
    return DD_OK;
}

HRESULT IDirectDrawSurface3::GetColorKey(DWORD flags, DDCOLORKEY* key)
{
    if (!(flags & DDCKEY_SRCBLT) || !key)
        return DDERR_INVALIDPARAMS;
    if (!m_hasKey)
        return DDERR_NOCOLORKEY;
    *key = {m_key, m_key};
    return DD_OK;
}

HRESULT IDirectDrawSurface3::Flip(IDirectDrawSurface3*, DWORD)
{
    if (m_chain.empty())
        return DDERR_NOTFLIPPABLE;
    if (m_lost)
        return DDERR_SURFACELOST;
    // The memory moves round the chain: the back buffer becomes visible and the old front
    // page becomes the last buffer of the chain.
    std::vector<BYTE>* previous = &m_pixels;
    // Swapping vectors exchanges their storage without copying pixels, and the surface objects
    // stay in place, so a back buffer pointer held by the caller remains the back buffer. With
    // pages A, B, C the first swap gives B, A, C and the second B, C, A.
    for (IDirectDrawSurface3* back : m_chain) {
        previous->swap(back->m_pixels);
        previous = &back->m_pixels;
    }
    Presented({0, 0, m_width, m_height});
    return DD_OK;
}

HRESULT IDirectDrawSurface3::GetFlipStatus(DWORD) { return m_lost ? DDERR_SURFACELOST : DD_OK; }

HRESULT IDirectDrawSurface3::GetAttachedSurface(const DDSCAPS* caps, IDirectDrawSurface3** surface)
{
    if (!caps || !surface)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    // A back buffer has an empty chain of its own, so asking one for the next buffer ends here as
    // well.
    if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || m_chain.empty())
        return DDERR_NOTFOUND;
    *surface = m_chain.front();  // borrowed: valid while the primary lives
    return DD_OK;
}

HRESULT IDirectDrawSurface3::IsLost() { return m_lost ? DDERR_SURFACELOST : DD_OK; }

// Makes lost surfaces usable again but does not bring their pixels back, so the caller has to
// redraw them. While m_wrongMode is set the surface stays lost.
HRESULT IDirectDrawSurface3::Restore()
{
    if (m_front)
        return DDERR_IMPLICITLYCREATED;  // the chain is restored through its primary
    if (!m_lost)
        return DD_OK;
    if (m_wrongMode)
        return DDERR_WRONGMODE;
    m_lost = false;
    for (IDirectDrawSurface3* back : m_chain)
        back->m_lost = false;
    return DD_OK;
}

HRESULT IDirectDrawSurface3::SetClipper(IDirectDrawClipper* clipper)
{
    // The new clipper is referenced before the old one is released. In the opposite order, setting
    // the same clipper again could free it while it is still needed.
    if (clipper)
        clipper->AddRef();
    if (m_clipper)
        m_clipper->Release();
    m_clipper = clipper;
    return DD_OK;
}

// Holds a reference and nothing more as far as drawing goes: Copy moves 8-bit indices without
// looking at the palette. The order of AddRef and Release matters as in SetClipper.
HRESULT IDirectDrawSurface3::SetPalette(IDirectDrawPalette* palette)
{
    if (m_bits != 8)
        return DDERR_NOT8BITCOLOR;
    if (palette)
        palette->AddRef();
    if (m_palette)
        m_palette->Release();
    m_palette = palette;
    return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// Clipper and palette

DWORD IDirectDrawClipper::Release()
{
    if (--m_refs > 0)
        return m_refs;
    delete this;
    return 0;
}

HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND window)
{
    // Stored only; Blt clips to the bounds of the surface whatever window is set.
    m_window = window;
    return DD_OK;
}

DWORD IDirectDrawPalette::Release()
{
    if (--m_refs > 0)
        return m_refs;
    delete this;
    return 0;
}

HRESULT IDirectDrawPalette::SetEntries(DWORD, DWORD start, DWORD count, const PALETTEENTRY* entries)
{
    // Written as a subtraction because start + count could wrap: 250 + 0xFFFFFFFF gives 249 and
    // would pass. The test on start comes first so that 256 - start cannot wrap either.
    if (!entries || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::copy_n(entries, count, m_entries + start);
    return DD_OK;
}

HRESULT IDirectDrawPalette::GetEntries(DWORD, DWORD start, DWORD count, PALETTEENTRY* entries)
{
    if (!entries || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::copy_n(m_entries + start, count, entries);
    return DD_OK;
}

// ---------------------------------------------------------------------------------------------
// Device

HRESULT DirectDrawCreate(std::uintptr_t, IDirectDraw2** device, void*)
{
    if (!device)
        return DDERR_INVALIDPARAMS;
    *device = new (std::nothrow) IDirectDraw2();
    return *device ? DD_OK : DDERR_OUTOFMEMORY;
}

DWORD IDirectDraw2::Release()
{
    if (--m_refs > 0)
        return m_refs;
    // Puts the shared display size back to the desktop, so a later device does not inherit this
    // one's mode. Surfaces are not touched and must be released on their own.
    if (m_cooperative & DDSCL_FULLSCREEN)
        RestoreDisplayMode();
    delete this;
    return 0;
}

HRESULT IDirectDraw2::SetCooperativeLevel(HWND, DWORD flags)
{
    const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    if (fullScreen != ((flags & DDSCL_EXCLUSIVE) != 0))
        return DDERR_INVALIDPARAMS;  // full screen and exclusive go together
    if (!fullScreen && !(flags & DDSCL_NORMAL))
        return DDERR_INVALIDPARAMS;
    // The stored flags are the gate for later calls: CreateSurface refuses while they are zero,
    // and SetDisplayMode and flipping primaries need the exclusive bit.
    m_cooperative = flags;
    platform::SetPresenterFullScreen(fullScreen);
    return DD_OK;
}

HRESULT IDirectDraw2::GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps)
{
    for (DDCAPS* caps : {driverCaps, emulationCaps}) {
        if (caps) {
            // The caller's size field survives the clearing. All other capabilities are reported
            // as zero.
            const DWORD size = caps->dwSize;
            *caps = {};
            caps->dwSize = size;
        }
    }
    return DD_OK;
}

HRESULT IDirectDraw2::EnumDisplayModes(DWORD, const DDSURFACEDESC*, void* context, LPDDENUMMODESCALLBACK callback)
{
    if (!callback)
        return DDERR_INVALIDPARAMS;
    for (const Mode& mode : kModes) {
        DDSURFACEDESC desc{};
        desc.dwSize = kDdSurfaceDescSize;
        desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc.dwWidth = static_cast<DWORD>(mode.width);
        desc.dwHeight = static_cast<DWORD>(mode.height);
        desc.lPitch = mode.width * 2;
        FillFormat(desc.ddpfPixelFormat, 16);
        // A callback that cancels ends the listing early, and the call still returns DD_OK.
        if (callback(&desc, context) == DDENUMRET_CANCEL)
            break;
    }
    return DD_OK;
}

HRESULT IDirectDraw2::SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD, DWORD)
{
    if (!(m_cooperative & DDSCL_EXCLUSIVE))
        return DDERR_NOEXCLUSIVEMODE;
    const bool listed = std::any_of(std::begin(kModes), std::end(kModes), [&](const Mode& m) {
        return static_cast<DWORD>(m.width) == width && static_cast<DWORD>(m.height) == height;
    });
    if (!listed || bits != 16)
        return DDERR_INVALIDMODE;
    m_modeWidth = static_cast<int>(width);
    m_modeHeight = static_cast<int>(height);
    // Only the size for primaries created from now on is recorded, so the mode has to be set
    // before the primary is made.
    g_displayWidth = m_modeWidth;
    g_displayHeight = m_modeHeight;
    return DD_OK;
}

HRESULT IDirectDraw2::RestoreDisplayMode()
{
    m_modeWidth = m_modeHeight = 0;
    g_displayWidth = kDesktopWidth;
    g_displayHeight = kDesktopHeight;
    platform::SetPresenterFullScreen(false);
    return DD_OK;
}

HRESULT IDirectDraw2::GetDisplayMode(DDSURFACEDESC* desc)
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    *desc = {};
    desc->dwSize = kDdSurfaceDescSize;
    desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(g_displayWidth);
    desc->dwHeight = static_cast<DWORD>(g_displayHeight);
    desc->lPitch = g_displayWidth * 2;
    FillFormat(desc->ddpfPixelFormat, 16);
    return DD_OK;
}

// Makes either the primary, with its back buffers if flipping is asked for, or a separate surface.
// A primary ignores any size or format in desc and takes the display's size at 16 bits. On failure
// after the argument check, *surface is left null.
HRESULT IDirectDraw2::CreateSurface(const DDSURFACEDESC* desc, IDirectDrawSurface3** surface, void*)
{
    if (!desc || !surface)
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!m_cooperative)
        return DDERR_NOCOOPERATIVELEVELSET;
    const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
    try {
        if (caps & DDSCAPS_PRIMARYSURFACE) {
            if (g_primary)
                return DDERR_PRIMARYSURFACEALREADYEXISTS;
            const bool flipping = (caps & DDSCAPS_FLIP) != 0;
            const DWORD backCount = (desc->dwFlags & DDSD_BACKBUFFERCOUNT) ? desc->dwBackBufferCount : 0;
            // A flipping primary needs exclusive mode and one or two back buffers. The missing
            // mode is reported first, even if the count is wrong as well.
            if (flipping && (!(m_cooperative & DDSCL_EXCLUSIVE) || backCount < 1 || backCount > 2))
                return flipping && !(m_cooperative & DDSCL_EXCLUSIVE) ? DDERR_NOEXCLUSIVEMODE : DDERR_INVALIDPARAMS;
            const DWORD chainCaps = flipping ? (DDSCAPS_FLIP | DDSCAPS_COMPLEX) : 0;
            // Held by its owner until the whole chain exists: a failed allocation frees what was made.
            std::unique_ptr<IDirectDrawSurface3, void (*)(IDirectDrawSurface3*)> primary(
                new IDirectDrawSurface3(g_displayWidth, g_displayHeight, 16,
                                        DDSCAPS_PRIMARYSURFACE | kVideoMemory | chainCaps | (flipping ? DDSCAPS_FRONTBUFFER : 0)),
                [](IDirectDrawSurface3* s) { s->Release(); });
            if (flipping)
                primary->m_chain.reserve(backCount);  // so that a back buffer, once made, is kept
            for (DWORD i = 0; flipping && i < backCount; ++i) {
                auto* back = new IDirectDrawSurface3(g_displayWidth, g_displayHeight, 16,
                                                     (i == 0 ? DDSCAPS_BACKBUFFER : 0) | kVideoMemory | chainCaps);
                // This link is what makes Release a no-op on the back buffer and has Restore refer
                // the caller to the primary.
                back->m_front = primary.get();
                primary->m_chain.push_back(back);
            }
            // Set only after the last allocation that can fail. If a back buffer could not be
            // made, the unfinished primary is destroyed while g_primary is still null, so its
            // destructor leaves the presenter alone.
            g_primary = primary.get();
            platform::OpenPresenter(g_displayWidth, g_displayHeight);
            *surface = primary.release();
            return DD_OK;
        }
        if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc->dwWidth < 1 ||
            desc->dwHeight < 1)
            return DDERR_INVALIDPARAMS;
        if (desc->dwWidth > kMaxSurfaceSide || desc->dwHeight > kMaxSurfaceSide)
            return DDERR_TOOBIGSIZE;
        // Without a pixel format the surface gets the display's depth, so it can be blitted to the
        // primary, as Copy refuses mixed depths.
        int bits = 16;
        if (desc->dwFlags & DDSD_PIXELFORMAT) {
            bits = static_cast<int>(desc->ddpfPixelFormat.dwRGBBitCount);
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                return DDERR_INVALIDPIXELFORMAT;
        }
        // Exactly one kind of memory is chosen, and system memory wins if both are requested. The
        // pixels live in the same sort of buffer either way; the flag decides whether
        // LoseSurfacesForTest affects the surface.
        const DWORD memory = (caps & DDSCAPS_SYSTEMMEMORY) ? DDSCAPS_SYSTEMMEMORY : kVideoMemory;
        *surface = new IDirectDrawSurface3(static_cast<int>(desc->dwWidth), static_cast<int>(desc->dwHeight), bits,
                                           (caps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)) | memory);
        return DD_OK;
    } catch (const std::bad_alloc&) {
        // Reached when a surface object or its pixel vector cannot be allocated.
        return DDERR_OUTOFMEMORY;
    }
}

HRESULT IDirectDraw2::CreateClipper(DWORD, IDirectDrawClipper** clipper, void*)
{
    if (!clipper)
        return DDERR_INVALIDPARAMS;
    *clipper = new (std::nothrow) IDirectDrawClipper();
    return *clipper ? DD_OK : DDERR_OUTOFMEMORY;
}

HRESULT IDirectDraw2::CreatePalette(DWORD, const PALETTEENTRY* entries, IDirectDrawPalette** palette, void*)
{
    if (!entries || !palette)
        return DDERR_INVALIDPARAMS;
    *palette = new (std::nothrow) IDirectDrawPalette();
    if (!*palette)
        return DDERR_OUTOFMEMORY;
    // Reads a full 256 entries, so the caller's table must be at least that long.
    std::copy_n(entries, 256, (*palette)->m_entries);
    return DD_OK;
}

// Returns at once, so a loop that calls this is not slowed to the refresh rate by it.
HRESULT IDirectDraw2::WaitForVerticalBlank(DWORD, void*) { return DD_OK; }

void FillDisplayPixelFormat(DDPIXELFORMAT& format) { FillFormat(format, 16); }

// Imitates the loss of video memory: affected surfaces go blank and refuse drawing until Restore.
// System memory surfaces keep their contents.
void LoseSurfacesForTest(bool wrongMode)
{
    for (IDirectDrawSurface3* s : LiveSurfaces()) {
        if (s->m_caps & DDSCAPS_VIDEOMEMORY) {
            s->m_lost = true;
            // Not set on back buffers, which are restored through their primary; its own flag
            // decides for the whole chain.
            s->m_wrongMode = wrongMode && !s->m_front;
            std::fill(s->m_pixels.begin(), s->m_pixels.end(), BYTE{0});
            // Otherwise a black page copied after Restore would equal the zeroed memory, and
            // CopyOntoShown would skip it.
            s->m_shownAsIs = false;  // the window still shows the picture from before
        }
    }
}

// Back buffers count too, so a flipping primary with two of them adds three.
int LiveSurfaceCountForTest() { return static_cast<int>(LiveSurfaces().size()); }
