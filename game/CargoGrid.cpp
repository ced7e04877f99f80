/*
 * Holds the cells of a car and converts between pixels and cells: 0 is free, and a placed piece
 * writes its kind. Init or Load supplies a checked layout, from which pitch, origin and area are
 * derived; the lookups and placement then rely on those values. A piece is given by its centre
 * point, turned into the cell of its top left corner, and its shape is tested or written from
 * there. Outside cells read as filled, which keeps pieces within the sides.
 */
#include "game/CargoGrid.h"

#include "game/Piece.h"
#include "platform/bytes.h"
#include "platform/trace.h"

namespace {

// Far beyond any car, small enough that no coordinate sum can overflow.
constexpr int kMaxCellSize = 4096;
constexpr int kMaxCoordinate = 1 << 20;

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Sides of at most 32 cells and cells with a size, so that no cell index leaves the matrix
// and no pixel-to-cell division is by zero.
bool IsSoundLayout(const CargoGridLayout& layout)
{
    // The bounds are inclusive, so a right edge of left - 1 is an area of width 0 and still
    // accepted. Zero rows or columns are accepted too, but a cell size of 0 is not.
    const RECT& rect = layout.rect;
    return InRange(layout.nRows, 0, CCargoGrid::kMaxSide) && InRange(layout.nColumns, 0, CCargoGrid::kMaxSide) &&
           InRange(layout.nCellWidth, 1, kMaxCellSize) && InRange(layout.nCellHeight, 1, kMaxCellSize) &&
           InRange(layout.nGapX, 0, kMaxCellSize) && InRange(layout.nGapY, 0, kMaxCellSize) &&
           InRange(rect.left, -kMaxCoordinate, kMaxCoordinate) && InRange(rect.top, -kMaxCoordinate, kMaxCoordinate) &&
           InRange(rect.right, rect.left - 1, kMaxCoordinate) && InRange(rect.bottom, rect.top - 1, kMaxCoordinate);
}

}  // namespace

// The cells keep their values but cannot be read through Get, since no column or row is inside any
// more.
void CCargoGrid::ClearHeader()
{
    m_nCellWidth = m_nCellHeight = m_nRows = m_nColumns = m_nGapX = m_nGapY = 0;
    m_nPitchX = m_nPitchY = m_nOriginX = m_nOriginY = m_nAreaWidth = m_nAreaHeight = 0;
    m_nBoundLeft = m_nBoundTop = m_nBoundRight = m_nBoundBottom = 0;
}

CargoGridLayout CCargoGrid::Layout() const
{
    return {m_nCellWidth, m_nCellHeight, m_nRows, m_nColumns, m_nGapX, m_nGapY,
            RECT{m_nBoundLeft, m_nBoundTop, m_nBoundRight, m_nBoundBottom}};
}

// Derives pitch, origin and area afresh from the stored layout and compares them, so that loaded
// values which disagree with each other are refused. A cleared grid fails as well, its cells
// having no size.
bool CCargoGrid::HasSoundGeometry() const
{
    if (!IsSoundLayout(Layout()))
        return false;
    CCargoGrid derived;
    derived.ApplyLayout(Layout());
    return m_nPitchX == derived.m_nPitchX && m_nPitchY == derived.m_nPitchY && m_nOriginX == derived.m_nOriginX &&
           m_nOriginY == derived.m_nOriginY && m_nAreaWidth == derived.m_nAreaWidth &&
           m_nAreaHeight == derived.m_nAreaHeight;
}

// Checks nothing itself, so callers test the layout first. Cells 30 wide with a gap of 2 give a
// pitch of 32; bounds 100 to 419 give a width of 320, both ends included.
void CCargoGrid::ApplyLayout(const CargoGridLayout& layout)
{
    m_nCellWidth = layout.nCellWidth;
    m_nCellHeight = layout.nCellHeight;
    m_nRows = layout.nRows;
    m_nColumns = layout.nColumns;
    m_nGapX = layout.nGapX;
    m_nGapY = layout.nGapY;
    m_nPitchX = m_nCellWidth + m_nGapX;
    m_nPitchY = m_nCellHeight + m_nGapY;
    m_nOriginX = m_nBoundLeft = layout.rect.left;
    m_nOriginY = m_nBoundTop = layout.rect.top;
    m_nBoundRight = layout.rect.right;
    m_nBoundBottom = layout.rect.bottom;
    m_nAreaWidth = m_nBoundRight - m_nBoundLeft + 1;
    m_nAreaHeight = m_nBoundBottom - m_nBoundTop + 1;
}

// A refused layout leaves the grid as it was.
bool CCargoGrid::Init(const CargoGridLayout* layout, int fillValue)
{
    if (!layout || !IsSoundLayout(*layout))
        return false;
    ApplyLayout(*layout);
    Fill(fillValue);
    return true;
}

// Fills the whole matrix, including cells beyond the current rows and columns; Save writes those
// too, and Load checks them.
void CCargoGrid::Fill(int value) { m_anCells.fill(value); }

int CCargoGrid::Get(int column, int row) const
{
    if (column < 0 || column >= m_nColumns || row < 0 || row >= m_nRows)
        return kCellOutside;
    return m_anCells[Index(column, row)];
}

// For callers that want a wall around the grid: outside cells read as 1.
int CCargoGrid::CellOrSolid(int column, int row) const
{
    const int cell = Get(column, row);
    return cell == kCellOutside ? 1 : cell;
}

bool CCargoGrid::Set(int column, int row, int value)
{
    if (column < 0 || column >= m_nColumns || row < 0 || row >= m_nRows)
        return false;
    m_anCells[Index(column, row)] = value;
    return true;
}

// A grid without a layout (never set up, cleared, or left so by a refused load) has a pitch
// of 0 and no cell under any point.
int CCargoGrid::ColumnUnder(std::int64_t x) const
{
    // The range test also keeps the difference from being negative, where division would round
    // towards zero and put points left of the grid in column 0.
    if (m_nPitchX <= 0 || x < m_nBoundLeft || x > m_nBoundRight)
        return kCellOutside;
    // A gap belongs to the cell before it: with left 100, a cell of 30 and a pitch of 32, x 130
    // and 131 give column 0 and 132 gives 1. Bounds wider than the columns can give an index past
    // the last one, which Get and Set reject.
    return static_cast<int>((x - m_nOriginX) / m_nPitchX);
}

int CCargoGrid::RowUnder(std::int64_t y) const
{
    if (m_nPitchY <= 0 || y < m_nBoundTop || y > m_nBoundBottom)
        return kCellOutside;
    return static_cast<int>((y - m_nOriginY) / m_nPitchY);
}

int CCargoGrid::CellAt(int x, int y) const { return Get(ColumnUnder(x), RowUnder(y)); }

// Goes half the piece's width left of its centre. Multiplying before halving keeps the half cell
// of odd widths: three columns at pitch 32 give 48, so x 180 with left 100 becomes 132, column 1.
// The 64-bit difference cannot overflow for an extreme x.
int CCargoGrid::LeftColumnFor(const PieceShape* shape, int x) const
{
    return shape ? ColumnUnder(static_cast<std::int64_t>(x) - m_nPitchX * shape->m_nColumns / 2) : 0;
}

int CCargoGrid::TopRowFor(const PieceShape* shape, int y) const
{
    return shape ? RowUnder(static_cast<std::int64_t>(y) - m_nPitchY * shape->m_nRows / 2) : 0;
}

// True only when the piece has a shape and its top left corner lies within the bounds, even if
// that corner of the shape is empty. The other cells are left to the callers. Without a shape,
// column and row are not set.
bool CCargoGrid::Anchor(const CPiece* piece, int x, int y, const PieceShape*& shape, int& column, int& row) const
{
    shape = piece ? piece->CurrentShape() : nullptr;
    if (!shape)
        return false;
    column = LeftColumnFor(shape, x);
    row = TopRowFor(shape, y);
    return column != kCellOutside && row != kCellOutside;
}

bool CCargoGrid::CanPlace(const CPiece* piece, int x, int y) const
{
    const PieceShape* shape = nullptr;
    int column = 0;
    int row = 0;
    if (!Anchor(piece, x, y, shape, column, row))
        return false;
    for (int i = 0; i < shape->m_nRows; ++i) {
        for (int j = 0; j < shape->m_nColumns; ++j) {
            // Empty cells of the shape may overlap filled or outside cells; only its solid ones
            // need a free cell.
            if (shape->Cell(j, i) != 0 && Get(column + j, row + i) != 0)
                return false;
        }
    }
    return true;
}

// Does not test whether the cells are free: it overwrites them, and Set drops those outside.
// Callers need CanPlace first to keep pieces from overlapping.
bool CCargoGrid::Place(CPiece* piece, int x, int y)
{
    const PieceShape* shape = nullptr;
    int column = 0;
    int row = 0;
    if (!Anchor(piece, x, y, shape, column, row))
        return false;
    for (int i = 0; i < shape->m_nRows; ++i) {
        for (int j = 0; j < shape->m_nColumns; ++j) {
            if (shape->Cell(j, i) != 0)
                Set(column + j, row + i, piece->m_nKind);
        }
    }
    // The centre is recorded only on success, so a refused piece keeps its old position.
    piece->m_nCentreX = x;
    piece->m_nCentreY = y;
    return true;
}

// Counts only cells inside the current rows and columns, so leftovers elsewhere in the matrix do
// not matter.
int CCargoGrid::CountEqual(int key) const
{
    int count = 0;
    for (int c = 0; c < m_nColumns; ++c)
        for (int r = 0; r < m_nRows; ++r)
            count += m_anCells[Index(c, r)] == key;
    return count;
}

int CCargoGrid::CountNotEqual(int key) const { return m_nColumns * m_nRows - CountEqual(key); }

// With key 0 this counts the full rows: of three rows with one free of zeros, the answer is 1. In
// a grid without columns each row counts.
int CCargoGrid::CountRowsWithout(int key) const
{
    int count = 0;
    for (int r = 0; r < m_nRows; ++r) {
        bool found = false;
        for (int c = 0; c < m_nColumns && !found; ++c)
            found = m_anCells[Index(c, r)] == key;
        count += !found;
    }
    return count;
}

// A free cell closed in on its four sides; diagonal neighbours are not looked at. A free corner
// cell qualifies once its two inner neighbours are filled.
bool CCargoGrid::IsHole(int column, int row) const
{
    // Outside cells answer kCellOutside, which counts as filled.
    return Get(column, row) == 0 && Get(column, row - 1) != 0 && Get(column, row + 1) != 0 &&
           Get(column - 1, row) != 0 && Get(column + 1, row) != 0;
}

// Writes the 16 header values and then the whole matrix, so the size does not depend on the
// layout. Load reads in the same order, and the two lists must change together.
std::uint8_t* CCargoGrid::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    for (std::int32_t value : {m_nCellWidth, m_nCellHeight, m_nRows, m_nColumns, m_nGapX, m_nGapY, m_nPitchX,
                               m_nPitchY, m_nOriginX, m_nOriginY, m_nAreaWidth, m_nAreaHeight, m_nBoundLeft,
                               m_nBoundTop, m_nBoundRight, m_nBoundBottom})
        pos = bytes::PutI32(pos, end, value);
    for (std::int32_t cell : m_anCells)
        pos = bytes::PutI32(pos, end, cell);
    return pos;
}

const std::uint8_t* CCargoGrid::Load(const std::uint8_t* pos, const std::uint8_t* end)
{
    // Everything is read into a local grid and copied over only after the checks, so a failed load
    // leaves this one unchanged.
    CCargoGrid grid;
    for (std::int32_t* field : {&grid.m_nCellWidth, &grid.m_nCellHeight, &grid.m_nRows, &grid.m_nColumns,
                                &grid.m_nGapX, &grid.m_nGapY, &grid.m_nPitchX, &grid.m_nPitchY, &grid.m_nOriginX,
                                &grid.m_nOriginY, &grid.m_nAreaWidth, &grid.m_nAreaHeight, &grid.m_nBoundLeft,
                                &grid.m_nBoundTop, &grid.m_nBoundRight, &grid.m_nBoundBottom})
        pos = bytes::GetI32(pos, end, *field);
    for (std::int32_t& cell : grid.m_anCells)
        pos = bytes::GetI32(pos, end, cell);
    if (!pos)
        return nullptr;
    // The cells are examined only if the geometry holds; each must be 0 or a value up to
    // kPieceKindCount, including those outside the current sides.
    bool sound = grid.HasSoundGeometry();
    for (std::size_t i = 0; sound && i < grid.m_anCells.size(); ++i)
        sound = InRange(grid.m_anCells[i], 0, kPieceKindCount);
    if (!sound) {
        Trace("WARNING - Saved cargo grid refused (%d x %d cells)\n", static_cast<int>(grid.m_nColumns),
              static_cast<int>(grid.m_nRows));
        return nullptr;
    }
    *this = grid;
    return pos;
}
