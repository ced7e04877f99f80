/*
 * Checks the pieces and the generator that deals them: every shape in its four rotations, the
 * saved record and its refusals, and the rules behind the random draws. Shapes are compared as
 * text against one table, and damaged records are made by overwriting single integers in a good
 * one. The generator tests seed the shared random source and then make a new generator, because it
 * carries its decks and the previous kind from draw to draw. Most of them check a rule over
 * hundreds of draws; one compares an exact recorded sequence. The last test goes through global
 * functions and must put their level and fill source back.
 */
#include <gtest/gtest.h>

#include "game/LevelParams.h"
#include "game/Piece.h"
#include "game/PieceGenerator.h"
#include "platform/random.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// "#./##": rows top to bottom.
std::string Render(const PieceShape& shape)
{
    std::string text;
    for (int r = 0; r < shape.m_nRows; ++r) {
        // The slash goes in only between rows, so the text neither starts nor ends with one. Cell
        // takes the column first, then the row.
        if (r)
            text += '/';
        for (int c = 0; c < shape.m_nColumns; ++c)
            text += shape.Cell(c, r) ? '#' : '.';
    }
    return text;
}

struct KindCase {
    int kind;
    const char* name;
    int points;
    int sizeClass;
    const char* rotations[4];  // rotation 1..3 are quarter turns clockwise
};

// Each text is the one before it turned clockwise: in CORNER "#./##" the left column, read from
// the bottom up, becomes the top row, which gives "##/#.". Shapes with symmetry repeat, as SQUARE
// does in all four.
const KindCase kKinds[] = {
    {1, "BLOCKER", 0, 1, {"#", "#", "#", "#"}},
    {2, "SINGLE", 25, 1, {"#", "#", "#", "#"}},
    {3, "SQUARE", 100, 1, {"##/##", "##/##", "##/##", "##/##"}},
    {4, "TRIPLE", 75, 1, {"###", "#/#/#", "###", "#/#/#"}},
    {5, "LONG", 125, 1, {"####", "#/#/#/#", "####", "#/#/#/#"}},
    {6, "DOUBLE", 50, 1, {"##", "#/#", "##", "#/#"}},
    {7, "CORNER", 75, 1, {"#./##", "##/#.", "##/.#", ".#/##"}},
    {8, "MIDDLE", 200, 2, {".#./###", "#./##/#.", "###/.#.", ".#/##/.#"}},
    {9, "LSHAPE", 250, 2, {"#./#./##", "###/#..", "##/.#/.#", "..#/###"}},
    {10, "LSHAPER", 250, 2, {".#/.#/##", "#../###", "##/#./#.", "###/..#"}},
    {11, "ZIGZAG", 275, 2, {"##./.##", ".#/##/#.", "##./.##", ".#/##/#."}},
    {12, "ZAGZIG", 275, 2, {".##/##.", "#./##/.#", ".##/##.", "#./##/.#"}},
    {13, "PLUS", 725, 3, {".#./###/.#.", ".#./###/.#.", ".#./###/.#.", ".#./###/.#."}},
    {14, "SSHAPE", 775, 3, {"#../###/..#", ".##/.#./##.", "#../###/..#", ".##/.#./##."}},
    {15, "CSHAPE", 750, 3, {"##/#./##", "###/#.#", "##/.#/##", "#.#/###"}},
    {16, "ZSHAPE", 775, 3, {"..#/###/#..", "##./.#./.##", "..#/###/#..", "##./.#./.##"}},
    {17, "BOXTABL", 350, 3, {"#./##/##", "###/##.", "##/##/.#", ".##/###"}},
    {18, "BOXTABR", 350, 3, {".#/##/##", "##./###", "##/##/#.", "###/.##"}},
    {19, "CROSS", 400, 3, {".#./###/.#./.#.", "..#./####/..#.", ".#./.#./###/.#.", ".#../####/.#.."}},
    {20, "LARGECORNER", 450, 3, {"###/.##/..#", "..#/.##/###", "#../##./###", "###/##./#.."}},
    {21, "LARGEL", 425, 3, {"#../#../###", "###/#../#..", "###/..#/..#", "..#/..#/###"}},
    {22, "TSHAPE", 425, 3, {"###/.#./.#.", "..#/###/..#", ".#./.#./###", "#../###/#.."}},
};

// Writes the lowest byte first, as the record stores its numbers. The value is made unsigned
// before the shift, so -1 becomes four bytes of 0xFF.
void PutI32At(std::vector<std::uint8_t>& buffer, std::size_t offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        buffer[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// Save gets the start and the end of the buffer and returns the position behind what it wrote.
// Here that must be the very end, as the buffer has exactly the size of one record.
std::vector<std::uint8_t> SavedPiece(const CPiece& piece)
{
    std::vector<std::uint8_t> buffer(CPiece::kSaveSize);
    EXPECT_EQ(piece.Save(buffer.data(), buffer.data() + buffer.size()), buffer.data() + buffer.size());
    return buffer;
}

CLevelParams LevelRecord(int level, int mode)
{
    CLevelParams params;
    params.Set(level, mode);
    return params;
}

}  // namespace

TEST(Piece, EveryKindWithItsFourRotations)
{
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        const auto piece = CPiece::Create(k.kind);
        ASSERT_TRUE(piece);
        EXPECT_TRUE(piece->m_bValid);
        EXPECT_EQ(piece->m_nKind, k.kind);
        EXPECT_EQ(piece->m_nPoints, k.points);
        EXPECT_EQ(piece->m_nRotation, 0);
        EXPECT_EQ(GetSizeClass(k.kind), k.sizeClass);
        EXPECT_EQ(GetPieceSizeClass(piece.get()), k.sizeClass);
        EXPECT_EQ(GetPieceImageSetName(k.kind, PIECEIMG_PLAIN), std::string("GAME_PIECES_") + k.name);
        // A turn only moves cells, so every rotation must have as many as the first.
        const int filled = piece->m_aShapes[0].CountFilled();
        for (int r = 0; r < 4; ++r) {
            const PieceShape& shape = piece->m_aShapes[r];
            EXPECT_EQ(Render(shape), k.rotations[r]) << "rotation " << r;
            EXPECT_EQ(shape.m_nKind, k.kind);
            EXPECT_EQ(shape.m_nRotation, r);
            EXPECT_EQ(shape.CountFilled(), filled);
        }
    }
}

TEST(Piece, KindsOutsideTheTable)
{
    for (int kind : {-1, 0, 23, 1000})
        EXPECT_FALSE(CPiece::Create(kind)) << kind;
    // Size class 0 means "no such kind", and a null piece gets the same answer.
    EXPECT_EQ(GetSizeClass(0), 0);
    EXPECT_EQ(GetSizeClass(23), 0);
    EXPECT_EQ(GetSizeClass(-3), 0);
    EXPECT_EQ(GetPieceSizeClass(nullptr), 0);
    EXPECT_EQ(GetPieceImageSetName(0, PIECEIMG_PLAIN), "");
    // The kind is good but 5 names no image variant, which also gives an empty name.
    EXPECT_EQ(GetPieceImageSetName(7, 5), "");
    EXPECT_EQ(GetPieceImageSetName(7, PIECEIMG_SEL), "GAME_PIECES_CORNER_SEL");
    EXPECT_EQ(GetPieceImageSetName(22, PIECEIMG_PACK), "GAME_PIECES_TSHAPE_PACK");
}

TEST(Piece, ShapeAndRotationInputsAreChecked)
{
    // Only the first four cells are set. They fill a 2x2 shape because cells are read packed, row
    // after row in the width of the shape, and not in rows of eight.
    const std::int32_t cells[64] = {1, 1, 1, 1};
    PieceShape shape;
    EXPECT_TRUE(shape.Set(3, 3, 2, 2, cells));
    EXPECT_FALSE(shape.Set(3, 4, 2, 2, cells));
    EXPECT_FALSE(shape.Set(3, -1, 2, 2, cells));
    // Seven is the longest side allowed. The next call fails for another reason: 2 x 2 needs four
    // cells and the span holds three.
    EXPECT_FALSE(shape.Set(3, 0, 8, 1, cells));
    EXPECT_FALSE(shape.Set(3, 0, 2, 2, std::span<const std::int32_t>(cells, 3)));
    EXPECT_EQ(Render(shape), "##/##");  // the refused calls changed nothing

    CPiece piece;
    EXPECT_FALSE(piece.BuildRotations(0, 10, 2, 2, cells));
    EXPECT_FALSE(piece.BuildRotations(23, 10, 2, 2, cells));
    EXPECT_FALSE(piece.BuildRotations(3, 10, 8, 1, cells));
    // The three refusals above did not mark the piece as valid; the first successful build below
    // does.
    EXPECT_FALSE(piece.m_bValid);
    EXPECT_TRUE(piece.BuildRotations(3, 10, 7, 7, cells));
    EXPECT_TRUE(piece.m_bValid);
    EXPECT_EQ(piece.m_aShapes[1].m_nColumns, 7);

    // Rotations run from 0 to 3. Any other value gives null and does not reach past the four
    // shapes.
    piece.m_nRotation = 4;
    EXPECT_EQ(piece.CurrentShape(), nullptr);
}

TEST(Piece, SaveAndLoadKeepTheShapesAsWritten)
{
    auto piece = CPiece::Create(PIECE_CORNER);
    ASSERT_TRUE(piece);
    // Shapes that differ from the kind's own must come back as saved, not rebuilt.
    const std::int32_t odd[] = {1, 0, 0, 1, 1, 0};
    // The empty third column and the 999 points are not those of a CORNER, so a loader that
    // rebuilt the piece from its kind would be caught.
    ASSERT_TRUE(piece->BuildRotations(PIECE_CORNER, 999, 3, 2, odd));
    piece->m_nRotation = 2;
    piece->m_nColumn = 4;
    piece->m_nRow = 5;
    piece->m_nCentreX = 130;
    // A negative value shows that the sign survives saving and loading.
    piece->m_nCentreY = -7;

    std::vector<std::uint8_t> buffer = SavedPiece(*piece);
    // 8 fields of 4 bytes make 32. Each shape takes 16 bytes of header and 64 cells of 4 bytes,
    // together 272, and 32 + 4 * 272 = 1120.
    EXPECT_EQ(buffer.size(), 1120u);
    EXPECT_EQ(buffer[0], PIECE_CORNER);
    EXPECT_EQ(buffer[28], 1);  // valid

    CPiece loaded;
    ASSERT_EQ(loaded.Load(buffer.data(), buffer.data() + buffer.size()), buffer.data() + buffer.size());
    EXPECT_EQ(loaded.m_nKind, PIECE_CORNER);
    EXPECT_EQ(loaded.m_nRotation, 2);
    EXPECT_EQ(loaded.m_nColumn, 4);
    EXPECT_EQ(loaded.m_nRow, 5);
    EXPECT_EQ(loaded.m_nCentreX, 130);
    EXPECT_EQ(loaded.m_nCentreY, -7);
    EXPECT_EQ(loaded.m_nPoints, 999);
    EXPECT_TRUE(loaded.m_bValid);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(loaded.m_aShapes[r], piece->m_aShapes[r]) << r;
    EXPECT_EQ(Render(loaded.m_aShapes[0]), "#../##.");

    PutI32At(buffer, 28, 5);  // any non-zero valid flag reads as true
    CPiece again;
    ASSERT_TRUE(again.Load(buffer.data(), buffer.data() + buffer.size()));
    EXPECT_TRUE(again.m_bValid);

    // A buffer one byte short is refused as a whole, and so is a null start.
    EXPECT_EQ(piece->Save(buffer.data(), buffer.data() + buffer.size() - 1), nullptr);
    EXPECT_EQ(piece->Save(nullptr, buffer.data() + buffer.size()), nullptr);
}

TEST(Piece, DamagedRecordsAreRefused)
{
    const auto piece = CPiece::Create(PIECE_CROSS);
    ASSERT_TRUE(piece);
    constexpr std::size_t kShape0 = 32;   // after the 8 piece fields
    constexpr std::size_t kShape1 = kShape0 + PieceShape::kSaveSize;
    struct Damage {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    };
    // A shape record starts with kind, rotation, columns and rows, 4 bytes each, and its cells
    // follow from byte 16. Shape 1 must carry rotation 1, so a 3 there is out of place. The cross
    // fills a 3x4 area, so cell 63 lies outside it and must be 0.
    const Damage damages[] = {
        {"kind 0", 0, 0},
        {"kind 23", 0, 23},
        {"rotation 4", 4, 4},
        {"rotation -1", 4, -1},
        {"shape of another kind", kShape1, PIECE_LONG},
        {"shape rotation out of place", kShape1 + 4, 3},
        {"eight columns", kShape1 + 8, 8},
        {"negative rows", kShape1 + 12, -1},
        {"cell value 2", kShape0 + 16 + 4, 2},
        {"cell outside the shape", kShape0 + 16 + 63 * 4, 1},
    };
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> buffer = SavedPiece(*piece);
        PutI32At(buffer, d.offset, d.value);
        CPiece target;
        // A marker that no valid piece has. It must still be there after the refusal: Load may not
        // change the piece until the whole record has passed.
        target.m_nKind = 77;
        EXPECT_EQ(target.Load(buffer.data(), buffer.data() + buffer.size()), nullptr) << d.what;
        EXPECT_EQ(target.m_nKind, 77) << d.what;
    }
    const std::vector<std::uint8_t> buffer = SavedPiece(*piece);
    CPiece target;
    EXPECT_EQ(target.Load(buffer.data(), buffer.data() + buffer.size() - 1), nullptr);
    EXPECT_EQ(target.Load(nullptr, buffer.data() + buffer.size()), nullptr);
}

TEST(PieceGenerator, SizeClassesKeepTheirSpacing)
{
    // The least distance, in draws, between two pieces of the same class. A gap of 4 means that
    // after a large piece in draw 10 the next may come in draw 14. A gap of 1 is no limit.
    struct ModeGaps {
        int mode, mediumGap, largeGap;
    };
    for (const ModeGaps& m : {ModeGaps{1, 2, 4}, ModeGaps{2, 1, 2}}) {
        SRand(31);
        CPieceGenerator generator;
        std::map<int, int> last;
        std::map<int, int> seen;
        for (int n = 1; n <= 3000; ++n) {
            const int c = generator.PickSizeClass(m.mode);
            ASSERT_TRUE(c >= 1 && c <= 3);
            // Small pieces have no spacing, and the first piece of a class has no earlier one to
            // be measured against.
            if (c > 1 && last.count(c)) {
                ASSERT_GE(n - last[c], c == 2 ? m.mediumGap : m.largeGap) << "mode " << m.mode << " draw " << n;
            }
            last[c] = n;
            ++seen[c];
        }
        // Without these a generator that dealt only small pieces would pass the spacing check.
        EXPECT_GT(seen[1], 0);
        EXPECT_GT(seen[2], 0);
        EXPECT_GT(seen[3], 0);
    }
}

TEST(PieceGenerator, EachSizeClassDealsItsWholeDeckBeforeRepeating)
{
    SRand(8);
    CPieceGenerator generator;
    std::map<int, std::vector<int>> byClass;
    for (int i = 0; i < 600; ++i) {
        const int kind = generator.DrawPieceKind(10, 1, 0);
        ASSERT_TRUE(kind >= 3 && kind <= 22) << kind;
        byClass[GetSizeClass(kind)].push_back(kind);
    }
    // The decks hold 5 small, 5 medium and 10 large kinds. Kinds 1 and 2 are small by class but
    // are not dealt.
    const std::map<int, std::pair<int, int>> ranges = {{1, {3, 7}}, {2, {8, 12}}, {3, {13, 22}}};
    for (const auto& [sizeClass, range] : ranges) {
        const std::vector<int>& kinds = byClass[sizeClass];
        const std::size_t deck = range.second - range.first + 1;
        // At least two full decks per class, so that a reshuffled deck is checked and not just the
        // first.
        ASSERT_GE(kinds.size(), 2 * deck) << sizeClass;
        // Steps by whole decks from the first draw, which lines up with the deals because the
        // generator is new. An unfinished deck at the end is left out.
        for (std::size_t start = 0; start + deck <= kinds.size(); start += deck) {
            // A set drops repeats, so it is as large as the deck only if every kind came once.
            const std::set<int> round(kinds.begin() + start, kinds.begin() + start + deck);
            EXPECT_EQ(round.size(), deck) << "class " << sizeClass << " round from " << start;
        }
    }
}

TEST(PieceGenerator, NearlyFullCarsGetNoLargePieces)
{
    struct FillCase {
        int level, lowestFill;
        bool largeAllowed;
    };
    // The limit rises with the level: large pieces stop at a fill of 75 on level 1, 79 on level 10
    // and 85 on level 20. Each pair tests the last value that allows them and the first that does
    // not.
    const FillCase cases[] = {{1, 74, true}, {1, 75, false}, {20, 84, true}, {20, 85, false}, {10, 78, true}, {10, 79, false}};
    for (const FillCase& f : cases) {
        // The same seed for every case, so the cases differ only in level and fill.
        SRand(3);
        CPieceGenerator generator;
        bool sawLarge = false;
        for (int i = 0; i < 400; ++i)
            sawLarge |= GetSizeClass(generator.DrawPieceKind(f.level, 1, f.lowestFill)) == 3;
        EXPECT_EQ(sawLarge, f.largeAllowed) << "level " << f.level << " fill " << f.lowestFill;
    }
}

TEST(PieceGenerator, LevelCapAndRotations)
{
    SRand(11);
    CPieceGenerator generator;
    const CLevelParams level1 = LevelRecord(1, 1);  // cap 8
    std::set<int> kinds;
    for (int i = 0; i < 500; ++i) {
        const auto piece = generator.NewRandomPiece(true, level1, 0);
        ASSERT_TRUE(piece);
        ASSERT_GE(piece->m_nKind, 3);
        ASSERT_LE(piece->m_nKind, 8);
        ASSERT_TRUE(piece->m_nRotation >= 0 && piece->m_nRotation <= 3);
        // The long piece stays lying even when random rotations are asked for.
        if (piece->m_nKind == PIECE_LONG) {
            EXPECT_EQ(piece->m_nRotation, 0);
        }
        EXPECT_EQ(generator.PreviousPieceKind(), piece->m_nKind);
        kinds.insert(piece->m_nKind);
    }
    // Every kind up to the cap does turn up, so the cap takes away only what lies above it.
    EXPECT_EQ(kinds, (std::set<int>{3, 4, 5, 6, 7, 8}));

    CLevelParams open = LevelRecord(20, 1);
    bool sawCross = false;
    for (int i = 0; i < 300; ++i) {
        const auto piece = generator.NewRandomPiece(false, open, 0);
        ASSERT_TRUE(piece);
        // Without random rotation the pieces come in rotation 0, except the cross, which gets
        // rotation 1: four columns wide and three rows high in place of the upright form.
        EXPECT_EQ(piece->m_nRotation, piece->m_nKind == PIECE_CROSS ? 1 : 0);
        sawCross |= piece->m_nKind == PIECE_CROSS;
    }
    // The check above says something about the cross only if one was dealt.
    EXPECT_TRUE(sawCross);
}

TEST(PieceGenerator, CappedDrawsAvoidThePreviousKind)
{
    // With a cap of 4 nearly every draw is capped to 3 or 4; up to three tries avoid a repeat.
    CLevelParams level = LevelRecord(20, 1);
    // Overrides the cap in a copy of the level 20 record; the other values stay as they are.
    level.m_nHighestKind = 4;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SRand(seed);
        CPieceGenerator generator;
        int repeats = 0;
        // No piece has kind 0, so the first draw cannot count as a repeat.
        int previous = 0;
        for (int i = 0; i < 1000; ++i) {
            const auto piece = generator.NewRandomPiece(false, level, 0);
            ASSERT_TRUE(piece->m_nKind == 3 || piece->m_nKind == 4);
            repeats += piece->m_nKind == previous;
            previous = piece->m_nKind;
        }
        EXPECT_LT(repeats, 300) << seed;  // about 200 here; nearly 500 without the retries
    }
}

TEST(PieceGenerator, CapsThatNameNoBeltKindCapNothing)
{
    // Only 3 to 22 are kinds that can be dealt. A cap outside that range is ignored; taken
    // literally, a cap of 2 would leave nothing to deal.
    for (int cap : {-4, 0, 1, 2, 23}) {
        CLevelParams level = LevelRecord(20, 2);
        level.m_nHighestKind = cap;
        SRand(17);
        CPieceGenerator generator;
        for (int i = 0; i < 100; ++i) {
            const auto piece = generator.NewRandomPiece(true, level, 0);
            ASSERT_TRUE(piece) << cap;
            ASSERT_TRUE(piece->m_nKind >= 3 && piece->m_nKind <= 22) << cap;
        }
    }
}

TEST(PieceGenerator, SeededGamesReplayExactly)
{
    // Recorded from seed 424242: a changed generator, or one that draws rand() differently,
    // deals another sequence and no longer replays a player's saved seed.
    const std::vector<int> recorded = {17, 74, 43, 49, 35, 55, 37, 45, 41, 35, 24, 39, 20, 51, 28, 68, 46, 13, 13, 25,
                                       59, 17, 32, 30, 43, 37, 84, 20, 25, 46, 20, 28, 49, 90, 12, 66, 16, 77, 47, 12};
    SRand(424242);
    CPieceGenerator generator;
    const CLevelParams level = LevelRecord(5, 2);
    std::vector<int> sequence;
    // The third argument is the lowest fill. With 40 recorded values it runs from 0 to 39 and
    // stays well below the point where large pieces stop.
    for (int i = 0; i < static_cast<int>(recorded.size()); ++i) {
        const auto piece = generator.NewRandomPiece(true, level, i % 100);
        // Packs kind and rotation into one number. The first recorded value, 17, is 4 * 4 + 1, a
        // TRIPLE in rotation 1, and 74 is 18 * 4 + 2, a BOXTABR in rotation 2.
        sequence.push_back(piece->m_nKind * 4 + piece->m_nRotation);
    }
    EXPECT_EQ(sequence, recorded);
}

TEST(PieceGenerator, GameCallsUseTheCurrentLevelAndFillSource)
{
    g_LevelParams.Set(1, 1);
    // Reports every car as full. That leaves only the small class, kinds 3 to 7, which is tighter
    // than the level's own cap.
    SetLowestFillPercentSource([] { return 100; });
    for (int i = 0; i < 50; ++i) {
        const auto piece = NewRandomPiece(true);
        ASSERT_TRUE(piece);
        EXPECT_LE(piece->m_nKind, 7);  // full cars: small pieces only, and level 1 caps at 8
        EXPECT_LE(DrawPieceKind(), 7);
    }
    // The fill source and the level record are global, so both are set back for the tests that run
    // after this one.
    SetLowestFillPercentSource(nullptr);
    g_LevelParams.Clear();
}
