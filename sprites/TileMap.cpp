/*
 * Turns a block of map bytes into layers of tiles, sprites placed in per-layer grids, and value
 * masks, and converts world points to screen points. Each load entry point ends in CTileMap::Load,
 * which checks the header, inflates a compressed body and passes one flat buffer on; each layer
 * then reads its own record from that buffer. Offsets in the records count from the start of the
 * whole data, header included. Scrolling centres a layer's view on its scroll position, and after
 * a load the main layer's position sets that of the others. When a load fails, sprites already
 * placed are cleared from the grids before the layers go.
 */
#include "sprites/TileMap.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/bytes.h"
#include "platform/inflate.h"
#include "platform/trace.h"
#include "rez/RezArchive.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

namespace {

// Layers are refused beyond this many pixels a side, so positions stay far from overflow.
constexpr std::int64_t kMaxLayerPixels = 1 << 24;
constexpr std::size_t kMaxNameLength = 255;

bool Fits(std::size_t size, std::size_t offset, std::uint64_t count)
{
    // Subtracting instead of adding keeps a huge offset or count from wrapping past the test. With
    // size 100 and offset 90, a count of 20 fails against the 10 bytes left; an offset equal to
    // the size passes with a count of 0.
    return offset <= size && count <= size - offset;
}

std::int32_t I32At(const std::uint8_t* p, std::size_t offset)
{
    return static_cast<std::int32_t>(bytes::ReadU32(p + offset));
}

float FloatAt(const std::uint8_t* p, std::size_t offset)
{
    const std::uint32_t bits = bytes::ReadU32(p + offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A NUL-terminated text inside the `length` bytes at p.
std::string TextAt(const std::uint8_t* p, std::size_t length)
{
    const auto* begin = reinterpret_cast<const char*>(p);
    return std::string(begin, ::strnlen(begin, length));
}

RECT RectAt(const std::uint8_t* p, std::size_t offset)
{
    return RECT{I32At(p, offset), I32At(p, offset + 4), I32At(p, offset + 8), I32At(p, offset + 12)};
}

// A stored box whose left and right are both 0 means none.
RECT BoxAt(const std::uint8_t* p, std::size_t offset)
{
    const RECT rc = RectAt(p, offset);
    return rc.left == 0 && rc.right == 0 ? NoRect() : rc;
}

int Log2Floor(std::int32_t value)
{
    // Rounds down, so the shift equals a division by the tile width only for powers of two: 64
    // gives 6, but 48 gives 5, which stands for 32. Values of 1 or less give 0.
    int shift = 0;
    while (value > 1 && (value >> (shift + 1)) != 0)
        ++shift;
    return shift;
}

// Wraps into 0..extent-1 (extent > 0); a value that is not finite counts as 0.
float Wrap(float value, std::int32_t extent)
{
    if (!std::isfinite(value))
        return 0;
    // fmod keeps the sign of its input: with extent 100, -10 stays -10 and becomes 90 after the
    // addition.
    float wrapped = std::fmod(value, static_cast<float>(extent));
    if (wrapped < 0)
        wrapped += static_cast<float>(extent);
    // Adding the extent to a tiny negative remainder can round to the extent itself, which is one
    // past the last position, so that case goes back to 0.
    return wrapped >= static_cast<float>(extent) ? 0 : wrapped;
}

float Clamp(float value, std::int32_t extent)
{
    if (!std::isfinite(value) || value < 0)
        return 0;
    const float last = static_cast<float>(extent - 1);
    return value > last ? last : value;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, bool& ok)
{
    std::ifstream file(path, std::ios::binary);
    ok = file.good();
    if (!ok)
        return {};
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ok = !file.bad();
    return data;
}

}  // namespace

// ---- CMapLayer ----

void CMapLayer::Release()
{
    // Drops the contents and the size, while flags, name, view and scroll stay. With 0 columns and
    // rows TileAt answers 0 for any cell, and Update returns at once.
    m_Tiles.clear();
    m_RowOffsets.clear();
    m_TileSets.clear();
    m_pGrids.reset();
    m_nColumns = m_nRows = 0;
    m_nWidth = m_nHeight = 0;
}

void CMapLayer::DiscardSprites()
{
    // Has to run before Release, which drops the grids and would leave nothing here to clear.
    if (m_pGrids)
        m_pGrids->ClearAll();
}

bool CMapLayer::SetSize(std::int32_t columns, std::int32_t rows, std::int32_t tileWidth, std::int32_t tileHeight)
{
    // A layer without cells or pixels has nothing to wrap around and is refused.
    if (columns <= 0 || rows <= 0 || tileWidth <= 0 || tileHeight <= 0)
        return false;
    // Computed in 64 bits because two large 32-bit values from a file could overflow. Nothing is
    // stored until all the checks pass, so a refused size leaves the layer's current one
    // unchanged.
    const std::int64_t width = static_cast<std::int64_t>(columns) * tileWidth;
    const std::int64_t height = static_cast<std::int64_t>(rows) * tileHeight;
    // A float holds each whole number up to this limit exactly, so the float scroll position can
    // still name every pixel of the largest layer.
    if (width > kMaxLayerPixels || height > kMaxLayerPixels)
        return false;
    // Nor more tiles than a map body can hold, which keeps every row offset within 32 bits.
    if (static_cast<std::int64_t>(columns) * rows > CTileMap::kMaxBodySize / 4)
        return false;
    m_nColumns = columns;
    m_nRows = rows;
    m_nTileWidth = tileWidth;
    m_nTileHeight = tileHeight;
    m_nTileShift = Log2Floor(tileWidth);
    m_nWidth = static_cast<std::int32_t>(width);
    m_nHeight = static_cast<std::int32_t>(height);
    m_RowOffsets.resize(static_cast<std::size_t>(rows));
    // Each entry is the index of a row's first tile in the flat tile array. With 10 columns row 2
    // starts at 20, and TileAt finds column 3 of it at 23.
    for (std::int32_t row = 0; row < rows; ++row)
        m_RowOffsets[static_cast<std::size_t>(row)] = row * columns;
    return true;
}

void CMapLayer::SetView(const RECT& view)
{
    m_rcView = view;
    // The view rectangle includes its right and bottom edges: 0 to 799 is 800 pixels wide, with a
    // half width of 400. An odd width rounds its half down.
    m_nViewWidth = view.right - view.left + 1;
    m_nViewHeight = view.bottom - view.top + 1;
    m_nHalfViewWidth = m_nViewWidth / 2;
    m_nHalfViewHeight = m_nViewHeight / 2;
}

bool CMapLayer::Create(std::int32_t columns, std::int32_t rows, std::int32_t tileWidth, std::int32_t tileHeight, float parallaxX, float parallaxY,
                       const RECT& view, const std::string& name)
{
    Release();
    if (!SetSize(columns, rows, tileWidth, tileHeight))
        return false;
    m_Tiles.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
    m_fParallaxX = parallaxX;
    m_fParallaxY = parallaxY;
    // The view and the size must both be set before Update below, which computes the visible
    // rectangle from them.
    SetView(view);
    m_sName = name.substr(0, kMaxNameLength);
    SetScroll(0, 0);
    Update();
    return true;
}

std::int32_t CMapLayer::TileAt(std::int32_t column, std::int32_t row) const
{
    // Cells outside the layer read as 0, the same value Create fills the tiles with. Coordinates
    // are not wrapped here, even on a layer that wraps.
    if (column < 0 || row < 0 || column >= m_nColumns || row >= m_nRows)
        return 0;
    return m_Tiles[static_cast<std::size_t>(m_RowOffsets[static_cast<std::size_t>(row)] + column)];
}

void CMapLayer::Update()
{
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return;
    const bool wrapX = HasFlag(kWrapX);
    const bool wrapY = HasFlag(kWrapY);
    // The scroll position is stored back in range, 0 to extent - 1, so later additions start from
    // a bounded value. Wrapping layers come around; the others stop at the edge.
    m_fScrollX = wrapX ? Wrap(m_fScrollX, m_nWidth) : Clamp(m_fScrollX, m_nWidth);
    m_fScrollY = wrapY ? Wrap(m_fScrollY, m_nHeight) : Clamp(m_fScrollY, m_nHeight);
    m_nScrollX = static_cast<std::int32_t>(m_fScrollX);
    m_nScrollY = static_cast<std::int32_t>(m_fScrollY);

    // The scroll position is the middle of the view. On a wrapping layer 1000 wide with an 800
    // wide view, scroll 100 gives left -300, moved to 700, and right 1499. Right may thus lie
    // beyond the layer, which WorldToScreen relies on to detect a view across the seam.
    std::int32_t left = m_nScrollX - m_nHalfViewWidth;
    if (left < 0)
        left = wrapX ? left + m_nWidth : 0;
    std::int32_t top = m_nScrollY - m_nHalfViewHeight;
    if (top < 0)
        top = wrapY ? top + m_nHeight : 0;
    std::int32_t right = left + m_nViewWidth - 1;
    std::int32_t bottom = top + m_nViewHeight - 1;
    // Without wrapping, the view is pushed back inside the far edge. With width 1000 and view 800,
    // scroll 950 first gives 550 to 1349, then 200 to 999.
    if (!wrapX && right > m_nWidth - 1) {
        right = m_nWidth - 1;
        left = m_nWidth - m_nViewWidth;
    }
    if (!wrapY && bottom > m_nHeight - 1) {
        bottom = m_nHeight - 1;
        top = m_nHeight - m_nViewHeight;
    }
    m_rcVisible = RECT{left, top, right, bottom};
}

POINT CMapLayer::WorldToScreen(POINT world) const
{
    if (HasFlag(kWrapX) && m_nWidth > 0) {
        // A single step of one layer width is enough only for points less than one width outside
        // the layer; points farther away stay out of range.
        if (world.x < 0)
            world.x += m_nWidth;
        else if (world.x >= m_nWidth)
            world.x -= m_nWidth;
        // When the view crosses the seam, points at the layer's start show at the view's far end.
        // With width 1000 and 700 to 1499 visible, x 50 becomes 1050 and lands 350 pixels into the
        // view. An x of 600 lies in neither part, so it is left alone and comes out at -100, to
        // the left of the view.
        if (m_rcVisible.right >= m_nWidth && world.x < m_rcVisible.left && world.x <= m_rcVisible.right - m_nWidth)
            world.x += m_nWidth;
    }
    if (HasFlag(kWrapY) && m_nHeight > 0) {
        if (world.y < 0)
            world.y += m_nHeight;
        else if (world.y >= m_nHeight)
            world.y -= m_nHeight;
        if (m_rcVisible.bottom >= m_nHeight && world.y < m_rcVisible.top && world.y <= m_rcVisible.bottom - m_nHeight)
            world.y += m_nHeight;
    }
    return POINT{world.x - m_rcVisible.left + m_rcView.left, world.y - m_rcVisible.top + m_rcView.top};
}

bool CMapLayer::LoadTileSets(const std::uint8_t* data, std::size_t size, std::size_t offset, std::int32_t count, CSpriteMgr* sprites)
{
    m_TileSets.clear();
    if (count <= 0)
        return true;
    const CImageSetMgr* sets = sprites ? sprites->ImageSets() : nullptr;
    std::size_t at = offset;
    for (std::int32_t i = 0; i < count; ++i) {
        // Any byte below the character 0 separates names, including NUL, space, comma, hyphen and
        // dot, and runs of them count as one separator. Each pass must consume at least one name
        // byte, so an oversized count ends in failure at the end of the data.
        while (at < size && data[at] < '0')
            ++at;
        const std::size_t begin = at;
        while (at < size && data[at] >= '0')
            ++at;
        if (at == begin) {
            Trace("CMapLayer::Load - %s: %d tile-set names expected, %d found\n", m_sName.c_str(), count, i);
            return false;
        }
        const std::string name(reinterpret_cast<const char*>(data + begin), std::min(at - begin, kMaxNameLength));
        // A slot is added for each name, even when there is no image-set manager, so that the
        // position in the list matches the name's position in the file. A name over 255 bytes is
        // cut for the lookup, but the scan has already passed all of it.
        m_TileSets.push_back(sets ? sets->Find(name) : nullptr);
    }
    return true;
}

bool CMapLayer::Load(const std::uint8_t* data, std::size_t size, std::size_t recordOffset, const RECT& view, CSpriteMgr* sprites,
                     const MapGridSizes& gridSizes)
{
    Release();
    if (!Fits(size, recordOffset, kRecordSize)) {
        Trace("CMapLayer::Load - record at %zu lies past the data\n", recordOffset);
        return false;
    }
    const std::uint8_t* record = data + recordOffset;
    if (I32At(record, 0) != static_cast<std::int32_t>(kRecordSize)) {
        Trace("CMapLayer::Load - record size %d\n", I32At(record, 0));
        return false;
    }
    // The flags are read early because the tile size and the starting scroll below depend on them.
    m_nLayerFlags = static_cast<std::uint32_t>(I32At(record, 8));
    m_sName = TextAt(record + 16, 88 - 16);
    m_nWord120 = I32At(record, 120);
    m_nWord144 = I32At(record, 144);
    // The record stores parallax in percent: 50 becomes 0.5, which moves the layer at half the
    // main layer's pace.
    m_fParallaxX = static_cast<float>(I32At(record, 112)) * 0.01f;
    m_fParallaxY = static_cast<float>(I32At(record, 116)) * 0.01f;
    SetView(view);
    const std::int32_t columns = I32At(record, 96);
    const std::int32_t rows = I32At(record, 100);
    if (!LoadTileSets(data, size, static_cast<std::uint32_t>(I32At(record, 136)), I32At(record, 124), sprites))
        return false;
    std::int32_t tileWidth = I32At(record, 88);
    std::int32_t tileHeight = I32At(record, 92);
    if (HasFlag(kTileSizeFromSet) && !m_TileSets.empty() && m_TileSets.front()) {
        const CImageSet& set = *m_TileSets.front();
        // Image numbers in a set may have gaps, so the first frame that exists supplies the size.
        // If there is none, the size from the record stands.
        for (std::int32_t i = set.m_nLowest; i <= set.m_nHighest; ++i) {
            if (const CSpriteFrame* image = set.GetImage(i)) {
                tileWidth = image->m_nWidth;
                tileHeight = image->m_nHeight;
                break;
            }
        }
    }
    if (!SetSize(columns, rows, tileWidth, tileHeight)) {
        Trace("CMapLayer::Load - %s: bad size %d x %d of %d x %d tiles\n", m_sName.c_str(), columns, rows, tileWidth, tileHeight);
        return false;
    }
    const std::size_t tilesOffset = static_cast<std::uint32_t>(I32At(record, 132));
    // The casts rely on SetSize having accepted the values: both are positive and their product is
    // bounded, so the count and its byte size cannot overflow.
    const std::uint64_t tileCount = static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(rows);
    if (!Fits(size, tilesOffset, tileCount * 4)) {
        Trace("CMapLayer::Load - %s: tiles lie past the data\n", m_sName.c_str());
        Release();
        return false;
    }
    m_Tiles.resize(static_cast<std::size_t>(tileCount));
    for (std::size_t i = 0; i < m_Tiles.size(); ++i)
        m_Tiles[i] = I32At(data, tilesOffset + 4 * i);
    const float startX = static_cast<float>(I32At(record, 104));
    const float startY = static_cast<float>(I32At(record, 108));
    // A main layer starts at its stored position, another at that position times its parallax:
    // 1000 at 0.5 starts at 500. LoadBody replaces this start when the map has a main layer.
    SetScroll(HasFlag(kMain) ? startX : startX * m_fParallaxX, HasFlag(kMain) ? startY : startY * m_fParallaxY);
    Update();
    const std::size_t spriteOffset = static_cast<std::uint32_t>(I32At(record, 140));
    // Offset 0 means the layer has no sprites, and no grids are created for it.
    if (spriteOffset != 0 && !LoadSprites(data, size, spriteOffset, I32At(record, 128), sprites, gridSizes)) {
        // The failure may come after several sprites were already placed, so the grids are cleared
        // while they still exist.
        DiscardSprites();
        Release();
        return false;
    }
    return true;
}

bool CMapLayer::LoadSprites(const std::uint8_t* data, std::size_t size, std::size_t offset, std::int32_t count, CSpriteMgr* sprites,
                            const MapGridSizes& gridSizes)
{
    // The grids span the layer in pixels with inclusive edges, so SetSize must have run before. A
    // false return from here on leaves earlier sprites in the grids for the caller to clear.
    m_pGrids = std::make_unique<CSpriteGridSet>();
    if (!m_pGrids->Init(sprites, RECT{0, 0, m_nWidth - 1, m_nHeight - 1}, gridSizes.cells, gridSizes.activity))
        return false;
    const CLogicRegistry* logics = sprites ? sprites->Logics() : nullptr;
    std::size_t at = offset;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!Fits(size, at, kSpriteRecordSize)) {
            Trace("CMapLayer::Load - %s: sprite record %d lies past the data\n", m_sName.c_str(), i);
            return false;
        }
        const std::uint8_t* r = data + at;
        std::uint64_t lengths[4];
        std::uint64_t textBytes = 0;
        for (int s = 0; s < 4; ++s) {
            // Each record is a fixed head followed by four texts without terminators, whose
            // lengths stand at bytes 4, 8, 12 and 16. They are summed in 64 bits, so four large
            // lengths cannot wrap around the bounds check below.
            const std::int32_t length = I32At(r, 4 + 4 * static_cast<std::size_t>(s));
            if (length < 0) {
                Trace("CMapLayer::Load - %s: sprite record %d has a negative name length\n", m_sName.c_str(), i);
                return false;
            }
            lengths[s] = static_cast<std::uint64_t>(length);
            textBytes += lengths[s];
        }
        if (!Fits(size, at + kSpriteRecordSize, textBytes)) {
            Trace("CMapLayer::Load - %s: names of sprite record %d lie past the data\n", m_sName.c_str(), i);
            return false;
        }
        std::string texts[4];
        const char* text = reinterpret_cast<const char*>(r + kSpriteRecordSize);
        for (int s = 0; s < 4; ++s) {
            // Only the stored text is cut to 255 bytes. The pointer still moves by the full
            // length, otherwise the next text would start inside this one.
            texts[s].assign(text, static_cast<std::size_t>(std::min<std::uint64_t>(lengths[s], kMaxNameLength)));
            text += lengths[s];
        }
        // Advances before the record can be skipped below, so a skipped sprite does not throw off
        // the position of the next record.
        at += kSpriteRecordSize + static_cast<std::size_t>(textBytes);

        const std::int32_t x = I32At(r, 20);
        const std::int32_t y = I32At(r, 24);
        const CLogic* prototype = logics && !texts[1].empty() ? logics->Find(texts[1]) : nullptr;
        // A sprite outside the layer or with an unregistered Logic is left out, and the load goes
        // on. A found prototype also implies a sprite manager, which the AddSprite call below uses
        // without a test.
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || !prototype)
            continue;
        // These two flags are forced on whatever the record stores, since the sprite lives in this
        // layer's grids.
        const std::uint32_t flags = static_cast<std::uint32_t>(I32At(r, 40)) | kSpriteMapSpace | kSpriteUnlisted;
        auto sprite = std::make_unique<CSprite>(sprites, I32At(r, 0), static_cast<std::int32_t>(flags));
        if (!sprite->Init(x, y, I32At(r, 28), *prototype)) {
            Trace("CMapLayer::Load - %s: sprite %s failed to start\n", m_sName.c_str(), texts[0].c_str());
            return false;
        }
        sprite->SetFlag(kSpriteMapSpace);
        const std::int32_t frame = I32At(r, 32);
        // A frame of -1 names the set without choosing a frame.
        if (frame == -1)
            sprite->SetImageSet(texts[2]);
        else
            sprite->SetImageSetFrame(texts[2], frame);
        if (!texts[3].empty()) {
            // The fourth text serves as both the animation name and the sound name.
            sprite->SetAni(texts[3], false);
            sprite->SetSound(texts[3]);
        }
        sprite->m_sName = texts[0];
        sprite->m_nRenderFlags = static_cast<std::uint32_t>(I32At(r, 44));
        // Init must have succeeded, because the Logic is used without a test. The assignments from
        // here on come after it so that the record's values replace whatever Init stored.
        CLogic& logic = *sprite->m_pLogic;
        logic.m_anData[0] = I32At(r, 48);
        // The three words go to entries 1 to 3; entry 0 is not touched.
        for (std::size_t w = 0; w < 3; ++w)
            sprite->m_anCollisionA[w + 1] = I32At(r, 52 + 4 * w);
        sprite->m_nDamage = I32At(r, 64);
        sprite->m_nCollision6 = I32At(r, 68);
        sprite->m_nHitPoints = I32At(r, 72);
        sprite->m_rcBox = BoxAt(r, 76);
        sprite->m_rcHurt = BoxAt(r, 92);
        sprite->m_rcHit = BoxAt(r, 108);
        sprite->m_rcClip = BoxAt(r, 124);
        // Read with RectAt, unlike the four boxes above: a rectangle with left and right 0 is
        // stored as it is and does not turn into none.
        logic.m_arcRects[2] = RectAt(r, 140);
        logic.m_arcRects[3] = RectAt(r, 156);
        for (std::size_t w = 0; w < 8; ++w)
            logic.m_anData[15 + w] = I32At(r, 172 + 4 * w);
        // The record's order differs from the index order here: the word for entry 3 comes before
        // the one for entry 2.
        logic.m_anData[1] = I32At(r, 204);
        logic.m_anData[3] = I32At(r, 208);
        logic.m_anData[2] = I32At(r, 212);
        logic.m_anData[4] = I32At(r, 216);
        sprite->m_anUser[0] = I32At(r, 220);
        sprite->m_anUser[1] = I32At(r, 224);
        logic.m_anData[7] = I32At(r, 228);
        logic.m_anData[8] = I32At(r, 232);
        logic.m_anData[36] = I32At(r, 236);
        logic.m_anData[37] = I32At(r, 240);
        logic.m_anData[40] = I32At(r, 244);
        logic.m_anData[41] = I32At(r, 248);
        sprite->m_anCollisionB[0] = I32At(r, 252);
        sprite->m_anCollisionB[1] = I32At(r, 256);
        logic.m_nDelay = static_cast<std::uint32_t>(I32At(r, 260));
        logic.m_nSkip = static_cast<std::uint32_t>(I32At(r, 264));
        sprite->m_nCategory = static_cast<std::uint32_t>(I32At(r, 268));
        sprite->m_nHurtMask = static_cast<std::uint32_t>(I32At(r, 272));
        // Zero or negative words leave the sprite's current value in place. These are the last
        // fields of the head and end at byte 283, so kSpriteRecordSize must not drop below 284.
        for (std::size_t w = 0; w < 2; ++w)
            if (I32At(r, 276 + 4 * w) > 0)
                sprite->m_anTen[w] = I32At(r, 276 + 4 * w);
        // The move below hands ownership to the manager and empties the local pointer, so the
        // address needed for the grids is taken first.
        CSprite* placed = sprite.get();
        if (!sprites->AddSprite(std::move(sprite)))
            return false;
        m_pGrids->Add(*placed);
    }
    return true;
}

// ---- CTileMap ----

void CTileMap::ClearLayers()
{
    m_Masks.clear();
    m_Layers.clear();
    // LoadBody picks the first layer flagged as main only while this is negative, so an old index
    // must not survive into the next load.
    m_nMainLayer = -1;
}

void CTileMap::Release()
{
    ClearLayers();
    m_rcView = NoRect();
    m_Header.clear();
}

bool CTileMap::InitView(const RECT& view)
{
    m_rcView = view;
    // Puts the grid sizes back to their defaults. The InitAndLoad functions load right after this
    // call, so other sizes take effect only when set between InitView and a separate Load.
    m_GridSizes = MapGridSizes{};
    return true;
}

bool CTileMap::InitEmpty(std::int32_t width, std::int32_t height)
{
    // The view includes its last pixel, so 800 x 600 becomes 0, 0, 799, 599.
    return InitView(RECT{0, 0, width - 1, height - 1});
}

bool CTileMap::InitAndLoad(const RECT& view, const std::uint8_t* data, std::size_t size)
{
    InitView(view);
    if (Load(data, size))
        return true;
    // Also clears the view and the header. A plain Load that fails keeps the view, so it can be
    // tried again without another InitView.
    Release();
    return false;
}

bool CTileMap::InitAndLoadFromRez(const RECT& view, CRezEntry* entry)
{
    InitView(view);
    if (LoadFromRez(entry))
        return true;
    Release();
    return false;
}

bool CTileMap::InitAndLoadFromFile(const RECT& view, const std::string& path)
{
    InitView(view);
    if (LoadFromFile(path))
        return true;
    Release();
    return false;
}

bool CTileMap::LoadFromRez(CRezEntry* entry)
{
    if (!entry)
        return false;
    const std::uint8_t* data = entry->GetData();
    const bool loaded = data && Load(data, entry->GetSize());
    // Runs after a failed load too, and only once Load is done reading the bytes.
    entry->FreeData();
    return loaded;
}

bool CTileMap::LoadFromFile(const std::string& path)
{
    bool read = false;
    const std::vector<std::uint8_t> data = ReadWholeFile(path, read);
    if (!read) {
        Trace("CTileMap::LoadFromFile - can't read %s\n", path.c_str());
        return false;
    }
    return Load(data.data(), data.size());
}

bool CTileMap::Load(const std::uint8_t* data, std::size_t size)
{
    ClearLayers();
    if (!data || size < 4) {
        Trace("CTileMap::Load - no map data\n");
        return false;
    }
    const std::uint32_t headerSize = bytes::ReadU32(data);
    // The fields below are read at fixed offsets without further tests, so the header has to reach
    // the minimum size and lie entirely within the data.
    if (headerSize > kMaxHeaderSize || headerSize < kMinHeaderSize || headerSize > size) {
        Trace("CTileMap::Load - bad header size %u in %zu bytes\n", headerSize, size);
        return false;
    }
    m_Header.assign(data, data + headerSize);
    if (!(bytes::ReadU32(data + 8) & kCompressed))
        return LoadBody(data, size);

    const std::uint32_t bodySize = bytes::ReadU32(data + 744);
    // Deflate expands at most 1032 times: a larger stated size cannot be right, so nothing is
    // allocated for it.
    if (bodySize > kMaxBodySize || bodySize / 1032 > size - headerSize) {
        Trace("CTileMap::Load - body of %u bytes is too large\n", bodySize);
        return false;
    }
    std::vector<std::uint8_t> whole(headerSize + static_cast<std::size_t>(bodySize));
    // The header is put back in front of the inflated body, so offsets counted from the start of
    // the data work the same for compressed and plain maps. This buffer dies when the function
    // returns, so layers and masks must copy what they keep.
    std::memcpy(whole.data(), data, headerSize);
    if (!platform::InflateExact(data + headerSize, size - headerSize, whole.data() + headerSize, bodySize)) {
        Trace("CTileMap::Load - the body does not inflate to %u bytes\n", bodySize);
        return false;
    }
    return LoadBody(whole.data(), whole.size());
}

bool CTileMap::FailLoad()
{
    // Covers the layers already finished. The one that failed is not in the list yet and has
    // cleared its own sprites.
    for (const auto& layer : m_Layers)
        layer->DiscardSprites();
    ClearLayers();
    return false;
}

bool CTileMap::LoadBody(const std::uint8_t* data, std::size_t size)
{
    const std::size_t headerSize = m_Header.size();
    m_nMapFlags = bytes::ReadU32(data + 8);
    // The name starts at byte 16 and ends at the first NUL, at byte 720 or at the header's end,
    // whichever comes first.
    m_sName = TextAt(data + 16, std::min<std::size_t>(headerSize, 720) - 16);
    m_nWord748 = I32At(data, 748);
    const std::int32_t layerCount = I32At(data, 732);
    const std::size_t firstLayer = bytes::ReadU32(data + 736);
    if (layerCount < 0 || !Fits(size, firstLayer, static_cast<std::uint64_t>(layerCount) * CMapLayer::kRecordSize)) {
        Trace("CTileMap::Load - %d layer records at %zu lie past the data\n", layerCount, firstLayer);
        return FailLoad();
    }
    for (std::int32_t i = 0; i < layerCount; ++i) {
        auto layer = std::make_unique<CMapLayer>(m_pFramework);
        if (!layer->Load(data, size, firstLayer + static_cast<std::size_t>(i) * CMapLayer::kRecordSize, m_rcView, m_pSprites, m_GridSizes))
            return FailLoad();
        // The first flagged layer wins. Its index stays valid because each loaded layer is
        // appended, so layer i sits at position i.
        if (m_nMainLayer < 0 && layer->HasFlag(CMapLayer::kMain))
            m_nMainLayer = i;
        m_Layers.push_back(std::move(layer));
    }
    const std::size_t maskOffset = bytes::ReadU32(data + 740);
    if (maskOffset != 0 && !LoadMasks(data, size, maskOffset))
        return FailLoad();
    CMapLayer* main = MainLayer();
    // Without a main layer the others keep the starting positions from their own records.
    if (!main)
        return true;
    const float startX = FloatAt(data, 720);
    const float startY = FloatAt(data, 724);
    main->SetScroll(startX, startY);  // the main layer moves without parallax
    // Must precede the loop below, which reads the whole-pixel scroll that Update brings into
    // range. With the main layer at 1000, a layer with parallax 0.5 goes to 500.
    main->Update();
    for (const auto& layer : m_Layers) {
        if (layer.get() == main)
            continue;
        const float x = static_cast<float>(main->m_nScrollX);
        const float y = static_cast<float>(main->m_nScrollY);
        layer->SetScroll(layer->HasFlag(CMapLayer::kMain) ? x : x * layer->m_fParallaxX, layer->HasFlag(CMapLayer::kMain) ? y : y * layer->m_fParallaxY);
        layer->Update();
    }
    return true;
}

bool CTileMap::LoadMasks(const std::uint8_t* data, std::size_t size, std::size_t offset)
{
    if (!Fits(size, offset, kMaskHeadSize)) {
        Trace("CTileMap::Load - mask block at %zu lies past the data\n", offset);
        return false;
    }
    const std::int32_t count = I32At(data, offset + 8);
    std::size_t at = offset + kMaskHeadSize;
    for (std::int32_t i = 0; i < count; ++i) {
        // Masks vary in length, so each one's RecordSize gives the start of the next. Testing the
        // position first keeps size - at from wrapping; a count of 0 or less loads none.
        auto mask = at < size ? LoadValueMask(data + at, size - at) : nullptr;
        if (!mask) {
            Trace("CTileMap::Load - mask %d is bad or lies past the data\n", i);
            return false;
        }
        at += mask->RecordSize();
        m_Masks.push_back(std::move(mask));
    }
    return true;
}

POINT CTileMap::WorldToScreen(POINT world) const
{
    const CMapLayer* main = MainLayer();
    // With no main layer, world and screen coordinates are the same.
    return main ? main->WorldToScreen(world) : world;
}
