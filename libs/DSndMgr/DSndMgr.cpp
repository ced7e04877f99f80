/*
 * Plays PCM sounds through DirectSound. The manager owns the device, the sound buffers and the
 * timed effects; each buffer keeps a list of voices, itself included, so that one sound can
 * overlap with itself. PlayVoice finds an idle voice or duplicates the buffer, and Play turns
 * percentages into DirectSound units before starting it. Init has to succeed before buffers can be
 * made, and fades advance only when UpdateEffects is called. Term ends effects and buffers before
 * it lets the device go.
 */
#include "libs/DSndMgr/DSndMgr.h"

#include "libs/DSndMgr/DSndErr.h"
#include "libs/DSndMgr/SoundFade.h"
#include "platform/timer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// A macro, so that __LINE__ is the line of the failed call and not that of a helper function.
#define DSND_REPORT(hr) ReportDirectSoundError(kDSndMgrFile, __LINE__, (hr))

namespace {

constexpr DWORD kMaxFrequency = 99999;
constexpr DWORD kMinFrequency = 101;

// Entry i: -1000 * log2(100 / i) hundredths of a decibel, truncated; 0 is silence.
const std::array<int, 101>& VolumeTable()
{
    static const std::array<int, 101> table = [] {
        std::array<int, 101> t{};
        // Set by hand, since the formula would divide by zero for entry 0. Entry 100 gives 0,
        // entry 50 gives -1000 and entry 25 gives -2000: each halving costs 10 dB.
        t[0] = DSBVOLUME_MIN;
        for (int i = 1; i <= 100; ++i)
            t[i] = static_cast<int>(-1000.0 * std::log2(100.0 / i));
        return t;
    }();
    return table;
}

// 88200 bytes at 176400 bytes per second give 500 ms. An unknown rate of 0 gives 0, and a result
// too large for 32 bits stays at the maximum.
DWORD DurationMs(DWORD size, DWORD bytesPerSec)
{
    if (bytesPerSec == 0)
        return 0;
    // 64-bit: a few minutes of stereo music already pass 2^32 / 1000 bytes.
    const std::uint64_t ms = static_cast<std::uint64_t>(size) * 1000u / bytesPerSec;
    return static_cast<DWORD>(std::min<std::uint64_t>(ms, 0xFFFFFFFFu));
}

}  // namespace

int PercentToVolume(int percent) { return VolumeTable()[static_cast<std::size_t>(std::clamp(percent, 0, 100))]; }

int PercentToPan(int percent)
{
    percent = std::clamp(percent, -100, 100);
    // The sign picks the side and the table gives how far the other side is turned down: -50 gives
    // -1000, 50 gives 1000, and 0 reads entry 100 and gives 0. At -100 and 100 one side is silent.
    return percent < 0 ? VolumeTable()[static_cast<std::size_t>(100 + percent)] : -VolumeTable()[static_cast<std::size_t>(100 - percent)];
}

// Reverses PercentToVolume in whole decibels, so the way back is approximate: -1000 gives q = 10
// and 100 * 2^-1 = 50, while -10000 gives 0.097, cut to 0. A positive value, as a pan can be,
// gives a negative percentage.
int VolumeToPercent(int volume)
{
    if (volume == 0)
        return 100;
    const long long q = std::llabs(static_cast<long long>(volume)) / 100;  // any int, the least too
    const int percent = static_cast<int>(100.0 * std::exp2(-q / 10.0));
    return volume > 0 ? -percent : percent;
}

// --- manager -------------------------------------------------------------------------------

DirectSoundMgr::DirectSoundMgr() { VolumeTable(); }

DirectSoundMgr::~DirectSoundMgr() { Term(); }

int DirectSoundMgr::Init(HWND window, int cooperativeLevel, int extraValue)
{
    // A second Init starts afresh, so sound pointers from before it are dead.
    Term();
    IDirectSound* device = nullptr;
    if (DirectSoundCreate(nullptr, &device, nullptr) != DS_OK)
        return 0;
    const HRESULT hr = device->SetCooperativeLevel(window, static_cast<DWORD>(cooperativeLevel));
    if (hr != DS_OK) {
        DSND_REPORT(hr);
        device->Release();
        return 0;
    }
    // Stored only once the cooperative level is set, so a failed Init leaves the manager stopped
    // and without a device.
    m_pDevice = device;
    m_nCooperativeLevel = cooperativeLevel;
    m_nExtraValue = extraValue;
    m_nLastEffectTime = 0;
    m_bRunning = 1;
    return 1;
}

void DirectSoundMgr::Term()
{
    // DestroyBuffer erases the front element, which is what ends this loop. The buffers go before
    // the device that made them.
    while (!m_buffers.empty())
        DestroyBuffer(m_buffers.front().get());
    m_effects.clear();
    if (m_pDevice) {
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    m_bRunning = 0;
}

CSoundBuffer* DirectSoundMgr::CreateBuffer(const WAVEFORMATEX* format, DWORD size, DWORD flags)
{
    if (!m_bRunning || !format || size == 0 || format->wFormatTag != WAVE_FORMAT_PCM)
        return nullptr;
    WAVEFORMATEX copy = *format;
    // PCM has no extra format bytes, so a leftover count from the caller is cleared in the copy.
    copy.cbSize = 0;
    DSBUFFERDESC desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = size;
    desc.lpwfxFormat = &copy;
    IDirectSoundBuffer* buffer = nullptr;
    const HRESULT hr = m_pDevice->CreateSoundBuffer(&desc, &buffer, nullptr);
    if (hr != DS_OK) {
        DSND_REPORT(hr);
        return nullptr;
    }
    // The list owns the sound; the returned pointer lasts until DestroyBuffer or Term.
    m_buffers.push_front(std::make_unique<CSoundBuffer>(this, buffer, copy, size));
    return m_buffers.front().get();
}

void DirectSoundMgr::DestroyBuffer(CSoundBuffer* sound)
{
    if (!sound)
        return;
    // Effects hold a pointer to their sound, so they go first. Up to the search the pointer is
    // only compared, so one that is not in the list changes nothing else.
    RemoveEffects(sound, kSoundEffectAll);
    auto it = std::find_if(m_buffers.begin(), m_buffers.end(), [sound](const auto& b) { return b.get() == sound; });
    if (it == m_buffers.end())
        return;
    // The sound's own buffer is released here because the destructor releases only the duplicates.
    if (sound->m_pBuffer) {
        sound->m_pBuffer->Release();
        sound->m_pBuffer = nullptr;
    }
    m_buffers.erase(it);
}

int DirectSoundMgr::UpdateEffects(DWORD now)
{
    if (!m_bRunning || m_effects.empty())
        return 0;
    if (now == kUpdateEffectsNow)
        now = timeGetTime();
    // Time must move forward for effects to step; a second call within the same millisecond
    // changes nothing and still answers 1.
    if (now <= m_nLastEffectTime)
        return 1;
    m_nLastEffectTime = now;
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        // An effect ends by answering 0 and is erased here. Removing itself from the list inside
        // Update would invalidate this iterator.
        if ((*it)->Update(now))
            ++it;
        else
            it = m_effects.erase(it);
    }
    return 1;
}

void DirectSoundMgr::RemoveEffects(const CSoundBuffer* sound, int kind)
{
    m_effects.remove_if([&](const auto& e) { return e->m_pOwner == sound && (kind == kSoundEffectAll || e->m_nKind == kind); });
}

bool DirectSoundMgr::HasEffect(const CSoundBuffer* sound, int kind) const
{
    for (const auto& e : m_effects)
        if (e->m_pOwner == sound && (kind == kSoundEffectAll || e->m_nKind == kind))
            return true;
    return false;
}

void DirectSoundMgr::AddEffect(std::unique_ptr<CSoundTimedEffect> effect) { m_effects.push_front(std::move(effect)); }

// --- buffers and voices -------------------------------------------------------------------

void CSoundBufferBase::ReadBufferState(IDirectSoundBuffer* buffer)
{
    DSBCAPS caps;
    // When the capabilities cannot be read the flags become 0, and volume, pan and frequency then
    // count as not controllable.
    m_nCapsFlags = buffer->GetCaps(&caps) == DS_OK ? caps.dwFlags : 0;
    HRESULT hr;
    if (m_nCapsFlags & DSBCAPS_CTRLFREQUENCY) {
        if ((hr = buffer->GetFrequency(&m_nFrequency)) != DS_OK)
            DSND_REPORT(hr);
    }
    if (m_nCapsFlags & DSBCAPS_CTRLPAN) {
        if ((hr = buffer->GetPan(&m_nBasePan)) != DS_OK)
            DSND_REPORT(hr);
    }
    if (m_nCapsFlags & DSBCAPS_CTRLVOLUME) {
        if ((hr = buffer->GetVolume(&m_nBaseVolume)) != DS_OK)
            DSND_REPORT(hr);
    }
}

void CSoundBufferBase::UpdateDuration() { m_nDuration = DurationMs(m_nSize, m_nBytesPerSec); }

int CSoundBufferBase::SetVolume(int percent)
{
    if (!m_pBuffer || !(m_nCapsFlags & DSBCAPS_CTRLVOLUME))
        return 0;
    const HRESULT hr = m_pBuffer->SetVolume(PercentToVolume(percent));
    if (hr != DS_OK) {
        DSND_REPORT(hr);
        return 0;
    }
    return 1;
}

int CSoundBufferBase::Stop()
{
    if (!m_pBuffer)
        return 0;
    const HRESULT hr = m_pBuffer->Stop();
    if (hr != DS_OK) {
        DSND_REPORT(hr);
        return 0;
    }
    // DirectSound keeps the play position on a stop, so without this the next start would go on
    // from the middle.
    m_pBuffer->SetCurrentPosition(0);
    return 1;
}

int CSoundBufferBase::IsPlaying()
{
    DWORD status = 0;
    if (!m_pBuffer || m_pBuffer->GetStatus(&status) != DS_OK)
        return 0;
    return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

int CSoundBufferBase::Play(int volumePercent, int panPercent, int pitchPercent, int loop)
{
    if (!m_pBuffer)
        return 0;
    // Records whether everything worked, not whether the sound plays: a missing control or a
    // refused setting makes the answer 0, yet the sound is still started.
    int ok = 1;
    HRESULT hr;
    if (m_nCapsFlags & DSBCAPS_CTRLVOLUME) {
        if ((hr = m_pBuffer->SetVolume(PercentToVolume(volumePercent))) != DS_OK) {
            DSND_REPORT(hr);
            ok = 0;
        }
    } else {
        ok = 0;
    }
    if (m_nCapsFlags & DSBCAPS_CTRLPAN) {
        if ((hr = m_pBuffer->SetPan(PercentToPan(panPercent))) != DS_OK) {
            DSND_REPORT(hr);
            ok = 0;
        }
    } else {
        ok = 0;
    }
    const std::int64_t pitch = pitchPercent;
    const std::int64_t wanted = m_nBaseFrequency + pitch * m_nBaseFrequency / 100;
    // A base of 22050 Hz with pitch 50 gives 33075. Pitch -100 asks for 0, which DirectSound takes
    // as the original rate, so it is raised to 101.
    const DWORD frequency = wanted > kMaxFrequency ? kMaxFrequency : wanted < kMinFrequency ? kMinFrequency : static_cast<DWORD>(wanted);
    if (m_nCapsFlags & DSBCAPS_CTRLFREQUENCY) {
        if ((hr = m_pBuffer->SetFrequency(frequency)) != DS_OK) {
            DSND_REPORT(hr);
            ok = 0;
        } else {
            m_nFrequency = frequency;
        }
    } else {
        ok = 0;
    }
    // The data rate follows the pitch; where the frequency was clamped (a pitch of -100 % asks
    // for 0 Hz) it follows the clamped frequency instead, so it never reaches 0.
    std::int64_t bytesPerSec = m_nBaseBytesPerSec + pitch * m_nBaseBytesPerSec / 100;
    // A base of 22050 Hz and 44100 bytes per second with pitch 400 asks for 110250 Hz, is held at
    // 99999 and gives 44100 * 99999 / 22050 = 199998 bytes per second.
    if (static_cast<std::int64_t>(frequency) != wanted && m_nBaseFrequency > 0)
        bytesPerSec = static_cast<std::int64_t>(m_nBaseBytesPerSec) * frequency / m_nBaseFrequency;
    m_nBytesPerSec = static_cast<DWORD>(std::clamp<std::int64_t>(bytesPerSec, 1, 0xFFFFFFFF));
    UpdateDuration();
    // The choice stays in m_nPlayFlags, so a later Start without Play loops or not as the last
    // Play did.
    if (loop)
        m_nPlayFlags |= DSBPLAY_LOOPING;
    else
        m_nPlayFlags &= ~DSBPLAY_LOOPING;
    // Started last, so that volume, pan and pitch hold from the first sample.
    if (!Start())
        ok = 0;
    return ok;
}

int CSoundBufferBase::Start()
{
    if (!m_pBuffer)
        return 0;
    const HRESULT hr = m_pBuffer->Play(0, 0, m_nPlayFlags);
    if (hr != DS_OK) {
        DSND_REPORT(hr);
        return 0;
    }
    return 1;
}

CSoundBuffer::CSoundBuffer(DirectSoundMgr* mgr, IDirectSoundBuffer* buffer, const WAVEFORMATEX& format, DWORD size)
{
    m_pBuffer = buffer;
    m_pMgr = mgr;
    ReadBufferState(buffer);
    m_nBaseFrequency = format.nSamplesPerSec;
    m_nBaseBytesPerSec = m_nBytesPerSec = format.nAvgBytesPerSec;
    m_nSize = size;
    UpdateDuration();
    m_pSound = this;
    // The sound is its own first voice, so a single playback needs no duplicate.
    m_voices.push_back(this);
}

CSoundBuffer::~CSoundBuffer()
{
    for (CSoundBufferBase* voice : m_voices) {
        // This object is in its own list and must not delete itself; the other voices are owned
        // through it.
        if (voice == this)
            continue;
        if (voice->m_pBuffer)
            voice->m_pBuffer->Release();
        delete voice;
    }
}

int CSoundBuffer::StopVoices()
{
    int all = 1;
    // The &= keeps the loop going after a failure, so every voice gets its stop.
    for (CSoundBufferBase* voice : m_voices)
        all &= voice->Stop();
    return all;
}

int CSoundBuffer::PlayVoice(int volumePercent, int panPercent, int pitchPercent, int loop)
{
    CSoundBufferBase* voice = GetFreeVoice();
    return voice ? voice->Play(volumePercent, panPercent, pitchPercent, loop) : 0;
}

// Voices stand in order of last use: the chosen one moves to the back, so the search meets the
// longest unused ones first. The list grows by a duplicate only when no voice is idle.
CSoundBufferBase* CSoundBuffer::GetFreeVoice()
{
    if (!m_pMgr || !m_pMgr->IsRunning())
        return nullptr;
    auto it = m_voices.begin();
    for (; it != m_voices.end(); ++it) {
        CSoundBufferBase* voice = *it;
        if (!voice->m_bUsableVoice || !voice->m_pBuffer)
            continue;
        DWORD status = 0;
        const HRESULT hr = voice->m_pBuffer->GetStatus(&status);
        if (hr != DS_OK)
            DSND_REPORT(hr);
        // A voice whose status cannot be read is taken as idle.
        if (hr != DS_OK || !(status & DSBSTATUS_PLAYING))
            break;
    }
    CSoundBufferBase* voice = nullptr;
    if (it != m_voices.end()) {
        voice = *it;
        m_voices.erase(it);
    } else {
        voice = AddVoice(1);
        if (!voice)
            return nullptr;
        m_voices.pop_front();  // AddVoice put it at the head
    }
    // A reused voice may still carry the pitch of its last playback, so it takes the sound's
    // current base values again.
    voice->m_nBaseVolume = m_nBaseVolume;
    voice->m_nBasePan = m_nBasePan;
    voice->m_nBaseFrequency = voice->m_nFrequency = m_nBaseFrequency;
    m_voices.push_back(voice);
    return voice;
}

CSoundBufferBase* CSoundBuffer::AddVoice(int usable)
{
    if (!m_pMgr || !m_pMgr->IsRunning() || !m_pBuffer)
        return nullptr;
    auto voice = std::make_unique<CSoundVoice>();
    // The state is read from the sound's own buffer, since the duplicate does not exist yet.
    // Duplicates share its sample memory, so data written to the sound is heard in them too.
    voice->ReadBufferState(m_pBuffer);
    voice->m_nBaseFrequency = voice->m_nFrequency;
    IDirectSoundBuffer* duplicate = nullptr;
    const HRESULT hr = m_pMgr->GetDevice()->DuplicateSoundBuffer(m_pBuffer, &duplicate);
    if (hr != DS_OK) {
        DSND_REPORT(hr);
        return nullptr;
    }
    voice->m_pBuffer = duplicate;
    voice->m_pMgr = m_pMgr;
    voice->m_pSound = this;
    voice->m_nSize = m_nSize;
    voice->m_nBaseBytesPerSec = m_nBaseBytesPerSec;
    voice->m_nBytesPerSec = m_nBytesPerSec;
    voice->UpdateDuration();
    voice->m_bUsableVoice = usable;
    // The list holds plain pointers, so ownership passes to the sound here; on the earlier returns
    // the unique_ptr frees the voice.
    m_voices.push_front(voice.release());
    return m_voices.front();
}

int CSoundBuffer::Fade(int targetPercent, DWORD milliseconds, int stopAtEnd)
{
    if (!m_pMgr || !m_pMgr->IsRunning())
        return 0;
    targetPercent = std::clamp(targetPercent, 0, 100);
    // Drops a running fade first, so that two fades never pull at the same sound.
    m_pMgr->RemoveEffects(this, kSoundEffectFade);
    if (milliseconds == 0) {
        SetVolume(targetPercent);
        return 1;
    }
    // The fade starts from the volume the buffer has now, so replacing a half-finished fade causes
    // no jump: -1000 starts it at 50 percent. If the volume cannot be read, 0 stands in, which is
    // 100 percent.
    LONG volume = 0;
    if (m_pBuffer) {
        const HRESULT hr = m_pBuffer->GetVolume(&volume);
        if (hr != DS_OK) {
            DSND_REPORT(hr);
            volume = 0;
        }
    }
    m_pMgr->AddEffect(std::make_unique<CSoundFade>(this, VolumeToPercent(volume), targetPercent, milliseconds, timeGetTime(), stopAtEnd));
    return 1;
}

int CSoundBuffer::WriteData(const BYTE* data, DWORD size, int to8Bit)
{
    if (!m_pBuffer || !data)
        return 0;
    void* part[2] = {nullptr, nullptr};
    DWORD bytes[2] = {0, 0};
    // The flag locks the whole buffer whatever the size says. DirectSound may answer with two
    // parts, the second one null and 0 bytes long when the first covers everything.
    HRESULT hr = m_pBuffer->Lock(0, size, &part[0], &bytes[0], &part[1], &bytes[1], DSBLOCK_ENTIREBUFFER);
    if (hr != DS_OK) {
        DSND_REPORT(hr);
        return 0;
    }
    // Never past the data given, whatever the buffer holds.
    const BYTE* from = data;
    // Counts bytes written to the buffer, not bytes read: with to8Bit each one takes two bytes of
    // data, so data must hold twice the size.
    DWORD left = size;
    for (int i = 0; i < 2; ++i) {
        auto* to = static_cast<BYTE*>(part[i]);
        const DWORD n = std::min(bytes[i], left);
        if (to8Bit) {
            for (DWORD k = 0; k < n; ++k, from += 2) {
                // Joins low and high byte to a signed sample, then shifts it to the unsigned range
                // of 8-bit PCM: -32768 gives 0, 0 gives 128 and 32767 gives 255.
                const int s = static_cast<std::int16_t>(from[0] | (from[1] << 8));
                to[k] = static_cast<BYTE>((s + 32768) >> 8);
            }
        } else if (n > 0) {
            std::copy(from, from + n, to);
            from += n;
        }
        left -= n;
    }
    // Unlock gets the pointers and lengths exactly as Lock gave them, even when less was written.
    hr = m_pBuffer->Unlock(part[0], bytes[0], part[1], bytes[1]);
    if (hr != DS_OK) {
        DSND_REPORT(hr);
        return 0;
    }
    return 1;
}
