/*
 * Checks the cell matrix that holds a car's cargo, and the blocker patterns laid into it before
 * play. Helpers build a grid from a car's size, turn a cell position into the centre point that
 * CanPlace and Place expect, and stamp a half pattern with its mirror image. The tests then read
 * cells back by index, by pixel and by count. Refused input is a recurring theme: a failed Init or
 * Load has to leave the previous geometry in force. CanPlace comes before Place, because Place
 * does not look at what the cells already hold.
 */
#include <gtest/gtest.h>

#include "game/BlockerLayouts.h"
#include "game/CargoGrid.h"
#include "game/Piece.h"
#include "platform/random.h"

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 24;
// What Get and CellAt return for a position off the grid; LeftColumnFor returns it too when the
// grid has no layout.
constexpr int kOut = CCargoGrid::kCellOutside;

struct CarKind {
    int kind, columns, rows, layouts;
};
// Each row gives the kind, the grid size and the number of patterns for it. The column counts are
// all even, so a half pattern and its mirror image meet in the middle without sharing a column.
constexpr CarKind kCarKinds[] = {{1, 6, 12, 34}, {2, 10, 12, 15}, {3, 12, 6, 17}, {4, 12, 10, 12}};

// The grid of a car: 24-pixel cells without gaps over (0, 0, columns * 24, rows * 24).
CargoGridLayout CarLayout(int columns, int rows)
{
    // Rows come before columns in this struct, the reverse of the parameter order here. The
    // rectangle's right and bottom edges count as part of the area, so 10 columns make it 241
    // pixels wide, not 240.
    return {kCell, kCell, rows, columns, 0, 0, RECT{0, 0, columns * kCell, rows * kCell}};
}

CCargoGrid CarGrid(int columns, int rows)
{
    CCargoGrid grid;
    const CargoGridLayout layout = CarLayout(columns, rows);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns a grid.
    EXPECT_TRUE(grid.Init(&layout, 0));
    return grid;
}

std::unique_ptr<CPiece> Piece(int kind, int rotation = 0)
{
    auto piece = CPiece::Create(kind);
    // Written straight to the field with no range check, which lets tests build pieces with
    // rotations such as 4 or 7 that have no shape.
    piece->m_nRotation = rotation;
    return piece;
}

// Centre point of a piece whose top-left cell is (column, row), as a car snaps it.
POINT CentreFor(const CPiece& piece, int column, int row)
{
    // The piece must have a shape in its rotation, as the pointer is dereferenced unchecked. The
    // product is formed before halving to keep half cells: a piece 3 columns wide at column 1 gets
    // x = 24 + 72 / 2 = 60.
    const PieceShape& shape = *piece.CurrentShape();
    return {column * kCell + kCell * shape.m_nColumns / 2, row * kCell + kCell * shape.m_nRows / 2};
}

bool PlaceAt(CCargoGrid& grid, int kind, int rotation, int column, int row)
{
    auto piece = Piece(kind, rotation);
    const POINT centre = CentreFor(*piece, column, row);
    // The fit test runs first and stops the placement if it fails. The piece is destroyed on
    // return, which is fine for the grid because its cells hold kind numbers.
    return grid.CanPlace(piece.get(), centre.x, centre.y) && grid.Place(piece.get(), centre.x, centre.y);
}

// What a car does with a layout: each flagged left-half cell and its mirror get a blocker.
void ApplyLayout(CCargoGrid& grid, const BlockerLayout& layout)
{
    for (int row = 0; row < layout.nRows; ++row) {
        for (int column = 0; column < layout.nHalfColumns; ++column) {
            // In a grid of 12 columns, column 2 is mirrored to 12 - 1 - 2 = 9. Both cells have to
            // be empty beforehand, so a pattern applied over cargo or over another pattern fails
            // the test.
            if (layout.IsBlocker(row, column)) {
                EXPECT_EQ(grid.Get(column, row), 0);
                EXPECT_EQ(grid.Get(grid.Columns() - 1 - column, row), 0);
                grid.Set(column, row, PIECE_BLOCKER);
                grid.Set(grid.Columns() - 1 - column, row, PIECE_BLOCKER);
            }
        }
    }
}

std::vector<std::uint8_t> Saved(const CCargoGrid& grid)
{
    std::vector<std::uint8_t> buffer(CCargoGrid::kSaveSize);
    EXPECT_EQ(grid.Save(buffer.data(), buffer.data() + buffer.size()), buffer.data() + buffer.size());
    return buffer;
}

// Writes the value low byte first, as the record stores it: 33 becomes 33, 0, 0, 0 and -1 becomes
// four bytes of 255. The offset must leave room for four bytes.
void PutI32At(std::vector<std::uint8_t>& buffer, std::size_t offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        buffer[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

}  // namespace

TEST(CargoGrid, InitComputesTheGeometry)
{
    CCargoGrid grid;
    EXPECT_FALSE(grid.Init(nullptr, 0));
    // Cell size plus gap gives the pitch: 24 + 2 = 26 across and 20 + 1 = 21 down. The area takes
    // in both edges, so its width is 113 - 10 + 1 = 104 and its height 67 - 5 + 1 = 63.
    const CargoGridLayout layout{24, 20, 3, 4, 2, 1, RECT{10, 5, 113, 67}};
    ASSERT_TRUE(grid.Init(&layout, 0));
    EXPECT_EQ(grid.PitchX(), 26);
    EXPECT_EQ(grid.PitchY(), 21);
    EXPECT_EQ(grid.OriginX(), 10);
    EXPECT_EQ(grid.OriginY(), 5);
    EXPECT_EQ(grid.AreaWidth(), 104);
    EXPECT_EQ(grid.AreaHeight(), 63);
    EXPECT_EQ(grid.CellAt(10, 5), 0);
    EXPECT_EQ(grid.CellAt(9, 5), kOut);
    EXPECT_EQ(grid.CountEqual(0), 12);

    // The second argument is the value each cell in use starts with, and a second Init replaces
    // the first: all 3 * 4 cells now read 7.
    ASSERT_TRUE(grid.Init(&layout, 7));
    EXPECT_EQ(grid.CountEqual(7), 12);
}

TEST(CargoGrid, LayoutsThatWouldLeaveTheMatrixAreRefused)
{
    // The gap of -24 cancels the cell width and gives a pitch of 0 as well. In the last entry the
    // right edge lies left of the left one.
    const CargoGridLayout bad[] = {
        {24, 24, 33, 6, 0, 0, RECT{0, 0, 144, 792}},  // more than 32 rows
        {24, 24, 6, 33, 0, 0, RECT{0, 0, 792, 144}},  // more than 32 columns
        {24, 24, -1, 6, 0, 0, RECT{0, 0, 144, 144}},
        {0, 24, 6, 6, 0, 0, RECT{0, 0, 144, 144}},    // a pitch of 0 divides by zero
        {24, 24, 6, 6, -24, 0, RECT{0, 0, 144, 144}},
        {24, 24, 6, 6, 0, 0, RECT{0, 0, -5, 144}},
    };
    for (const CargoGridLayout& layout : bad) {
        // Starts from a valid grid each time, so the size read after the refusal shows that the
        // bad layout changed nothing.
        CCargoGrid grid = CarGrid(6, 12);
        EXPECT_FALSE(grid.Init(&layout, 0));
        EXPECT_EQ(grid.Columns(), 6);
        EXPECT_EQ(grid.Rows(), 12);
    }
}

TEST(CargoGrid, CellsOutsideTheGrid)
{
    CCargoGrid grid = CarGrid(12, 6);
    EXPECT_EQ(grid.Get(0, 0), 0);
    EXPECT_EQ(grid.Get(11, 5), 0);
    // (31, 31) lies inside the 32 x 32 matrix but outside the 12 x 6 cells in use, and is refused
    // all the same. CellOrSolid reports such positions as filled, which makes the edges act as
    // walls.
    for (auto [c, r] : {std::pair{-1, 0}, {12, 0}, {0, -1}, {0, 6}, {31, 31}, {kOut, 0}}) {
        EXPECT_EQ(grid.Get(c, r), kOut) << c << "," << r;
        EXPECT_EQ(grid.CellOrSolid(c, r), 1) << c << "," << r;
        EXPECT_FALSE(grid.Set(c, r, 3)) << c << "," << r;
        EXPECT_FALSE(grid.IsHole(c, r)) << c << "," << r;
    }
    // The right and bottom edges of the car area lie within the bounds but past the last cell.
    EXPECT_EQ(grid.CellAt(287, 143), 0);
    EXPECT_EQ(grid.CellAt(288, 0), kOut);
    EXPECT_EQ(grid.CellAt(0, 144), kOut);
    // In C++ -1 / 24 is 0, so a check on the resulting column alone would put this point in column
    // 0.
    EXPECT_EQ(grid.CellAt(-1, 0), kOut);
    EXPECT_EQ(grid.CountEqual(0), 72);  // the rest of the 32 x 32 matrix is not in use
}

TEST(CargoGrid, AGridWithoutALayoutHasNoCellUnderAnyPoint)
{
    // One grid never had an Init and the other lost its header afterwards; both have to answer
    // like a grid without cells.
    CCargoGrid never;
    CCargoGrid cleared = CarGrid(12, 6);
    cleared.ClearHeader();
    const auto piece = CPiece::Create(PIECE_SQUARE);
    for (CCargoGrid* grid : {&never, &cleared}) {
        EXPECT_EQ(grid->CellAt(0, 0), kOut);
        EXPECT_EQ(grid->LeftColumnFor(piece->CurrentShape(), 0), kOut);
        EXPECT_FALSE(grid->CanPlace(piece.get(), 0, 0));
        EXPECT_FALSE(grid->Place(piece.get(), 0, 0));
    }
}

TEST(CargoGrid, FitIsCentredOnThePointAndStopsAtTheEdges)
{
    const CCargoGrid grid = CarGrid(12, 6);
    struct FitCase {
        int kind, rotation, x, y;
        bool fits;
        int column, row;  // top-left cell when it fits
    };
    // The corner is the centre minus half the piece's pixel size, and its cell is that corner
    // divided by 24. The four-cell piece at x = 263 starts at 215, column 8, and ends in column
    // 11; at 264 it starts at 216, column 9, and would need column 12.
    const FitCase cases[] = {
        {PIECE_SQUARE, 0, 30, 30, true, 0, 0},     // corner at (6, 6)
        {PIECE_SQUARE, 0, 23, 30, false, 0, 0},    // corner left of the area
        {PIECE_SQUARE, 0, 24, 24, true, 0, 0},
        {PIECE_SQUARE, 0, 264, 120, true, 10, 4},  // bottom-right corner cells
        {PIECE_SQUARE, 0, 288, 120, false, 0, 0},  // one column past the last
        {PIECE_SQUARE, 0, 264, 144, false, 0, 0},
        {PIECE_SINGLE, 0, 299, 20, true, 11, 0},   // corner x 287: the last column
        {PIECE_SINGLE, 0, 300, 20, false, 0, 0},
        {PIECE_SINGLE, 0, 20, 11, false, 0, 0},    // corner above the area   // corner on the right edge itself
        {PIECE_LONG, 0, 263, 12, true, 8, 0},
        {PIECE_LONG, 0, 264, 12, false, 0, 0},
        {PIECE_LONG, 1, 12, 96, true, 0, 2},       // upright: 4 rows from row 2
        {PIECE_LONG, 1, 12, 120, false, 0, 0},     // upright would reach row 6
        {PIECE_CROSS, 1, 48, 36, true, 0, 0},      // 4 x 3 after a quarter turn
        {PIECE_SQUARE, 0, INT_MIN, 30, false, 0, 0},  // far outside: a miss, never an overflow
        {PIECE_SQUARE, 0, 30, INT_MIN, false, 0, 0},
        {PIECE_SQUARE, 0, INT_MAX, INT_MAX, false, 0, 0},
    };
    for (const FitCase& f : cases) {
        const auto piece = Piece(f.kind, f.rotation);
        SCOPED_TRACE(testing::Message() << "kind " << f.kind << " rotation " << f.rotation << " at " << f.x << "," << f.y);
        EXPECT_EQ(grid.CanPlace(piece.get(), f.x, f.y), f.fits);
        // Column and row are only fillers in the cases that miss, so they are compared for fits
        // alone.
        if (f.fits) {
            EXPECT_EQ(grid.LeftColumnFor(piece->CurrentShape(), f.x), f.column);
            EXPECT_EQ(grid.TopRowFor(piece->CurrentShape(), f.y), f.row);
        }
    }
    EXPECT_FALSE(grid.CanPlace(nullptr, 30, 30));
    // A null shape yields column 0, not kOut, so the result cannot serve as a check for a missing
    // shape.
    EXPECT_EQ(grid.LeftColumnFor(nullptr, 30), 0);
    auto turned = Piece(PIECE_SQUARE, 4);
    EXPECT_FALSE(grid.CanPlace(turned.get(), 30, 30));
}

TEST(CargoGrid, PlacementFillsItsCellsAndBlocksOverlaps)
{
    CCargoGrid grid = CarGrid(6, 12);
    auto corner = Piece(PIECE_CORNER, 1);  // ## / #.
    ASSERT_TRUE(grid.CanPlace(corner.get(), 24, 24));
    ASSERT_TRUE(grid.Place(corner.get(), 24, 24));
    // Place also records the centre in the piece, so the piece and the grid agree on where it
    // lies.
    EXPECT_EQ(corner->m_nCentreX, 24);
    EXPECT_EQ(corner->m_nCentreY, 24);
    EXPECT_EQ(grid.Get(0, 0), PIECE_CORNER);
    EXPECT_EQ(grid.Get(1, 0), PIECE_CORNER);
    EXPECT_EQ(grid.Get(0, 1), PIECE_CORNER);
    EXPECT_EQ(grid.Get(1, 1), 0);
    EXPECT_EQ(grid.CountNotEqual(0), 3);

    // A single fits the one cell the corner left free, a square over it does not.
    auto single = Piece(PIECE_SINGLE);
    // Centre 36 puts the single's corner at 24, cell (1, 1). The square's corner falls at 12, cell
    // (0, 0), which is taken; moved to 48 it covers columns and rows 1 and 2, all free.
    EXPECT_TRUE(grid.CanPlace(single.get(), 36, 36));
    EXPECT_FALSE(grid.CanPlace(Piece(PIECE_SQUARE).get(), 36, 36));
    EXPECT_TRUE(grid.CanPlace(Piece(PIECE_SQUARE).get(), 48, 48));
    EXPECT_FALSE(grid.CanPlace(Piece(PIECE_LONG).get(), 48, 36));

    // Placement trusts its caller and overwrites.
    auto square = Piece(PIECE_SQUARE);
    ASSERT_TRUE(grid.Place(square.get(), 24, 24));
    EXPECT_EQ(grid.Get(0, 0), PIECE_SQUARE);
    EXPECT_EQ(grid.CountEqual(PIECE_CORNER), 0);

    auto bad = Piece(PIECE_SQUARE, 7);
    EXPECT_FALSE(grid.Place(bad.get(), 100, 100));
    EXPECT_FALSE(grid.Place(Piece(PIECE_SQUARE).get(), 10, 100));
    // Still the four cells of the first square: the rotation without a shape and the point too far
    // left (10 - 24 = -14) were both refused without writing a cell.
    EXPECT_EQ(grid.CountEqual(PIECE_SQUARE), 4);
}

TEST(CargoGrid, BlockersRefuseOverlappingShapes)
{
    CCargoGrid grid = CarGrid(12, 6);
    // The half pattern flags columns 2, 3 and 5, and mirroring adds 9, 8 and 6, so two rows hold
    // 12 blockers. Successful placements below stay in the grid, so each later case also has to
    // avoid the earlier pieces.
    ApplyLayout(grid, *GetBlockerLayout(3, 2));  // rows 1 and 4: columns 2, 3, 5, 6, 8, 9
    EXPECT_EQ(grid.CountEqual(PIECE_BLOCKER), 12);
    EXPECT_FALSE(PlaceAt(grid, PIECE_SINGLE, 0, 5, 1));
    EXPECT_TRUE(PlaceAt(grid, PIECE_SINGLE, 0, 4, 1));
    EXPECT_FALSE(PlaceAt(grid, PIECE_TRIPLE, 0, 0, 1));  // would cover column 2
    EXPECT_TRUE(PlaceAt(grid, PIECE_DOUBLE, 0, 0, 1));
    EXPECT_FALSE(PlaceAt(grid, PIECE_LONG, 1, 3, 0));    // upright through the blocker at (3, 1)
    EXPECT_TRUE(PlaceAt(grid, PIECE_LONG, 1, 4, 2));     // rows 2..5 of column 4: row 4 column 4 is free
}

TEST(CargoGrid, FullRowsEmptyCellsAndHoles)
{
    CCargoGrid grid = CarGrid(6, 12);
    // A row without any 0 is a full row, which is how completed rows are counted.
    EXPECT_EQ(grid.CountRowsWithout(0), 0);
    EXPECT_EQ(grid.CountEqual(0), 72);

    // Rows 8..11 full but for column 0, then one upright LONG completes all four at once.
    for (int row = 8; row < 12; ++row) {
        ASSERT_TRUE(PlaceAt(grid, PIECE_TRIPLE, 0, 1, row));
        ASSERT_TRUE(PlaceAt(grid, PIECE_DOUBLE, 0, 4, row));
    }
    EXPECT_EQ(grid.CountRowsWithout(0), 0);
    ASSERT_TRUE(PlaceAt(grid, PIECE_LONG, 1, 0, 8));
    EXPECT_EQ(grid.CountRowsWithout(0), 4);
    // The count covers rows lacking the given value whether or not they are full: 12 rows minus
    // the 4 that hold a double leave 8.
    EXPECT_EQ(grid.CountRowsWithout(PIECE_DOUBLE), 8);
    EXPECT_EQ(grid.CountEqual(0), 48);
    EXPECT_EQ(grid.CountNotEqual(0), 24);

    // Holes: empty cells closed in on four sides, the grid's edges counting as closed.
    EXPECT_FALSE(grid.IsHole(0, 0));
    ASSERT_TRUE(grid.Set(1, 0, PIECE_SINGLE));
    EXPECT_FALSE(grid.IsHole(0, 0));  // (0, 1) still open
    ASSERT_TRUE(grid.Set(0, 1, PIECE_SINGLE));
    EXPECT_TRUE(grid.IsHole(0, 0));
    EXPECT_FALSE(grid.IsHole(1, 0));  // filled cells are no holes
    // These are the four direct neighbours of (3, 5). Cell (3, 3) touches only the one at (3, 4)
    // and stays open on its other sides.
    for (auto [c, r] : {std::pair{3, 6}, {2, 5}, {4, 5}, {3, 4}})
        ASSERT_TRUE(grid.Set(c, r, PIECE_BLOCKER));
    EXPECT_TRUE(grid.IsHole(3, 5));
    EXPECT_FALSE(grid.IsHole(3, 3));

    grid.Fill(PIECE_SINGLE);
    EXPECT_EQ(grid.CountRowsWithout(0), 12);
    EXPECT_EQ(grid.CountEqual(0), 0);
}

TEST(CargoGrid, SaveAndLoadRoundTrip)
{
    CCargoGrid grid = CarGrid(10, 12);
    ASSERT_TRUE(PlaceAt(grid, PIECE_ZIGZAG, 1, 3, 4));
    grid.Set(9, 11, PIECE_BLOCKER);
    const std::vector<std::uint8_t> buffer = Saved(grid);
    // 64 bytes of header plus 32 * 32 cells of 4 bytes each. The whole matrix is stored, whatever
    // the size of the grid.
    EXPECT_EQ(buffer.size(), 4160u);
    EXPECT_EQ(buffer[8], 12);   // rows
    EXPECT_EQ(buffer[12], 10);  // columns
    EXPECT_EQ(buffer[40], 241 & 0xff);  // area width 241, low byte
    // Cells follow the header column by column: column 9, row 11.
    EXPECT_EQ(buffer[64 + (9 * 32 + 11) * 4], PIECE_BLOCKER);

    // Never initialised, because the record brings its own geometry. Saving it again has to give
    // the same bytes.
    CCargoGrid loaded;
    ASSERT_EQ(loaded.Load(buffer.data(), buffer.data() + buffer.size()), buffer.data() + buffer.size());
    EXPECT_EQ(Saved(loaded), buffer);
    EXPECT_EQ(loaded.CellAt(9 * 24 + 5, 11 * 24 + 5), PIECE_BLOCKER);
    EXPECT_EQ(loaded.CountEqual(PIECE_ZIGZAG), 4);

    EXPECT_EQ(grid.Save(const_cast<std::uint8_t*>(buffer.data()), buffer.data() + buffer.size() - 1), nullptr);
    EXPECT_EQ(loaded.Load(buffer.data(), buffer.data() + buffer.size() - 1), nullptr);
    EXPECT_EQ(loaded.Load(nullptr, buffer.data() + buffer.size()), nullptr);
}

TEST(CargoGrid, DamagedRecordsAreRefused)
{
    const CCargoGrid grid = CarGrid(12, 10);
    struct Damage {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    };
    // Each entry breaks one field of an otherwise valid record. Derived values are checked against
    // their sources: a pitch of 30 does not match 24 + 0, and an area width of 100 does not match
    // 12 * 24 + 1 = 289. The last entry is cell (31, 31), which a 12 x 10 grid does not use but
    // which is validated too.
    const Damage damages[] = {
        {"33 rows", 8, 33},
        {"negative columns", 12, -1},
        {"no cell width", 0, 0},
        {"pitch x of 0", 24, 0},
        {"pitch not cell plus gap", 28, 30},
        {"origin apart from the bounds", 32, 5},
        {"area width apart from the bounds", 40, 100},
        {"bounds reversed", 56, -10},
        {"cell holding no kind", 64 + 4 * 5, 23},
        {"negative cell outside the rows in use", 64 + 4 * 1023, -1},
    };
    for (const Damage& d : damages) {
        // A fresh record for each case, so damage does not add up.
        std::vector<std::uint8_t> buffer = Saved(grid);
        PutI32At(buffer, d.offset, d.value);
        CCargoGrid target = CarGrid(6, 12);
        EXPECT_EQ(target.Load(buffer.data(), buffer.data() + buffer.size()), nullptr) << d.what;
        EXPECT_EQ(target.Columns(), 6) << d.what;
    }
}

TEST(BlockerLayouts, TablesHoldSymmetricLightPatterns)
{
    for (const CarKind& car : kCarKinds) {
        SCOPED_TRACE(car.kind);
        const BlockerLayoutTable* table = GetBlockerLayoutTable(car.kind);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->nCount, car.layouts);
        EXPECT_EQ(table->nRows, car.rows);
        EXPECT_EQ(table->nHalfColumns, car.columns / 2);
        std::set<std::string> patterns;
        for (int i = 0; i < table->nCount; ++i) {
            SCOPED_TRACE(i);
            const std::string pattern = table->ppszPatterns[i];
            // Each row is half a car wide plus a slash, except that the last row has no slash: 12
            // * (3 + 1) - 1 = 47 characters for kind 1.
            ASSERT_EQ(pattern.size(), static_cast<std::size_t>(car.rows * (car.columns / 2 + 1) - 1));
            EXPECT_EQ(pattern.find_first_not_of("#./"), std::string::npos);
            patterns.insert(pattern);

            const BlockerLayout layout = *GetBlockerLayout(car.kind, i);
            const int flags = layout.CountFlags();
            EXPECT_GE(flags, 2);
            EXPECT_LE(flags, 16);
            // Compares each row with its counterpart from the bottom. Left and right need no such
            // check, since the right half comes from mirroring.
            for (int row = 0; row < car.rows; ++row)
                for (int column = 0; column < car.columns / 2; ++column)
                    EXPECT_EQ(layout.IsBlocker(row, column), layout.IsBlocker(car.rows - 1 - row, column));

            CCargoGrid grid = CarGrid(car.columns, car.rows);
            ApplyLayout(grid, layout);
            EXPECT_EQ(grid.CountEqual(PIECE_BLOCKER), 2 * flags);
        }
        // Equal patterns would merge in the set and leave it smaller than the table.
        EXPECT_EQ(patterns.size(), static_cast<std::size_t>(car.layouts)) << "patterns repeat";
        EXPECT_FALSE(GetBlockerLayout(car.kind, car.layouts));
        EXPECT_FALSE(GetBlockerLayout(car.kind, -1));
    }
    for (int kind : {0, 5, -1}) {
        EXPECT_EQ(GetBlockerLayoutTable(kind), nullptr);
        EXPECT_FALSE(GetBlockerLayout(kind, 0));
        EXPECT_FALSE(DrawBlockerLayout(kind));
    }
}

TEST(BlockerLayouts, TheTwoFixedLayouts)
{
    // Rows 4 and 7 are mirror rows, as 4 + 7 = 11. With column 2 mirrored to column 3, the layout
    // puts two pairs of blockers in the middle of the car.
    const BlockerLayout first = *GetBlockerLayout(1, 0);
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(first.IsBlocker(row, column), column == 2 && (row == 4 || row == 7)) << row << "," << column;

    const BlockerLayout third = *GetBlockerLayout(3, 2);
    const bool rowFlags[6] = {false, false, true, true, false, true};
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(third.IsBlocker(row, column), (row == 1 || row == 4) && rowFlags[column]) << row << "," << column;
}

TEST(BlockerLayouts, DecksDealEveryLayoutOnceARound)
{
    SRand(99);
    // One deck serves all four kinds, so dealing one kind must not use up the layouts of another.
    CBlockerLayoutDeck deck;
    for (const CarKind& car : kCarKinds) {
        // The second round begins when the first has dealt every layout, so it also covers the
        // refill. Counting distinct texts works because no table repeats a pattern.
        for (int round = 0; round < 2; ++round) {
            std::set<std::string> dealt;
            for (int i = 0; i < car.layouts; ++i) {
                const auto layout = deck.Draw(car.kind);
                ASSERT_TRUE(layout);
                dealt.insert(layout->pszPattern);
            }
            EXPECT_EQ(dealt.size(), static_cast<std::size_t>(car.layouts)) << "kind " << car.kind << " round " << round;
        }
    }
    EXPECT_FALSE(deck.Draw(5));
}
