/*
 * Fades a sound's volume in a straight line over time. Update derives the volume from the time
 * since the start, not from the previous step, so irregular calls cause no drift; it gives 0 once
 * the time is up or the sound is found not playing. Finish takes a playing sound straight to its
 * end state.
 */
#include "libs/DSndMgr/SoundFade.h"

#include "libs/DSndMgr/DSndErr.h"

#include <cstdint>

#define DSND_REPORT(hr) ReportDirectSoundError(kDSndMgrFile, __LINE__, (hr))

CSoundFade::CSoundFade(CSoundBuffer* owner, int startPercent, int targetPercent, DWORD duration, DWORD startTime, int stopAtEnd)
    : CSoundTimedEffect(kSoundEffectFade, owner), m_bStopAtEnd(stopAtEnd), m_nTargetPercent(targetPercent),
      m_nStartPercent(startPercent), m_nDuration(duration), m_nStartTime(startTime)
{
}

int CSoundFade::Update(DWORD now)
{
    // Unsigned subtraction keeps the elapsed time right when the millisecond timer wraps past
    // zero.
    DWORD elapsed = now - m_nStartTime;
    bool finished = false;
    if (elapsed >= m_nDuration) {
        elapsed = m_nDuration;
        finished = true;
    }
    IDirectSoundBuffer* buffer = m_pOwner->m_pBuffer;
    if (m_pOwner->m_pMgr && m_pOwner->m_pMgr->IsRunning() && buffer) {
        DWORD status = 0;
        const HRESULT hr = buffer->GetStatus(&status);
        if (hr != DS_OK) {
            DSND_REPORT(hr);
            finished = true;
        } else if (!(status & DSBSTATUS_PLAYING)) {
            finished = true;
        } else if (m_pOwner->m_nCapsFlags & DSBCAPS_CTRLVOLUME) {
            // Signed and 64-bit: the step is negative when fading down.
            const std::int64_t span = static_cast<std::int64_t>(m_nTargetPercent) - m_nStartPercent;
            // Fading 100 to 20 over 1000 ms, at 250 ms: span is -80, -80 * 250 / 1000 is -20, so
            // 80 percent. A zero duration goes straight to the target.
            const std::int64_t percent = m_nStartPercent + (m_nDuration ? span * elapsed / m_nDuration : span);
            buffer->SetVolume(PercentToVolume(static_cast<int>(percent)));
        }
    }
    if (!finished)
        return 1;
    if (m_bStopAtEnd)
        m_pOwner->Stop();
    return 0;
}

int CSoundFade::Finish()
{
    IDirectSoundBuffer* buffer = m_pOwner->m_pBuffer;
    if (!buffer)
        return 1;
    DWORD status = 0;
    const HRESULT hr = buffer->GetStatus(&status);
    if (hr != DS_OK)
        DSND_REPORT(hr);
    else if (status & DSBSTATUS_PLAYING) {
        if (m_bStopAtEnd)
            m_pOwner->Stop();
        else
            m_pOwner->SetVolume(m_nTargetPercent);
    }
    return 1;
}
