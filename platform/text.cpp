/*
 * Measures text and draws it into 5-6-5 pixel buffers behind GDI-style calls. CreateFontA goes
 * through OpenFace, where fontconfig turns a face name into a file and FreeType opens it at one
 * size. The text calls then split lines, fetch glyphs through GlyphOf and blend them into the DC's
 * pixels. The library, lookups, sized faces and glyphs live in one FontLibrary under one mutex,
 * which the outer calls take and the helpers expect to be held. A font must be created and
 * selected into the DC before text can be measured or drawn.
 */
#include "platform/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "platform/trace.h"

namespace {

// The faces the game names, and the free fonts that stand in for them (metric-compatible
// where one exists).
const char* StandInFamily(const std::string& face)
{
    static const std::pair<const char*, const char*> kStandIns[] = {
        {"arial", "Liberation Sans"},
        {"comic sans ms", "Comic Neue"},
        {"ms sans serif", "DejaVu Sans"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
    };
    std::string lower = face;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, family] : kStandIns)
        if (lower == name)
            return family;
    return nullptr;
}

// A cached rendering of one character. left and top place the bitmap relative to the pen and the
// baseline, top counting upwards; coverage holds width * rows bytes without gaps, from 0
// (untouched) to 255 (solid).
struct Glyph {
    bool loaded = false;
    int width = 0, rows = 0, left = 0, top = 0, advance = 0;
    std::vector<std::uint8_t> coverage;
};

// One face at one size, shared by every font handle that asks for it; kept for the process.
struct SizedFace {
    FT_Face face = nullptr;
    int ascent = 0, descent = 0, emPixels = 0;
    std::array<Glyph, 256> glyphs;
};

struct FontLibrary {
    std::mutex lock;
    FT_Library library = nullptr;
    bool failed = false;
    // An empty file name records a failed lookup.
    std::map<std::string, std::pair<std::string, int>> resolved;       // "face|bold" -> file, index
    std::map<std::string, std::unique_ptr<SizedFace>> faces;           // "file|index|height"
};

FontLibrary& Fonts()
{
    static FontLibrary fonts;
    return fonts;
}

// Finds the font file for a face and weight, from the cache or else from fontconfig. The caller
// holds the lock.
bool ResolveFile(FontLibrary& fonts, const std::string& face, bool bold, std::string& file, int& index)
{
    std::string key = face + (bold ? "|b" : "|r");
    auto it = fonts.resolved.find(key);
    if (it != fonts.resolved.end()) {
        file = it->second.first;
        index = it->second.second;
        return !file.empty();
    }
    const char* family = StandInFamily(face);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family ? family : face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig returns the closest font it has, not necessarily the one asked for, so an unknown
    // face normally still gets a file.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    file.clear();
    index = 0;
    if (match) {
        FcChar8* path = nullptr;
        // The path belongs to the match, so it is copied into the string before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (file.empty())
        Trace("WARNING - no font found for %s\n", face.c_str());
    // Misses are stored too, so the warning appears once per face and weight and the search is not
    // repeated.
    fonts.resolved[key] = {file, index};
    return !file.empty();
}

// GDI's cell height is the Windows ascent plus descent of the OS/2 table.
void DesignAscentDescent(FT_Face face, double& ascent, double& descent)
{
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else {
        ascent = face->ascender;
        // FreeType gives the descender as negative below the baseline; the sign is turned so that
        // both values are distances.
        descent = -face->descender;
    }
}

// Returns the shared face for a name, height and weight, opening it on first use, or null on
// failure. The pointer stays valid because no entry is removed from the map.
SizedFace* OpenFace(const std::string& faceName, int height, bool bold)
{
    FontLibrary& fonts = Fonts();
    std::lock_guard<std::mutex> hold(fonts.lock);
    if (fonts.failed)
        return nullptr;
    if (!fonts.library) {
        if (FT_Init_FreeType(&fonts.library) != 0) {
            // A failed start is remembered, and later requests return null at once.
            fonts.failed = true;
            Trace("ERROR - FreeType did not start\n");
            return nullptr;
        }
    }
    std::string file;
    int index = 0;
    if (!ResolveFile(fonts, faceName, bold, file, index))
        return nullptr;
    // The key uses the resolved file, not the name, so two names that lead to the same file share
    // one face and its glyphs.
    std::string key = file + "|" + std::to_string(index) + "|" + std::to_string(height);
    auto it = fonts.faces.find(key);
    if (it != fonts.faces.end())
        return it->second.get();

    auto sized = std::make_unique<SizedFace>();
    if (FT_New_Face(fonts.library, file.c_str(), index, &sized->face) != 0) {
        Trace("ERROR - can't open font %s\n", file.c_str());
        return nullptr;
    }
    double designAscent = 0, designDescent = 0;
    DesignAscentDescent(sized->face, designAscent, designDescent);
    const double units = sized->face->units_per_EM ? sized->face->units_per_EM : 2048;
    // A negative height is the em size itself; a positive one is the cell height. With 2048 units,
    // ascent 1900 and descent 500, height 20 gives an em of 20 * 2048 / 2400, about 17.07, which
    // rounds below to ascent 16, descent 4 and emPixels 17.
    double em = height < 0 ? -height : height * units / std::max(1.0, designAscent + designDescent);
    em = std::max(1.0, em);
    // Sizes are in 1/64 point, and at 72 dpi a point is one pixel, so em * 64 sets the em in
    // pixels.
    FT_Set_Char_Size(sized->face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    const double scale = em / units;
    sized->ascent = static_cast<int>(std::lround(designAscent * scale));
    sized->descent = static_cast<int>(std::lround(designDescent * scale));
    sized->emPixels = static_cast<int>(std::lround(em));
    // Taken before the move below empties sized.
    SizedFace* result = sized.get();
    fonts.faces.emplace(key, std::move(sized));
    return result;
}

// Renders a character on first use and returns the cached copy afterwards. The caller holds the
// lock, since loading overwrites the face's single glyph slot.
const Glyph& GlyphOf(SizedFace& face, unsigned char c)
{
    Glyph& glyph = face.glyphs[c];
    if (glyph.loaded)
        return glyph;
    // Set before loading, so a character that fails stays blank with no advance and is not tried
    // again.
    glyph.loaded = true;
    if (FT_Load_Char(face.face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return glyph;
    const FT_GlyphSlot slot = face.face->glyph;
    // Rounds from 1/64 pixels: 480 (7.5 pixels) becomes 512 >> 6 = 8.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // A bitmap in another format leaves no coverage: the character takes up its advance but draws
    // nothing.
    if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.rows = static_cast<int>(slot->bitmap.rows);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
        // Copied row by row because FreeType's rows may be padded beyond the width.
        for (int y = 0; y < glyph.rows; ++y)
            std::memcpy(&glyph.coverage[static_cast<size_t>(y) * glyph.width], slot->bitmap.buffer + y * slot->bitmap.pitch,
                        static_cast<size_t>(glyph.width));
    }
    return glyph;
}

}  // namespace

// A handle borrows its face, so deleting it leaves the cached face for other handles.
struct HFONT__ {
    SizedFace* face;
};

// The pixels are borrowed as well and must outlive the DC.
struct HDC__ {
    std::uint16_t* pixels;
    int pitch;  // in pixels
    int width, height;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
};

HDC CreateMemoryDC(std::uint16_t* pixels, int pitchBytes, int width, int height)
{
    if (!pixels || width < 1 || height < 1 || pitchBytes < width * 2)
        return nullptr;
    return new HDC__{pixels, pitchBytes / 2, width, height};
}

void DeleteMemoryDC(HDC dc) { delete dc; }

HFONT CreateFontA(int height, int weight, const char* face)
{
    if (height == 0)
        height = -12;  // GDI's "default size"
    // Weights from 600 up ask for the bold file, lower ones for the regular; a null or empty name
    // means Arial.
    SizedFace* sized = OpenFace(face && *face ? face : "Arial", height, weight >= 600);
    return sized ? new HFONT__{sized} : nullptr;
}

// A DC keeps the bare pointer, so select another font, or null, before deleting one that is in
// use.
void DeleteObject(HFONT font) { delete font; }

HFONT SelectObject(HDC dc, HFONT font)
{
    if (!dc)
        return nullptr;
    // The first selection returns null, since a new DC starts without a font; null may also be
    // selected, and text calls then return 0 or FALSE.
    HFONT old = dc->font;
    dc->font = font;
    return old;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    if (!dc)
        return 0;
    return std::exchange(dc->textColor, color);
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    if (!dc)
        return 0;
    return std::exchange(dc->bkColor, color);
}

int SetBkMode(HDC dc, int mode)
{
    if (!dc)
        return 0;
    return std::exchange(dc->bkMode, mode);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics)
{
    if (!dc || !dc->font || !metrics)
        return FALSE;
    SizedFace& face = *dc->font->face;
    // Needed even for a query, because GlyphOf may have to render the two sample letters.
    std::lock_guard<std::mutex> hold(Fonts().lock);
    *metrics = {};
    metrics->tmAscent = face.ascent;
    metrics->tmDescent = face.descent;
    metrics->tmHeight = face.ascent + face.descent;
    // The part of the cell beyond the em: ascent 16 plus descent 4 less an em of 17 gives 3.
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - face.emPixels);
    metrics->tmAveCharWidth = GlyphOf(face, 'x').advance;
    metrics->tmMaxCharWidth = GlyphOf(face, 'W').advance;
    metrics->tmWeight = face.face->style_flags & FT_STYLE_FLAG_BOLD ? FW_BOLD : FW_NORMAL;
    return TRUE;
}

namespace {

int LengthOf(const char* text, int length) { return length < 0 ? static_cast<int>(std::strlen(text)) : length; }

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

// Adds the same rounded advances that DrawRun steps by, so measured and drawn widths agree. Line
// break characters count as nothing.
int MeasureRun(SizedFace& face, const char* text, int begin, int end)
{
    int width = 0;
    for (int i = begin; i < end; ++i)
        if (!IsBreak(text[i]))
            width += GlyphOf(face, static_cast<unsigned char>(text[i])).advance;
    return width;
}

// begin and end are offsets into the text, end exclusive; width is in pixels.
struct Line {
    int begin, end, width;
};

// Splits at line breaks and, with word breaks, at spaces where the next word would pass the
// width. A word wider than the line stands alone (and is clipped), as in GDI.
std::vector<Line> LayOut(SizedFace& face, const char* text, int length, int width, UINT format)
{
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        // Breaks inside a single line stay in the run, where measuring and drawing skip them.
        lines.push_back({0, length, MeasureRun(face, text, 0, length)});
        return lines;
    }
    int pos = 0;
    // Running up to and including length gives empty text one line, and "A\n" a second, empty one,
    // so the height counts both.
    while (pos <= length) {
        int hardEnd = pos;
        while (hardEnd < length && !IsBreak(text[hardEnd]))
            ++hardEnd;
        if (!(format & DT_WORDBREAK)) {
            lines.push_back({pos, hardEnd, MeasureRun(face, text, pos, hardEnd)});
        } else {
            int lineBegin = pos;
            while (true) {
                int lineEnd = lineBegin;
                int cursor = lineBegin;
                while (cursor < hardEnd) {
                    int wordEnd = cursor;
                    while (wordEnd < hardEnd && text[wordEnd] == ' ')
                        ++wordEnd;
                    while (wordEnd < hardEnd && text[wordEnd] != ' ')
                        ++wordEnd;
                    // Tested only once the line holds a word, so an overlong word is still taken
                    // and the loop moves on. With 10-pixel characters and width 55, "aa bb cc"
                    // takes "aa bb" (50) and stops, as 80 would pass the width.
                    if (lineEnd > lineBegin && MeasureRun(face, text, lineBegin, wordEnd) > width)
                        break;
                    lineEnd = cursor = wordEnd;
                }
                lines.push_back({lineBegin, lineEnd, MeasureRun(face, text, lineBegin, lineEnd)});
                lineBegin = lineEnd;
                // Blanks at the wrap belong to neither line, so they do not shift centred or
                // right-aligned text.
                while (lineBegin < hardEnd && text[lineBegin] == ' ')
                    ++lineBegin;
                if (lineBegin >= hardEnd)
                    break;
            }
        }
        if (hardEnd >= length)
            break;
        // A carriage return followed by a line feed counts as one break; otherwise each character
        // is its own break.
        pos = hardEnd + ((text[hardEnd] == '\r' && hardEnd + 1 < length && text[hardEnd + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::uint16_t Blend565(std::uint16_t dst, COLORREF color, unsigned alpha)
{
    const unsigned dr = (dst >> 11) & 0x1F, dg = (dst >> 5) & 0x3F, db = dst & 0x1F;
    const unsigned sr = GetRValue(color) >> 3, sg = GetGValue(color) >> 2, sb = GetBValue(color) >> 3;
    // Adding 127 rounds to nearest: red 0 towards 31 at alpha 128 is (3968 + 127) / 255 = 16.
    // Alpha 0 and 255 give exactly the old and the new channel.
    const unsigned r = (dr * (255 - alpha) + sr * alpha + 127) / 255;
    const unsigned g = (dg * (255 - alpha) + sg * alpha + 127) / 255;
    const unsigned b = (db * (255 - alpha) + sb * alpha + 127) / 255;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

struct Clip {
    int left, top, right, bottom;  // right and bottom exclusive
};

void FillBox(HDC dc, const Clip& clip, int left, int top, int right, int bottom, COLORREF color)
{
    left = std::max(left, clip.left);
    top = std::max(top, clip.top);
    right = std::min(right, clip.right);
    bottom = std::min(bottom, clip.bottom);
    // An empty height needs no test, as the loop below then does not run.
    if (left >= right)
        return;
    const std::uint16_t pixel = platform::ColorTo565(color);
    for (int y = top; y < bottom; ++y)
        std::fill_n(dc->pixels + y * dc->pitch + left, right - left, pixel);
}

void DrawRun(HDC dc, SizedFace& face, const Clip& clip, const char* text, int begin, int end, int x, int baseline)
{
    for (int i = begin; i < end; ++i) {
        if (IsBreak(text[i]))
            continue;
        const Glyph& glyph = GlyphOf(face, static_cast<unsigned char>(text[i]));
        // Subtracted because top counts up from the baseline while y grows downwards.
        const int gx = x + glyph.left, gy = baseline - glyph.top;
        for (int row = 0; row < glyph.rows; ++row) {
            const int y = gy + row;
            if (y < clip.top || y >= clip.bottom)
                continue;
            for (int col = 0; col < glyph.width; ++col) {
                const int px = gx + col;
                const unsigned alpha = glyph.coverage[static_cast<size_t>(row) * glyph.width + col];
                if (px < clip.left || px >= clip.right || alpha == 0)
                    continue;
                std::uint16_t& pixel = dc->pixels[y * dc->pitch + px];
                pixel = Blend565(pixel, dc->textColor, alpha);
            }
        }
        // The pen advances even when the glyph was clipped away, which keeps later ones in place.
        x += glyph.advance;
    }
}

}  // namespace

BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size)
{
    if (!dc || !dc->font || !text || !size)
        return FALSE;
    SizedFace& face = *dc->font->face;
    std::lock_guard<std::mutex> hold(Fonts().lock);
    // The text is measured as one run: line breaks add no height and nothing wraps.
    size->cx = MeasureRun(face, text, 0, LengthOf(text, length));
    size->cy = face.ascent + face.descent;
    return TRUE;
}

int DrawTextA(HDC dc, const char* text, int length, RECT* rect, UINT format)
{
    if (!dc || !dc->font || !text || !rect)
        return 0;
    SizedFace& face = *dc->font->face;
    std::lock_guard<std::mutex> hold(Fonts().lock);
    length = LengthOf(text, length);
    const int lineHeight = face.ascent + face.descent;
    const std::vector<Line> lines = LayOut(face, text, length, rect->right - rect->left, format);
    const int textHeight = lineHeight * static_cast<int>(lines.size());

    // Measures without drawing. The width passed in still decides the wrapping, and is then
    // replaced by the widest line's.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    // The DC's bounds apply even with DT_NOCLIP, since they keep writes inside the pixel buffer;
    // the flag lifts just the rectangle's limits.
    Clip clip{0, 0, dc->width, dc->height};
    if (!(format & DT_NOCLIP)) {
        clip.left = std::max(clip.left, static_cast<int>(rect->left));
        clip.top = std::max(clip.top, static_cast<int>(rect->top));
        clip.right = std::min(clip.right, static_cast<int>(rect->right));
        clip.bottom = std::min(clip.bottom, static_cast<int>(rect->bottom));
    }
    int top = rect->top;
    // Vertical placement needs DT_SINGLELINE: in a rectangle 50 high, a 20-pixel line is centred
    // 15 below the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    for (const Line& line : lines) {
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - line.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - line.width;
        // Filled before the glyphs, which blend with what lies beneath. The box covers the line's
        // own width, not the whole rectangle.
        if (dc->bkMode == OPAQUE)
            FillBox(dc, clip, x, top, x + line.width, top + lineHeight, dc->bkColor);
        DrawRun(dc, face, clip, text, line.begin, line.end, x, top + face.ascent);
        top += lineHeight;
    }
    // The full height of the laid-out lines, including those clipped away.
    return textHeight;
}

namespace platform {

bool FontFamilyInstalled(const char* family)
{
    if (!family || !*family)
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    // A match alone proves nothing, since fontconfig substitutes its nearest font, so the names
    // are compared. One font may carry several family names, hence the loop.
    bool same = false;
    FcChar8* found = nullptr;
    for (int i = 0; !same && FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch; ++i)
        same = found && strcasecmp(reinterpret_cast<const char*>(found), family) == 0;
    // found points into the match, so the match is released only after the comparison.
    FcPatternDestroy(match);
    return same;
}

}  // namespace platform
