#pragma once
// What a level starts with, by level and mode: the single pieces put on the singles belt and
// the single-piece meter's maximum. Levels below 1 count as level 1. (The main belt's gap is
// BeltGapForLevel, game/GameGlobals.h.)

// Scenic: 10, 7 and 5 at levels 1 to 3, falling to 2 at level 19, 1 from level 20. Quorvik: 7
// at level 1, falling to 2 at level 19, 1 from level 20; in a bonus round 2 up to level 3 and
// 1 above.
int StartingSingles(int level, int mode, bool bonusRound);
// Scenic 2500 at level 1 rising to 7500 at level 20; Quorvik 2000 rising to 3000, and 4000 in
// a bonus round.
int MeterMaximum(int level, int mode, bool bonusRound);
