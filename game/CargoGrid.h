#pragma once
// The cell matrix of one car: which piece kind fills each cell, whether a rotated piece fits
// at a point, and the counts that scoring asks for. Works in the car's own pixel coordinates.
#include "platform/win32types.h"

#include <array>
#include <cstdint>

class CPiece;
struct PieceShape;

struct CargoGridLayout {
    std::int32_t nCellWidth;
    std::int32_t nCellHeight;
    std::int32_t nRows;     // at most 32
    std::int32_t nColumns;  // at most 32
    std::int32_t nGapX;
    std::int32_t nGapY;
    RECT rect;  // the grid area in car coordinates, bounds included
};

class CCargoGrid {
public:
    static constexpr int kMaxSide = 32;
    static constexpr int kCellOutside = 0xffff;  // never a kind, so outside counts as occupied
    static constexpr int kHeaderFields = 16;
    static constexpr int kSaveSize = (kHeaderFields + kMaxSide * kMaxSide) * 4;  // 4160

    void ClearHeader();
    // False without a layout, or for one whose sides exceed 32 cells or whose cells have no size.
    bool Init(const CargoGridLayout* layout, int fillValue);
    void Fill(int value);

    int Get(int column, int row) const;
    int CellOrSolid(int column, int row) const;  // like Get, but 1 outside
    // Writes one cell of the grid in use; false outside it.
    bool Set(int column, int row, int value);
    int CellAt(int x, int y) const;
    // The column and row under a point of the grid area; kCellOutside beyond the bounds. Wide,
    // so that a point far outside minus half a piece cannot overflow.
    int ColumnUnder(std::int64_t x) const;
    int RowUnder(std::int64_t y) const;
    int LeftColumnFor(const PieceShape* shape, int x) const;
    int TopRowFor(const PieceShape* shape, int y) const;

    // Whether the piece's current rotation fits with its centre at (x, y).
    bool CanPlace(const CPiece* piece, int x, int y) const;
    // Writes the piece's kind into the cells of its current rotation (occupied or not) and
    // stores (x, y) as its centre.
    bool Place(CPiece* piece, int x, int y);

    int CountEqual(int key) const;
    int CountNotEqual(int key) const;
    int CountRowsWithout(int key) const;
    bool IsHole(int column, int row) const;

    // Header and cells as they are; Load refuses (null, grid unchanged) a damaged record.
    std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const;
    const std::uint8_t* Load(const std::uint8_t* pos, const std::uint8_t* end);

    int Rows() const { return m_nRows; }
    int Columns() const { return m_nColumns; }
    int PitchX() const { return m_nPitchX; }
    int PitchY() const { return m_nPitchY; }
    int OriginX() const { return m_nOriginX; }
    int OriginY() const { return m_nOriginY; }
    int CellWidth() const { return m_nCellWidth; }
    int CellHeight() const { return m_nCellHeight; }
    int AreaWidth() const { return m_nAreaWidth; }
    int AreaHeight() const { return m_nAreaHeight; }

private:
    // The shape of the piece's rotation and the grid cell of its top-left corner, for a
    // centre at (x, y); false for a bad rotation or a corner outside the bounds.
    bool Anchor(const CPiece* piece, int x, int y, const PieceShape*& shape, int& column, int& row) const;
    CargoGridLayout Layout() const;
    void ApplyLayout(const CargoGridLayout& layout);
    // The header is one that Init derives from a sound layout.
    bool HasSoundGeometry() const;
    static int Index(int column, int row) { return column * kMaxSide + row; }

    std::int32_t m_nCellWidth = 0;
    std::int32_t m_nCellHeight = 0;
    std::int32_t m_nRows = 0;
    std::int32_t m_nColumns = 0;
    std::int32_t m_nGapX = 0;
    std::int32_t m_nGapY = 0;
    std::int32_t m_nPitchX = 0;
    std::int32_t m_nPitchY = 0;
    std::int32_t m_nOriginX = 0;
    std::int32_t m_nOriginY = 0;
    std::int32_t m_nAreaWidth = 0;
    std::int32_t m_nAreaHeight = 0;
    std::int32_t m_nBoundLeft = 0;
    std::int32_t m_nBoundTop = 0;
    std::int32_t m_nBoundRight = 0;
    std::int32_t m_nBoundBottom = 0;
    std::array<std::int32_t, kMaxSide * kMaxSide> m_anCells{};  // column-major: column * 32 + row
};
