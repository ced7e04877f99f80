#pragma once
// Fixed patterns of BLOCKER cells that pre-fill a new car, one table per car kind, dealt
// from no-repeat decks. A pattern covers the left half of a car; the right half mirrors it.
#include "game/RandomPicker.h"

#include <array>
#include <optional>

struct BlockerLayout {
    int nRows;
    int nHalfColumns;
    const char* pszPattern;  // rows top to bottom, '#' a blocker, '.' free, '/' between rows

    // Whether cell (halfColumn, row) of the left half holds a blocker; false outside.
    bool IsBlocker(int row, int halfColumn) const;
    int CountFlags() const;
};

struct BlockerLayoutTable {
    int nCarKind;
    int nRows;
    int nHalfColumns;
    int nCount;
    const char* const* ppszPatterns;
};

constexpr int kCarKindCount = 4;

// The car kind's table (1..4), or null for any other kind.
const BlockerLayoutTable* GetBlockerLayoutTable(int carKind);
// The layout at an index of the kind's table, or none when the index is not below its count.
std::optional<BlockerLayout> GetBlockerLayout(int carKind, int index);

// One deck per car kind; each deals all layouts of its kind before starting over.
class CBlockerLayoutDeck {
public:
    std::optional<BlockerLayout> Draw(int carKind);

private:
    bool m_bReady = false;
    std::array<CRandomPicker, kCarKindCount> m_aDecks;
};

// The program's decks: neither saved nor reset between games.
std::optional<BlockerLayout> DrawBlockerLayout(int carKind);
