#pragma once
// The sound library: a manager that owns the DirectSound device and every sound made from it.
// A sound (CSoundBuffer) holds its whole PCM data; it plays on a free voice among itself and
// its duplicates (CSoundVoice), so one sound can sound several times at once. Volume and pan are
// percents turned into hundredths of a decibel through one table; pitch is a percent change of
// the sound's own rate. Window thread only (the mixer underneath guards itself).
#include "platform/dsound.h"
#include "platform/win32types.h"

#include <cstddef>
#include <list>
#include <memory>
#include <span>

class CSoundBuffer;
class CSoundTimedEffect;

constexpr int kSoundEffectFade = 1;
constexpr int kSoundEffectAll = 0xFFFF;
constexpr DWORD kUpdateEffectsNow = 0xFFFFFFFFu;  // UpdateEffects reads timeGetTime() itself

// Percent to DirectSound volume through the 101-entry table (clamped to 0..100).
int PercentToVolume(int percent);
// Percent -100 (left) .. 100 (right) to DirectSound pan through the same table (clamped).
int PercentToPan(int percent);
// DirectSound volume back to a percent (0..100; negated for a positive volume).
int VolumeToPercent(int volume);

class DirectSoundMgr {
public:
    DirectSoundMgr();
    virtual ~DirectSoundMgr();
    DirectSoundMgr(const DirectSoundMgr&) = delete;
    DirectSoundMgr& operator=(const DirectSoundMgr&) = delete;

    int Init(HWND window, int cooperativeLevel, int extraValue);
    void Term();
    bool IsRunning() const { return m_bRunning != 0; }
    IDirectSound* GetDevice() const { return m_pDevice; }

    CSoundBuffer* CreateBuffer(const WAVEFORMATEX* format, DWORD size, DWORD flags);
    void DestroyBuffer(CSoundBuffer* sound);

    // Sounds from data (WAV loading): a RIFF WAVE image of `length` bytes, or a format with its
    // sample data. Formats other than PCM are converted to 16-bit PCM first; `formatExtra` is
    // the format-specific data that followed the format in its file. Options bit 0 (or the
    // 8-bit switch) stores 16-bit PCM as 8-bit.
    CSoundBuffer* CreateFromWave(const BYTE* image, std::size_t length, DWORD flags, DWORD options);
    CSoundBuffer* CreateFromFormat(const WAVEFORMATEX* format, const void* data, DWORD size, DWORD flags,
                                   DWORD options, std::span<const BYTE> formatExtra = {});

    // Timed effects: advanced at most once per distinct millisecond.
    int UpdateEffects(DWORD now = kUpdateEffectsNow);
    void RemoveEffects(const CSoundBuffer* sound, int kind);
    void AddEffect(std::unique_ptr<CSoundTimedEffect> effect);
    // Whether an effect of that kind (or any, kSoundEffectAll) still runs on the sound.
    bool HasEffect(const CSoundBuffer* sound, int kind) const;
    std::size_t EffectCount() const { return m_effects.size(); }

    int m_b8BitSwitch = 0;

private:
    std::list<std::unique_ptr<CSoundBuffer>> m_buffers;
    std::list<std::unique_ptr<CSoundTimedEffect>> m_effects;
    IDirectSound* m_pDevice = nullptr;
    int m_bRunning = 0;
    DWORD m_nLastEffectTime = 0;
    int m_nCooperativeLevel = 0;
    int m_nExtraValue = 0;
};

// The framework root's sound system.
class CSoundMgr : public DirectSoundMgr {
public:
    int Init(HWND window, int cooperativeLevel) { return DirectSoundMgr::Init(window, cooperativeLevel, 0); }
};

class CSoundBufferBase {
public:
    virtual ~CSoundBufferBase() = default;

    int SetVolume(int percent);
    int Stop();  // stops and rewinds
    int IsPlaying();
    int Play(int volumePercent, int panPercent, int pitchPercent, int loop);
    int Start();

    IDirectSoundBuffer* m_pBuffer = nullptr;
    DirectSoundMgr* m_pMgr = nullptr;
    DWORD m_nPlayFlags = 0;
    DWORD m_nBaseFrequency = 0;
    LONG m_nBasePan = 0;
    LONG m_nBaseVolume = 0;
    DWORD m_nFrequency = 0;
    DWORD m_nDuration = 0;  // ms at the current frequency
    DWORD m_nSize = 0;
    DWORD m_nBaseBytesPerSec = 0;
    DWORD m_nBytesPerSec = 0;
    DWORD m_nCapsFlags = 0;
    int m_bUsableVoice = 1;
    CSoundBuffer* m_pSound = nullptr;

    // Caps, frequency, pan and volume of a DirectSound buffer into the fields.
    void ReadBufferState(IDirectSoundBuffer* buffer);
    void UpdateDuration();
};

class CSoundVoice : public CSoundBufferBase {};

class CSoundBuffer : public CSoundBufferBase {
public:
    explicit CSoundBuffer(DirectSoundMgr* mgr, IDirectSoundBuffer* buffer, const WAVEFORMATEX& format, DWORD size);
    ~CSoundBuffer() override;  // releases and deletes the duplicates; the manager releases the own buffer

    int StopVoices();
    int PlayVoice(int volumePercent, int panPercent, int pitchPercent, int loop);
    CSoundBufferBase* GetFreeVoice();
    CSoundBufferBase* AddVoice(int usable);
    int Fade(int targetPercent, DWORD milliseconds, int stopAtEnd);
    // Fills the first `size` bytes of the buffer; with to8Bit the data is 16-bit PCM, two bytes
    // read for each byte written.
    int WriteData(const BYTE* data, DWORD size, int to8Bit);

    // Oldest first; the sound itself is the first voice until it is picked.
    const std::list<CSoundBufferBase*>& Voices() const { return m_voices; }

private:
    std::list<CSoundBufferBase*> m_voices;
};
