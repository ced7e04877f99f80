#pragma once
// Power-ups riding on main-belt pieces: which pieces carry one and which, what each does when
// its piece is placed, and the animated icon that follows the piece.
#include <cstdint>

class CImageSet;
class CPiece;
class CSprite;

enum PowerupFamily { POWERUPFAMILY_NONE = 0, POWERUPFAMILY_TIME = 1, POWERUPFAMILY_FILL = 2, POWERUPFAMILY_SINGLES = 3,
                     POWERUPFAMILY_MULTIPLIER = 4, POWERUPFAMILY_BOMB = 5 };

enum PowerupKind {
    POWERUP_NONE = 0,
    POWERUP_TIMEBONUS5 = 1,
    POWERUP_TIMEBONUS10 = 2,
    POWERUP_TIMEBONUS15 = 3,
    POWERUP_ROWFILL = 4,
    POWERUP_COLFILL = 5,
    POWERUP_COWFILL = 6,
    POWERUP_SINGLE1 = 7,
    POWERUP_SINGLE2 = 8,
    POWERUP_SINGLE3 = 9,
    POWERUP_MULTIPLIER2 = 10,
    POWERUP_MULTIPLIER3 = 11,
    POWERUP_MULTIPLIER4 = 12,
    POWERUP_BOMB3 = 13,
    POWERUP_BOMB4 = 14,
    POWERUP_BOMB5 = 15,
};
constexpr int kPowerupKinds = 15;

// How a placement fills its car: 1 the row, 2 the column, 3 both under the cursor.
enum PowerupFill { FILL_NONE = 0, FILL_ROW = 1, FILL_COLUMN = 2, FILL_CROSS = 3 };

// Pieces between two power-ups: spans games.
extern std::int32_t g_nPowerupCooldown;

// Where the power-ups draw their chances: rand() unless a test gives another source.
void SetPowerupRandomSource(int (*source)());

// True when a new main-belt piece gets a power-up (and then starts the cool-down).
bool PowerupChance(const CPiece* piece);
// The kind for a piece that gets one (0 when the draw ends in none): a family from the no-repeat
// deck, then PickPowerupOfFamily.
int PickPowerup();
// The redirects of a drawn family (no time bonus in Scenic or on short car times, no bomb on a
// short belt, ...) and the member of the family that results.
int PickPowerupOfFamily(int family);
// The effect of a placed piece's power-up; multiplier starts at 1 and fill at 0.
void ApplyPowerup(CSprite* sprite, const CPiece* piece, int kind, int* multiplier, int* fill);
// "GAME_POWERUPS_<kind>", or null for a kind outside 1..15 or a set not loaded.
CImageSet* GetPowerupImageSet(int kind);
// The icon sprite that rides on the piece sprite; the piece keeps its unique id.
void CreatePowerupIcon(CSprite* pieceSprite);

int PiecePowerupLogic(CSprite* sprite);

// Back to a program that has placed no power-up (tests).
void ResetPowerups();
