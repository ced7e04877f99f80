// The game rules' save records: a cargo grid, a piece and a level's parameters are loaded from
// the input (the first byte picks which; the piece also goes into a loaded grid), then used.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "game/CargoGrid.h"
#include "game/LevelParams.h"
#include "game/Piece.h"

namespace {

// Loads one kind of save record from the input and, where loading succeeds, calls the queries,
// placement and saving that a game would use on it. A grid record may be followed by a piece
// record, which is then tried in that loaded grid; a piece on its own is tried in a fixed empty
// grid. The grid is exercised even when its own loading fails.
void UseGrid(CCargoGrid& grid)
{
    for (int column = -1; column <= grid.Columns(); ++column)
        for (int row = -1; row <= grid.Rows(); ++row) {
            grid.Get(column, row);
            grid.CellOrSolid(column, row);
            grid.IsHole(column, row);
        }
    grid.CellAt(grid.OriginX() + grid.AreaWidth() / 2, grid.OriginY() + grid.AreaHeight() / 2);
    grid.CountEqual(0);
    grid.CountNotEqual(0);
    grid.CountRowsWithout(0);
    std::vector<std::uint8_t> out(CCargoGrid::kSaveSize);
    grid.Save(out.data(), out.data() + out.size());
}

// Runs the piece through its shape lookups, then tries to place it at three positions and saves
// it. Place is called only after CanPlace agrees for the same point, and a piece without a current
// shape skips the shape queries.
void UsePiece(CPiece& piece, CCargoGrid& grid)
{
    GetPieceSizeClass(&piece);
    if (const PieceShape* shape = piece.CurrentShape()) {
        shape->CountFilled();
        for (int row = 0; row < shape->m_nRows; ++row)
            for (int column = 0; column < shape->m_nColumns; ++column)
                shape->Cell(column, row);
        grid.LeftColumnFor(shape, grid.OriginX());
        grid.TopRowFor(shape, grid.OriginY());
    }
    // The last position lies far left of the grid.
    for (int x : {grid.OriginX(), grid.OriginX() + grid.AreaWidth() / 2, -1000})
        if (grid.CanPlace(&piece, x, grid.OriginY() + grid.AreaHeight() / 2))
            grid.Place(&piece, x, grid.OriginY() + grid.AreaHeight() / 2);
    std::vector<std::uint8_t> out(CPiece::kSaveSize);
    piece.Save(out.data(), out.data() + out.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t which = fuzz::TakeByte(data, size) % 3;
    const std::uint8_t* end = data + size;
    if (which == 0) {
        CCargoGrid grid;
        // Load returns where the record ends, or null on failure; the piece is read from there.
        const std::uint8_t* rest = grid.Load(data, end);
        UseGrid(grid);
        CPiece piece;
        if (rest && piece.Load(rest, end))
            UsePiece(piece, grid);
    } else if (which == 1) {
        CPiece piece;
        if (piece.Load(data, end)) {
            // Cells of 20 with gaps of 2 repeat every 22 pixels, so 8 columns and 6 rows end at
            // 186 and 142.
            const CargoGridLayout layout{20, 20, 6, 8, 2, 2, RECT{10, 10, 10 + 8 * 22, 10 + 6 * 22}};
            CCargoGrid grid;
            grid.Init(&layout, 0);
            UsePiece(piece, grid);
        }
    } else {
        CLevelParams params;
        if (params.Load(data, end)) {
            params.GetBonusTimeMs();
            params.IsNextLevelBonus();
            CLevelParams::TrainsForLayout(params.m_nLayoutType);
            std::vector<std::uint8_t> out(CLevelParams::kSaveSize);
            params.Save(out.data(), out.data() + out.size());
        }
    }
    return 0;
}
