#pragma once
// The framework's tile map: a scrollable world of tile layers with parallax, value masks and
// sprites placed by the map file. It holds tile indexes and scroll state and draws no tiles;
// sprites with flag 0x40000 are drawn through the main layer's WorldToScreen and clipped to the
// map's view.
//
// Map file (little-endian; offsets count from the start of the file, or of its decompressed
// copy):
//   header (its size H at 0, at most 1524): map flags at 8 (0x2: the part after the header is a
//   zlib stream), name at 16, start scroll x/y of the main layer (float) at 720/724, number of
//   layer records at 732, offset of the first at 736, offset of the mask block at 740 (0: none),
//   decompressed body size at 744, a kept word at 748;
//   layer records of 160 bytes back to back; a mask block (32-byte head, count at 8, records);
//   per layer its tiles (columns x rows int32), tile image-set names and sprite records.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/DDrawMgr/Drawable.h"
#include "libs/DDrawMgr/FrameworkObject.h"
#include "sprites/SpriteGrid.h"
#include "sprites/ValueMask.h"

class CImageSet;
class CRezEntry;
class CSpriteMgr;

// The six size pairs of the main layer's sprite grids: cell sizes, then activity sizes, for grid
// classes 0, 1 and 2.
struct MapGridSizes {
    std::array<SIZE, CSpriteGridSet::kClasses> cells{SIZE{500, 250}, SIZE{1000, 1000}, SIZE{250, 125}};
    std::array<SIZE, CSpriteGridSet::kClasses> activity{SIZE{1600, 1200}, SIZE{2560, 1920}, SIZE{768, 576}};
};

class CMapLayer : public CFrameworkObject {
public:
    enum : std::uint32_t {
        kMain = 0x1,
        kWrapX = 0x4,
        kWrapY = 0x8,
        kTileSizeFromSet = 0x10,
    };
    static constexpr std::size_t kRecordSize = 160;
    static constexpr std::size_t kSpriteRecordSize = 284;

    explicit CMapLayer(CFramework* owner = nullptr) : CFrameworkObject(owner, 0, 0) {}

    bool IsValid() const override { return !m_Tiles.empty() && !m_RowOffsets.empty(); }
    void Release() override;
    int GetType() const override { return kTypeMapLayer; }

    // An empty layer of that size (tiles 0) with scroll 0, 0; false for a size of no cells or
    // one too large.
    bool Create(std::int32_t columns, std::int32_t rows, std::int32_t tileWidth, std::int32_t tileHeight, float parallaxX, float parallaxY,
                const RECT& view, const std::string& name);
    // From its record in the map data of `size` bytes; false for a bad record or tiles, names
    // or sprites that lie past the data.
    bool Load(const std::uint8_t* data, std::size_t size, std::size_t recordOffset, const RECT& view, CSpriteMgr* sprites,
              const MapGridSizes& gridSizes);

    void SetScroll(float x, float y)
    {
        m_fScrollX = x;
        m_fScrollY = y;
    }
    // Wraps or clamps the scroll and places the visible window.
    void Update();
    POINT WorldToScreen(POINT world) const;
    std::int32_t TileAt(std::int32_t column, std::int32_t row) const;
    bool HasFlag(std::uint32_t flag) const { return (m_nLayerFlags & flag) != 0; }
    // Lets the manager delete the sprites of the layer's grids (a failed load).
    void DiscardSprites();

    std::uint32_t m_nLayerFlags = 0;
    float m_fScrollX = 0;
    float m_fScrollY = 0;
    float m_fParallaxX = 1;
    float m_fParallaxY = 1;
    std::int32_t m_nColumns = 0;
    std::int32_t m_nRows = 0;
    std::vector<std::int32_t> m_Tiles;       // row-major
    std::vector<std::int32_t> m_RowOffsets;  // row x columns
    std::int32_t m_nWidth = 0;               // pixels
    std::int32_t m_nHeight = 0;
    std::int32_t m_nTileWidth = 0;
    std::int32_t m_nTileHeight = 0;
    int m_nTileShift = 0;
    std::vector<CImageSet*> m_TileSets;  // by index in the layer's list; null for missing names
    RECT m_rcView{};
    std::int32_t m_nViewWidth = 0;
    std::int32_t m_nViewHeight = 0;
    std::int32_t m_nHalfViewWidth = 0;
    std::int32_t m_nHalfViewHeight = 0;
    std::int32_t m_nScrollX = 0;  // the truncated scroll
    std::int32_t m_nScrollY = 0;
    RECT m_rcVisible{};  // world pixels, bounds inclusive
    std::string m_sName;
    std::int32_t m_nWord120 = 0;
    std::int32_t m_nWord144 = 0;
    std::unique_ptr<CSpriteGridSet> m_pGrids;

private:
    bool SetSize(std::int32_t columns, std::int32_t rows, std::int32_t tileWidth, std::int32_t tileHeight);
    void SetView(const RECT& view);
    bool LoadTileSets(const std::uint8_t* data, std::size_t size, std::size_t offset, std::int32_t count, CSpriteMgr* sprites);
    bool LoadSprites(const std::uint8_t* data, std::size_t size, std::size_t offset, std::int32_t count, CSpriteMgr* sprites,
                     const MapGridSizes& gridSizes);
};

class CTileMap : public CFrameworkObject, public CWorldView {
public:
    static constexpr std::size_t kMaxHeaderSize = 1524;
    static constexpr std::size_t kMinHeaderSize = 752;  // up to the kept word at 748
    static constexpr std::uint32_t kCompressed = 0x2;
    // A decompressed body is refused beyond this size rather than allocated.
    static constexpr std::uint32_t kMaxBodySize = 256u << 20;
    static constexpr std::size_t kMaskHeadSize = 32;

    explicit CTileMap(CFramework* owner = nullptr) : CFrameworkObject(owner, 0, 0) {}

    bool IsValid() const override { return m_rcView.left != kCoordNone && m_pFramework != nullptr && m_nId != -1; }
    void Release() override;
    int GetType() const override { return kTypeTileMap; }

    // Where sprites are made and image sets and Logics looked up; the framework root hands it over.
    void SetSprites(CSpriteMgr* sprites) { m_pSprites = sprites; }

    // Each sets the view (bounds inclusive) and the default grid sizes first; a failed load
    // releases the map.
    bool InitAndLoad(const RECT& view, const std::uint8_t* data, std::size_t size);
    bool InitAndLoadFromRez(const RECT& view, CRezEntry* entry);
    bool InitAndLoadFromFile(const RECT& view, const std::string& path);
    bool InitView(const RECT& view);
    bool InitEmpty(std::int32_t width, std::int32_t height);

    bool Load(const std::uint8_t* data, std::size_t size);
    bool LoadFromRez(CRezEntry* entry);
    bool LoadFromFile(const std::string& path);
    void ClearLayers();

    CMapLayer* MainLayer() const { return m_nMainLayer < 0 ? nullptr : m_Layers[static_cast<std::size_t>(m_nMainLayer)].get(); }

    // CWorldView: through the main layer (unchanged without one) and the map's view.
    POINT WorldToScreen(POINT world) const override;
    RECT ViewRect() const override { return m_rcView; }

    RECT m_rcView = NoRect();
    std::string m_sName;
    std::uint32_t m_nMapFlags = 0;
    std::vector<std::unique_ptr<CMapLayer>> m_Layers;
    std::int32_t m_nMainLayer = -1;
    std::vector<std::unique_ptr<CValueMask>> m_Masks;
    std::int32_t m_anSixtyFour[2] = {64, 64};
    std::int32_t m_nWord748 = 0;
    MapGridSizes m_GridSizes;
    std::vector<std::uint8_t> m_Header;  // a copy of the file's header

private:
    bool LoadBody(const std::uint8_t* data, std::size_t size);
    // Drops what a failed load made, sprites included; false.
    bool FailLoad();
    bool LoadMasks(const std::uint8_t* data, std::size_t size, std::size_t offset);

    CSpriteMgr* m_pSprites = nullptr;
};
