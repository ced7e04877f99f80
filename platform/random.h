#pragma once
// The game's one random generator: the classic 214013/2531011 linear congruence with a
// 15-bit result, so that a game started from a seed replays exactly.
#include <cstdint>

constexpr int GAME_RAND_MAX = 32767;

void SRand(std::uint32_t seed);
int Rand();  // 0..GAME_RAND_MAX
