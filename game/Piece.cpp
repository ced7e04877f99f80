/*
 * Turns a table of piece shapes into pieces that carry all four of their rotations ready-made.
 * CPiece::Create looks up the kind, unpacks its cell text and has BuildRotations fill the four
 * shapes; after that, turning a piece is just a change of the rotation index. Save writes the
 * piece and its shapes as 32-bit words, and Load reads them in the same order into a temporary
 * piece, checks it and only then replaces the current one.
 */
#include "game/Piece.h"

#include "platform/bytes.h"
#include "platform/trace.h"

namespace {

// Entries must stay in kind order, because FindPieceKind indexes with kind - 1. GetSizeClass also
// relies on the numbering, as it splits kinds by range. Each cell text must hold exactly width
// times height cells, with the slashes not counted.
constexpr PieceKindInfo kPieceKinds[kPieceKindCount] = {
    {PIECE_BLOCKER, "BLOCKER", 0, 1, 1, "#"},
    {PIECE_SINGLE, "SINGLE", 25, 1, 1, "#"},
    {PIECE_SQUARE, "SQUARE", 100, 2, 2, "##/##"},
    {PIECE_TRIPLE, "TRIPLE", 75, 3, 1, "###"},
    {PIECE_LONG, "LONG", 125, 4, 1, "####"},
    {PIECE_DOUBLE, "DOUBLE", 50, 2, 1, "##"},
    {PIECE_CORNER, "CORNER", 75, 2, 2, "#./##"},
    {PIECE_MIDDLE, "MIDDLE", 200, 3, 2, ".#./###"},
    {PIECE_LSHAPE, "LSHAPE", 250, 2, 3, "#./#./##"},
    {PIECE_LSHAPER, "LSHAPER", 250, 2, 3, ".#/.#/##"},
    {PIECE_ZIGZAG, "ZIGZAG", 275, 3, 2, "##./.##"},
    {PIECE_ZAGZIG, "ZAGZIG", 275, 3, 2, ".##/##."},
    {PIECE_PLUS, "PLUS", 725, 3, 3, ".#./###/.#."},
    {PIECE_SSHAPE, "SSHAPE", 775, 3, 3, "#../###/..#"},
    {PIECE_CSHAPE, "CSHAPE", 750, 2, 3, "##/#./##"},
    {PIECE_ZSHAPE, "ZSHAPE", 775, 3, 3, "..#/###/#.."},
    {PIECE_BOXTABL, "BOXTABL", 350, 2, 3, "#./##/##"},
    {PIECE_BOXTABR, "BOXTABR", 350, 2, 3, ".#/##/##"},
    {PIECE_CROSS, "CROSS", 400, 3, 4, ".#./###/.#./.#."},
    {PIECE_LARGECORNER, "LARGECORNER", 450, 3, 3, "###/.##/..#"},
    {PIECE_LARGEL, "LARGEL", 425, 3, 3, "#../#../###"},
    {PIECE_TSHAPE, "TSHAPE", 425, 3, 3, "###/.#./.#."},
};

// Row-major 0/1 cells of a table entry.
std::array<std::int32_t, PieceShape::kCells> CellsOf(const PieceKindInfo& info)
{
    // Slashes are skipped, so the cells close up into one run: "#./##" becomes 1, 0, 1, 1. The
    // rest of the 64 cells stay 0.
    std::array<std::int32_t, PieceShape::kCells> cells{};
    int i = 0;
    for (const char* c = info.pszCells; *c; ++c) {
        if (*c != '/')
            cells[i++] = (*c == '#') ? 1 : 0;
    }
    return cells;
}

bool IsSide(int n) { return n >= 0 && n <= PieceShape::kMaxSide; }

}  // namespace

const PieceKindInfo* FindPieceKind(int kind)
{
    if (kind < 1 || kind > kPieceKindCount)
        return nullptr;
    return &kPieceKinds[kind - 1];
}

std::string GetPieceImageSetName(int kind, int variant)
{
    // In the order of PieceImageVariant, whose value is the index.
    static constexpr const char* kSuffixes[] = {"", "_SEL", "_ALPHA", "_SPLASH", "_PACK"};
    const PieceKindInfo* info = FindPieceKind(kind);
    if (!info || variant < PIECEIMG_PLAIN || variant > PIECEIMG_PACK)
        return {};
    return std::string("GAME_PIECES_") + info->pszName + kSuffixes[variant];
}

int GetSizeClass(int kind)
{
    if (kind >= 1 && kind <= 7)
        return 1;
    if (kind >= 8 && kind <= 12)
        return 2;
    if (kind >= 13 && kind <= kPieceKindCount)
        return 3;
    return 0;
}

int GetPieceSizeClass(const CPiece* piece) { return piece ? GetSizeClass(piece->m_nKind) : 0; }

bool PieceShape::Set(int kind, int rotation, int columns, int rows, std::span<const std::int32_t> cells)
{
    // The side limit of 7 also bounds the array: at most 7 * 7 = 49 of the 64 cells are used.
    // Refused input leaves the shape as it was.
    if (rotation < 0 || rotation > 3 || !IsSide(columns) || !IsSide(rows) ||
        cells.size() < static_cast<std::size_t>(columns * rows))
        return false;
    // Clears what an earlier, larger shape may have left. Load refuses a record with cells set
    // beyond columns * rows, and the comparison operator looks at all 64 cells.
    m_anCells.fill(0);
    m_nKind = kind;
    m_nRotation = rotation;
    m_nColumns = columns;
    m_nRows = rows;
    for (int i = 0; i < columns * rows; ++i)
        m_anCells[i] = cells[i];
    return true;
}

int PieceShape::CountFilled() const
{
    int filled = 0;
    for (int i = 0; i < m_nColumns * m_nRows; ++i)
        filled += m_anCells[i] != 0;
    return filled;
}

std::unique_ptr<CPiece> CPiece::Create(int kind)
{
    const PieceKindInfo* info = FindPieceKind(kind);
    if (!info)
        return nullptr;
    auto piece = std::make_unique<CPiece>();
    if (!piece->BuildRotations(info->nKind, info->nPoints, info->nWidth, info->nHeight, CellsOf(*info)))
        return nullptr;
    return piece;
}

bool CPiece::BuildRotations(int kind, int points, int width, int height, std::span<const std::int32_t> cells)
{
    // Refused input leaves the piece untouched. Once accepted, the whole piece is reset, including
    // its current rotation and its place in a car.
    if (kind < 1 || kind > kPieceKindCount || !IsSide(width) || !IsSide(height) ||
        cells.size() < static_cast<std::size_t>(width * height))
        return false;
    *this = CPiece{};
    m_nPoints = points;
    m_nKind = kind;

    std::array<std::int32_t, PieceShape::kCells> turned[3]{};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::int32_t cell = cells[y * width + x];
            // A cell's old row, counted from the bottom, becomes its new column, and its old
            // column becomes its new row. LSHAPE, 2 wide and 3 high as "#./#./##", has its
            // top-left cell at x 0, y 0 go to index 0 * 3 + 2 = 2; the full result is 3 wide and 2
            // high, "###/#..".
            turned[0][x * height + (height - 1 - y)] = cell;            // quarter turn: width h
            turned[1][(height - 1 - y) * width + (width - 1 - x)] = cell;  // half turn: width w
            turned[2][(width - 1 - x) * height + y] = cell;             // three quarters: width h
        }
    }
    // Shapes 1 and 3 swap width and height, to match the row lengths used in the indices above.
    m_bValid = m_aShapes[0].Set(kind, 0, width, height, cells) &&
               m_aShapes[1].Set(kind, 1, height, width, turned[0]) &&
               m_aShapes[2].Set(kind, 2, width, height, turned[1]) &&
               m_aShapes[3].Set(kind, 3, height, width, turned[2]);
    return m_bValid;
}

const PieceShape* CPiece::CurrentShape() const
{
    if (m_nRotation < 0 || m_nRotation > 3)
        return nullptr;
    return &m_aShapes[m_nRotation];
}

std::uint8_t* CPiece::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    // The order of these fields is the save format; Load must read them in the same order.
    for (std::int32_t value : {m_nKind, m_nRotation, m_nColumn, m_nRow, m_nCentreX, m_nCentreY, m_nPoints,
                               static_cast<std::int32_t>(m_bValid ? 1 : 0)})
        pos = bytes::PutI32(pos, end, value);
    // The full 64 cells are written whatever the shape's size, so a shape takes 16 + 256 = 272
    // bytes and a piece 32 + 4 * 272 = 1120.
    for (const PieceShape& shape : m_aShapes) {
        for (std::int32_t value : {shape.m_nKind, shape.m_nRotation, shape.m_nColumns, shape.m_nRows})
            pos = bytes::PutI32(pos, end, value);
        for (std::int32_t cell : shape.m_anCells)
            pos = bytes::PutI32(pos, end, cell);
    }
    return pos;
}

const std::uint8_t* CPiece::Load(const std::uint8_t* pos, const std::uint8_t* end)
{
    // Read into a local piece, so that a short or refused record leaves this one unchanged.
    CPiece loaded;
    std::int32_t valid = 0;
    for (std::int32_t* field : {&loaded.m_nKind, &loaded.m_nRotation, &loaded.m_nColumn, &loaded.m_nRow,
                                &loaded.m_nCentreX, &loaded.m_nCentreY, &loaded.m_nPoints, &valid})
        pos = bytes::GetI32(pos, end, *field);
    loaded.m_bValid = valid != 0;
    for (PieceShape& shape : loaded.m_aShapes) {
        for (std::int32_t* field : {&shape.m_nKind, &shape.m_nRotation, &shape.m_nColumns, &shape.m_nRows})
            pos = bytes::GetI32(pos, end, *field);
        for (std::int32_t& cell : shape.m_anCells)
            pos = bytes::GetI32(pos, end, cell);
    }
    if (!pos)
        return nullptr;

    // CurrentShape and the table lookups index with these values, so they are checked before the
    // piece is accepted.
    bool sound = FindPieceKind(loaded.m_nKind) && loaded.m_nRotation >= 0 && loaded.m_nRotation <= 3;
    for (int r = 0; sound && r < 4; ++r) {
        const PieceShape& shape = loaded.m_aShapes[r];
        sound = shape.m_nKind == loaded.m_nKind && shape.m_nRotation == r && IsSide(shape.m_nColumns) &&
                IsSide(shape.m_nRows);
        // Cells inside the shape must be 0 or 1 and those after it 0: with 2 columns and 3 rows,
        // indices 0 to 5 may be 1, while 6 to 63 must be 0.
        const int used = sound ? shape.m_nColumns * shape.m_nRows : 0;
        for (int i = 0; sound && i < PieceShape::kCells; ++i)
            sound = shape.m_anCells[i] == 0 || (i < used && shape.m_anCells[i] == 1);
    }
    if (!sound) {
        Trace("WARNING - Saved piece refused (kind %d, rotation %d)\n", static_cast<int>(loaded.m_nKind),
              static_cast<int>(loaded.m_nRotation));
        return nullptr;
    }
    *this = loaded;
    return pos;
}
