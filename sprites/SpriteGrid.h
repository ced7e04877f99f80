#pragma once
// Bucket grids that keep the sprites a tile map places, instead of the sprite manager's list:
// each sprite sits in the bucket of the cell holding its position, in one of three grids chosen
// by its grid class. The sprites are owned by the manager and registered there by unique id,
// but not listed, so they are neither updated nor drawn. Buckets keep unique ids, never
// pointers, so a sprite deleted elsewhere cannot dangle here.
#include <array>
#include <cstdint>
#include <forward_list>
#include <vector>

#include "platform/win32types.h"

class CSprite;
class CSpriteMgr;

struct CSpriteGridNode {
    std::int32_t nUid = 0;
    std::int32_t nX = 0;  // where the sprite was entered
    std::int32_t nY = 0;
};

class CSpriteGrid {
public:
    // Beyond this many cells a grid is refused rather than allocated.
    static constexpr std::int64_t kMaxBuckets = 1 << 22;

    // Over the area between the two corners with cells rounded down to powers of two; false
    // for cell sizes below 1 or an area with too many cells.
    bool Init(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t cellWidth, std::int32_t cellHeight);
    // At the head of the bucket of the sprite's position; false (not entered) outside the area.
    bool Insert(const CSprite& sprite);
    // Takes every node out; their number.
    int Clear();
    void Free();

    bool IsValid() const { return m_bValid; }
    int Count() const { return m_nCount; }
    std::int32_t Columns() const { return m_nColumns; }
    std::int32_t Rows() const { return m_nRows; }
    std::int32_t CellWidth() const { return 1 << m_nShiftX; }
    std::int32_t CellHeight() const { return 1 << m_nShiftY; }
    // The bucket of a position inside the area, or -1.
    std::int64_t BucketOf(std::int32_t x, std::int32_t y) const;
    const std::forward_list<CSpriteGridNode>& Bucket(std::size_t index) const { return m_Buckets[index]; }

private:
    bool m_bValid = false;
    int m_nCount = 0;
    std::int32_t m_nColumns = 0;
    std::int32_t m_nRows = 0;
    int m_nShiftX = 0;
    int m_nShiftY = 0;
    std::int32_t m_nX0 = 0;
    std::int32_t m_nY0 = 0;
    std::vector<std::forward_list<CSpriteGridNode>> m_Buckets;
};

// The three grids of one map layer.
class CSpriteGridSet {
public:
    static constexpr int kClasses = 3;

    // Grid class of a sprite by its flags: 0x800000 class 1, else 0x1000000 class 2, else 0.
    static int GridClassOf(const CSprite& sprite);

    // Three grids over the area (bounds inclusive) with their cell sizes; false when one fails.
    // The activity sizes are kept for the map's owner.
    bool Init(CSpriteMgr* sprites, const RECT& area, const std::array<SIZE, kClasses>& cells, const std::array<SIZE, kClasses>& activity);
    // Enters a sprite the manager owns (unlisted) in the grid of its class and in the manager's
    // registry of unique ids; false outside the area.
    bool Add(CSprite& sprite);
    // Empties the grids, then lets the manager delete its registered but unlisted sprites; the
    // number of nodes taken out.
    int ClearAll();
    void Release();

    const CSpriteGrid& Grid(int gridClass) const { return m_Grids[static_cast<std::size_t>(gridClass)]; }

private:
    CSpriteMgr* m_pSprites = nullptr;
    std::array<CSpriteGrid, kClasses> m_Grids;
    std::array<SIZE, kClasses> m_Activity{};
    RECT m_rcArea{};
};
