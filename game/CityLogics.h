#pragma once
// The city's sprites on the play screen: the Scenic city sign, the Quorvik timer sign with the
// level's time, and the plate that introduces a city with its shadow and click-to-continue sign.
#include <cstdint>

class CSprite;

constexpr std::int32_t kCitySignId = 1901;
constexpr std::int32_t kCityPlateShadowId = 1902;
constexpr std::int32_t kCityPlateId = 905;
constexpr std::int32_t kClickToContinueId = 901;

// Logic data words of the plate: the command it posts when dismissed, with its argument.
enum CityPlateData { kPlateCommand = 0, kPlateParam = 1 };

// The plate of a city (frame id - 1 of "GAME_CITYPLATES", loaded on demand) at (400, 200),
// posting the command when the player dismisses it; null without sprites or frame.
CSprite* CreateCityIntroPlate(int cityId, int command, int param);

int CitySignLogic(CSprite* sprite);
int CityTimerSignLogic(CSprite* sprite);
int CityIntroPlateLogic(CSprite* sprite);
int CityIntroPlateShadowLogic(CSprite* sprite);
