#pragma once
// Effects of the play area: rain drops and snow flakes that come and go at random places, and
// an image that bursts into fragments flying along mirrored arcs while they fade.
#include <cstdint>

#include "sprites/MotionPath.h"

class CSprite;

// An arc computed with y growing upward, delivered in screen coordinates against a baseline.
class CMirroredArcPath : public CArcPath {
public:
    explicit CMirroredArcPath(int baseline) : m_nBaseline(baseline) {}
    using CMotionPath::Evaluate;
    bool Evaluate(double timeMs, double& x, double& y) override;

    int m_nBaseline;
};

struct ExplosionBurst {
    const char* pszSetName;     // numbered fragment frames 1..count
    const int* pnOffsetsX;      // each fragment's top-left corner inside the image
    const int* pnOffsetsY;
    int nCount;
    int nX, nY, nZ;             // the image's centre
    int nWidth, nHeight;
    int nRiseMin, nRiseMax, nFallMin, nFallMax, nSpreadMin, nSpreadMax;
    int nDurationMs, nStartDelayMs, nFadeStartMs;
    std::int32_t nSpriteId;
    int nShiftX, nShiftY;
};

// False for a missing name or table, no fragments or a reversed range; fragments that
// cannot be made are skipped.
bool ExplodeImagePieces(const ExplosionBurst& burst);

int ExplodeImagePiecesLogic(CSprite* sprite);
int EffectRainDropLogic(CSprite* sprite);
int EffectSnowFlakeLogic(CSprite* sprite);
