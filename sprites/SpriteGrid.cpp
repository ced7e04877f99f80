/*
 * Sorts sprites into cells by position, with three grids side by side, one for each grid class.
 * Add picks a grid from the sprite's flags, turns the position into a bucket index, stores a node
 * there and then registers the sprite with the manager. ClearAll empties the buckets before the
 * manager deletes sprites. Init has to succeed first, since a grid that is not valid answers -1
 * for every position and so refuses every sprite.
 */
#include "sprites/SpriteGrid.h"

#include <cstdlib>

#include "platform/trace.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

namespace {

// Gives the shift of the largest power of two not above the value: 48 gives 5, so cells of 32. The
// value must be at least 1, because a negative one shifts towards -1 and never reaches 0.
int FloorLog2(std::int32_t value)
{
    int shift = 0;
    while ((value >> (shift + 1)) != 0)
        ++shift;
    return shift;
}

}  // namespace

bool CSpriteGrid::Init(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t cellWidth, std::int32_t cellHeight)
{
    Free();
    if (cellWidth < 1 || cellHeight < 1)
        return false;
    m_nCount = 0;
    m_nShiftX = FloorLog2(cellWidth);
    m_nShiftY = FloorLog2(cellHeight);
    const std::int64_t width = std::llabs(static_cast<std::int64_t>(x1) - x0);
    const std::int64_t height = std::llabs(static_cast<std::int64_t>(y1) - y0);
    // The extra cell makes the far edge inclusive: a width of 640 with cells of 32 gives 21
    // columns, and x1 falls in column 20.
    const std::int64_t columns = (width >> m_nShiftX) + 1;
    const std::int64_t rows = (height >> m_nShiftY) + 1;
    if (columns * rows > kMaxBuckets) {
        Trace("CSpriteGrid::Init - %lld x %lld cells is too many\n", static_cast<long long>(columns), static_cast<long long>(rows));
        return false;
    }
    m_nColumns = static_cast<std::int32_t>(columns);
    m_nRows = static_cast<std::int32_t>(rows);
    m_nX0 = x0;
    m_nY0 = y0;
    m_Buckets.assign(static_cast<std::size_t>(columns * rows), {});
    m_bValid = true;
    return true;
}

std::int64_t CSpriteGrid::BucketOf(std::int32_t x, std::int32_t y) const
{
    if (!m_bValid)
        return -1;
    const std::int64_t dx = static_cast<std::int64_t>(x) - m_nX0;
    const std::int64_t dy = static_cast<std::int64_t>(y) - m_nY0;
    // Without this test, column -1 of row 1 would land on the last bucket of row 0.
    if (dx < 0 || dy < 0)
        return -1;
    const std::int64_t column = dx >> m_nShiftX;
    const std::int64_t row = dy >> m_nShiftY;
    if (column >= m_nColumns || row >= m_nRows)
        return -1;
    return column + row * m_nColumns;
}

bool CSpriteGrid::Insert(const CSprite& sprite)
{
    const std::int64_t bucket = BucketOf(sprite.m_nX, sprite.m_nY);
    if (bucket < 0)
        return false;
    m_Buckets[static_cast<std::size_t>(bucket)].push_front({sprite.m_nUid, sprite.m_nX, sprite.m_nY});
    ++m_nCount;
    return true;
}

int CSpriteGrid::Clear()
{
    for (auto& bucket : m_Buckets)
        bucket.clear();
    const int count = m_nCount;
    m_nCount = 0;
    return count;
}

void CSpriteGrid::Free()
{
    if (!m_bValid)
        return;
    m_Buckets.clear();
    m_nCount = 0;
    m_bValid = false;
}

int CSpriteGridSet::GridClassOf(const CSprite& sprite)
{
    if (sprite.HasFlag(kSpriteGridClass1))
        return 1;
    return sprite.HasFlag(kSpriteGridClass2) ? 2 : 0;
}

bool CSpriteGridSet::Init(CSpriteMgr* sprites, const RECT& area, const std::array<SIZE, kClasses>& cells, const std::array<SIZE, kClasses>& activity)
{
    Release();
    m_pSprites = sprites;
    m_rcArea = area;
    m_Activity = activity;
    for (int i = 0; i < kClasses; ++i) {
        const SIZE& cell = cells[static_cast<std::size_t>(i)];
        // One refused grid frees the others too, so a set never stays half built.
        if (!m_Grids[static_cast<std::size_t>(i)].Init(area.left, area.top, area.right, area.bottom, cell.cx, cell.cy)) {
            Release();
            return false;
        }
    }
    return true;
}

bool CSpriteGridSet::Add(CSprite& sprite)
{
    if (!m_Grids[static_cast<std::size_t>(GridClassOf(sprite))].Insert(sprite))
        return false;
    if (m_pSprites)
        m_pSprites->RegisterUid(&sprite);
    return true;
}

int CSpriteGridSet::ClearAll()
{
    int count = 0;
    for (auto& grid : m_Grids)
        count += grid.Clear();
    // The purge covers the manager's whole registry, not just the uids taken out here.
    if (m_pSprites)
        m_pSprites->PurgeUnlisted();
    return count;
}

void CSpriteGridSet::Release()
{
    for (auto& grid : m_Grids)
        grid.Free();
}
