#pragma once
// The 22 piece kinds, one piece with its four rotations, and its save record.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

enum PieceKind {
    PIECE_NONE = 0,
    PIECE_BLOCKER = 1,  // put into cars by the cars themselves
    PIECE_SINGLE = 2,   // comes only from the singles belt
    PIECE_SQUARE = 3,
    PIECE_TRIPLE = 4,
    PIECE_LONG = 5,
    PIECE_DOUBLE = 6,
    PIECE_CORNER = 7,
    PIECE_MIDDLE = 8,
    PIECE_LSHAPE = 9,
    PIECE_LSHAPER = 10,
    PIECE_ZIGZAG = 11,
    PIECE_ZAGZIG = 12,
    PIECE_PLUS = 13,
    PIECE_SSHAPE = 14,
    PIECE_CSHAPE = 15,
    PIECE_ZSHAPE = 16,
    PIECE_BOXTABL = 17,
    PIECE_BOXTABR = 18,
    PIECE_CROSS = 19,
    PIECE_LARGECORNER = 20,
    PIECE_LARGEL = 21,
    PIECE_TSHAPE = 22,
};

constexpr int kPieceKindCount = 22;

// One entry of the shape table.
struct PieceKindInfo {
    int nKind;
    const char* pszName;  // image sets are "GAME_PIECES_" + name
    int nPoints;
    int nWidth;
    int nHeight;
    const char* pszCells;  // rows top to bottom, '#' filled, '.' empty, '/' between rows
};

// The table entry of a kind, or null outside 1..22.
const PieceKindInfo* FindPieceKind(int kind);

// Image-set variants of a kind.
enum PieceImageVariant { PIECEIMG_PLAIN = 0, PIECEIMG_SEL = 1, PIECEIMG_ALPHA = 2, PIECEIMG_SPLASH = 3, PIECEIMG_PACK = 4 };
// "GAME_PIECES_<name>[suffix]", or empty for an unknown kind or variant.
std::string GetPieceImageSetName(int kind, int variant);

// One rotation of a piece: row r, column c at r * columns + c.
struct PieceShape {
    static constexpr int kMaxSide = 7;
    static constexpr int kCells = 64;
    static constexpr int kSaveSize = 4 * 4 + kCells * 4;

    // False unless rotation is 0..3, columns and rows 0..7 and the cells cover them.
    bool Set(int kind, int rotation, int columns, int rows, std::span<const std::int32_t> cells);
    std::int32_t Cell(int column, int row) const { return m_anCells[row * m_nColumns + column]; }
    int CountFilled() const;
    bool operator==(const PieceShape&) const = default;

    std::int32_t m_nKind = 0;
    std::int32_t m_nRotation = 0;
    std::int32_t m_nColumns = 0;
    std::int32_t m_nRows = 0;
    std::array<std::int32_t, kCells> m_anCells{};
};

class CPiece {
public:
    static constexpr int kSaveSize = 8 * 4 + 4 * PieceShape::kSaveSize;  // 1120

    // A new piece of a kind with its rotations built; null for a kind outside 1..22.
    static std::unique_ptr<CPiece> Create(int kind);

    // Shape 0 is the cells given (width x height); 1..3 are quarter turns clockwise.
    bool BuildRotations(int kind, int points, int width, int height, std::span<const std::int32_t> cells);

    // The shape of the current rotation, null when the rotation is not 0..3.
    const PieceShape* CurrentShape() const;

    // The shapes are written and read as they are, not rebuilt from the kind. Load refuses
    // (null, piece unchanged) a record with a kind, rotation or shape that no piece can have.
    std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const;
    const std::uint8_t* Load(const std::uint8_t* pos, const std::uint8_t* end);

    std::int32_t m_nKind = 0;
    std::int32_t m_nRotation = 0;  // 0..3, index into the shapes
    std::int32_t m_nColumn = 0;    // top-left cell in the car grid it was placed into
    std::int32_t m_nRow = 0;
    std::int32_t m_nCentreX = 0;  // centre point stored by the grid at placement
    std::int32_t m_nCentreY = 0;
    std::int32_t m_nPoints = 0;
    std::array<PieceShape, 4> m_aShapes{};
    bool m_bValid = false;
};

// 0 for kind 0, 1 small (1..7), 2 medium (8..12), 3 large (13..22); 0 for any other value.
int GetSizeClass(int kind);
int GetPieceSizeClass(const CPiece* piece);
