/*
 * Chooses the next main-belt piece in two steps: a size class is drawn with a minimum spacing
 * between bigger pieces, then that class's deck gives the kind. High car fill overrides the class,
 * and the level's cap can replace the kind by a plain random draw. Draw counter, decks and
 * previous kind live on in the one generator, so each result depends on the draws before it. The
 * free functions at the end supply the current level and the fill source.
 */
#include "game/PieceGenerator.h"

#include "game/LevelParams.h"
#include "platform/random.h"

#include <algorithm>

CPieceGenerator g_PieceGenerator;

namespace {

int (*g_pfnLowestFillPercent)() = nullptr;

int LowestFillPercent() { return g_pfnLowestFillPercent ? g_pfnLowestFillPercent() : 0; }

// Draws between two pieces of a class: medium, then large.
int ClassGap(int mode, int sizeClass)
{
    if (mode == PLAYMODE_QUORVIK)
        return sizeClass == 2 ? 1 : 2;
    return sizeClass == 2 ? 2 : 4;
}

// Integer division makes the rise uneven: level 2 still gives 75, level 10 gives 90 / 19 + 75 =
// 79, level 19 gives 84.
int SmallPieceThreshold(int level)
{
    if (level <= 1)
        return 75;
    if (level >= 20)
        return 85;
    return (10 * level - 10) / 19 + 75;
}

}  // namespace

void SetLowestFillPercentSource(int (*source)()) { g_pfnLowestFillPercent = source; }

int CPieceGenerator::PickSizeClass(int mode)
{
    const int n = ++m_nDrawCounter;
    int c = Rand() % 3 + 1;
    // A class drawn too soon steps down; small needs no gap. With large last drawn at 5 and a gap
    // of 4, draw 7 falls back to medium.
    while (c > 1 && std::max(0, n - m_anLastDrawOfClass[c]) < ClassGap(mode, c))
        --c;
    m_anLastDrawOfClass[c] = n;
    return c;
}

int CPieceGenerator::DrawPieceKind(int level, int mode, int lowestFillPercent)
{
    if (!m_bDecksReady) {
        m_aDecks[0].Init(PIECE_SQUARE, PIECE_CORNER);
        m_aDecks[1].Init(PIECE_MIDDLE, PIECE_ZAGZIG);
        m_aDecks[2].Init(PIECE_PLUS, PIECE_TSHAPE);
        m_bDecksReady = true;
    }
    int c = PickSizeClass(mode);
    // At 80 percent on level 1, about 80 of 100 draws are small, the rest medium and none large.
    if (lowestFillPercent >= SmallPieceThreshold(level))
        c = (Rand() % 100 < lowestFillPercent) ? 1 : 2;
    static constexpr int kFallbacks[3] = {PIECE_PLUS, PIECE_SQUARE, PIECE_MIDDLE};
    return m_aDecks[c - 1].Next(kFallbacks[c - 1], true);
}

std::unique_ptr<CPiece> CPieceGenerator::NewRandomPiece(bool randomRotation, const CLevelParams& level,
                                                        int lowestFillPercent)
{
    int kind = DrawPieceKind(level.m_nLevel, level.m_nMode, lowestFillPercent);
    int cap = level.m_nHighestKind;
    // A saved record may carry any cap; below 3 the draw 3 + rand() % (cap - 2) has no range.
    if (cap < PIECE_SQUARE || cap > kPieceKindCount)
        cap = kPieceKindCount;
    if (kind > cap) {
        const auto drawCapped = [cap] { return PIECE_SQUARE + Rand() % (cap - 2); };
        kind = drawCapped();
        if (kind == m_nPreviousPieceKind)
            kind = drawCapped();
        // Two redraws make a repeat less likely but do not exclude it; with cap 3 each draw gives
        // 3.
        if (kind == m_nPreviousPieceKind)
            kind = drawCapped();
    }
    std::unique_ptr<CPiece> piece = CPiece::Create(kind);
    if (!piece)
        return nullptr;
    piece->m_nRotation = 0;
    if (randomRotation && kind != PIECE_LONG && kind != PIECE_CROSS)
        piece->m_nRotation = Rand() % 4;
    if (kind == PIECE_CROSS)
        piece->m_nRotation = 1;
    m_nPreviousPieceKind = kind;
    return piece;
}

int PickSizeClass() { return g_PieceGenerator.PickSizeClass(g_LevelParams.m_nMode); }

int DrawPieceKind()
{
    return g_PieceGenerator.DrawPieceKind(g_LevelParams.m_nLevel, g_LevelParams.m_nMode, LowestFillPercent());
}

std::unique_ptr<CPiece> NewRandomPiece(bool randomRotation)
{
    return g_PieceGenerator.NewRandomPiece(randomRotation, g_LevelParams, LowestFillPercent());
}
