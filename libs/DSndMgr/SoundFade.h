#pragma once
// Timed effects of the sound manager: volume fades measured with the multimedia timer.
#include "libs/DSndMgr/DSndMgr.h"

class CSoundTimedEffect {
public:
    CSoundTimedEffect(int kind, CSoundBuffer* owner) : m_nKind(kind), m_pOwner(owner) {}
    virtual ~CSoundTimedEffect() = default;
    // Nonzero to stay in the list, 0 when finished.
    virtual int Update(DWORD now) = 0;
    // Completes at once.
    virtual int Finish() = 0;

    int m_nKind;
    CSoundBuffer* m_pOwner;
};

class CSoundFade : public CSoundTimedEffect {
public:
    CSoundFade(CSoundBuffer* owner, int startPercent, int targetPercent, DWORD duration, DWORD startTime, int stopAtEnd);
    int Update(DWORD now) override;
    int Finish() override;

    int m_bStopAtEnd;
    int m_nTargetPercent;
    int m_nStartPercent;
    DWORD m_nDuration;
    DWORD m_nStartTime;
};
