#pragma once
// Which piece comes next on the main belt: size classes spaced by mode, one no-repeat deck
// per size class, nearly full cars favouring small pieces, and the level's largest kind.
#include "game/Piece.h"
#include "game/RandomPicker.h"

#include <array>
#include <memory>

class CLevelParams;

class CPieceGenerator {
public:
    // Size class 1..3; medium and large classes keep a mode-dependent distance between draws.
    int PickSizeClass(int mode);
    // The next kind 3..22 for a level, given the lowest fill percentage of the current cars.
    int DrawPieceKind(int level, int mode, int lowestFillPercent);
    // The next main-belt piece for the level; a cap that names no belt kind (below 3 or
    // above 22) caps nothing.
    std::unique_ptr<CPiece> NewRandomPiece(bool randomRotation, const CLevelParams& level, int lowestFillPercent);

    int PreviousPieceKind() const { return m_nPreviousPieceKind; }

private:
    int m_nDrawCounter = 0;
    std::array<int, 4> m_anLastDrawOfClass{};
    bool m_bDecksReady = false;
    std::array<CRandomPicker, 3> m_aDecks;  // small, medium, large
    int m_nPreviousPieceKind = 0;
};

// The program's generator, shared by every game of the run.
extern CPieceGenerator g_PieceGenerator;

// The track layout tells the generator how full the current cars are; without a source the
// cars count as empty.
void SetLowestFillPercentSource(int (*source)());

// The game's calls: g_PieceGenerator for the current level (g_LevelParams).
int PickSizeClass();
int DrawPieceKind();
std::unique_ptr<CPiece> NewRandomPiece(bool randomRotation);
