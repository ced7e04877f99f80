#pragma once
// Short-lived sprites (id 504) that show what a move earned: rising, fading points and signs,
// flying stars, and the single-piece awards that fly from the meter to the singles belt.
#include <cstdint>
#include <string>

class CSprite;
class CSpriteNum;

constexpr std::int32_t kPopupSpriteId = 504;
constexpr std::int32_t kSplashSpriteId = 2401;

// Fades in for 300 ms from start, then rises to toY while it fades out until end.
bool ShowFadingImage(int x, int y, int z, const std::string& setName, int frame, int toY, std::int64_t start, std::int64_t end);
// Moves to (toX, toY) while it fades out over [start, end].
bool ShowFlyingImage(int x, int y, int z, const std::string& setName, int frame, int toX, int toY, std::int64_t start, std::int64_t end);
// The value's digits (frames 0..9 of the set), centred on x, one pixel apart.
bool ShowNumberPopup(int x, int y, int z, const std::string& setName, int value, int toY, std::int64_t start, std::int64_t end);
// count awards, one every step ms from start; each posts one single piece as it appears.
void ShowSingleAward(int count, std::int64_t start, int duration, int step);
// One flash of the piece kind's "_SPLASH" set per digit of a number sprite.
void SplashNumberDigits(const CSpriteNum* number, int kind);

int ScoreAlphaOutLogic(CSprite* sprite);
int ScoreAlphaDestLogic(CSprite* sprite);
int ScoreSingleAddLogic(CSprite* sprite);
