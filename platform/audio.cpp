/*
 * Implements the DirectSound interfaces with a software mixer. A device makes sound buffers, and
 * each of them enters itself in the mixer core it shares with the device. Render lets every
 * playing buffer add its samples to a wide accumulator, then scales and clamps the sums to 16-bit
 * stereo. It is driven by SDL's audio thread, or by RenderAudio on a headless device. The core's
 * lock keeps play state and samples consistent between that thread and the callers, and shared
 * ownership keeps the core alive until the device and its last buffer are gone.
 */
#include "platform/audio.h"

#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Read when a device is created, so a change does not affect devices already open.
std::atomic<platform::AudioBackend> g_backend{platform::AudioBackend::Auto};

// Gains are 16.16 fixed point; unity is exact, so a buffer at full volume mixes bit-exact.
constexpr int kGainShift = 16;
constexpr std::int32_t kUnityGain = 1 << kGainShift;
constexpr std::size_t kMixChunk = 1024;  // frames mixed per accumulator pass
constexpr std::uint64_t kUnitStep = std::uint64_t{1} << 32;  // one source frame per output frame

// Converts hundredths of a decibel to a factor of 10^(centibels / 2000). For example, -600 gives
// about 0.501, or 32846 in fixed point. Both ends are handled apart: the minimum and below is true
// silence, and values above 0 do not amplify. Sums of volume and pan may therefore go below the
// minimum.
std::int32_t GainOf(LONG centibels)
{
    if (centibels <= DSBVOLUME_MIN)
        return 0;
    if (centibels >= 0)
        return kUnityGain;
    return static_cast<std::int32_t>(std::lround(kUnityGain * std::pow(10.0, centibels / 2000.0)));
}

// Shared by a buffer and its duplicates, so new samples written through one are heard in all of
// them. frames counts whole frames only; spare bytes at the end are not played.
struct PcmData {
    WAVEFORMATEX format{};
    std::vector<std::uint8_t> bytes;
    std::uint32_t frames = 0;
};

class SoundBuffer;

// What the device and its buffers share; `lock` guards every buffer's play state and the
// sample bytes, and is held by the audio thread while it mixes.
struct MixerCore {
    explicit MixerCore(int outputRate) : rate(outputRate) {}
    std::mutex lock;
    int rate;  // fixed before the first buffer exists
    // Plain pointers without ownership: a buffer adds itself when constructed and takes itself out
    // in its last Release.
    std::vector<SoundBuffer*> buffers;
    // Allocated once with room for a left and a right sum per frame, so that mixing on the audio
    // thread needs no memory allocation.
    std::vector<std::int64_t> accumulator = std::vector<std::int64_t>(kMixChunk * 2);

    void Render(std::int16_t* out, std::size_t frames);
};

// Brings both sample sizes to the signed 16-bit range. The index counts samples, not bytes.
template <int Bits>
inline std::int32_t SampleAt(const std::uint8_t* data, std::size_t index)
{
    if constexpr (Bits == 8) {
        // 8-bit samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        return (static_cast<std::int32_t>(data[index]) - 128) * 256;
    } else {
        std::int16_t s;
        // Copied, because the byte pointer promises no alignment for a 16-bit read.
        std::memcpy(&s, data + index * 2, 2);
        return s;
    }
}

// Mixes `count` frames of a stretch in which the frame after the current one always exists.
template <int Bits, int Channels>
void MixRun(const std::uint8_t* data, std::uint64_t& position, std::uint64_t step, std::int32_t gainLeft,
            std::int32_t gainRight, std::int64_t* __restrict acc, std::size_t count)
{
    std::uint64_t pos = position;  // a local, so stores into the accumulator cannot touch it
    for (std::size_t i = 0; i < count; ++i) {
        // The upper 32 bits of the position are the frame, and the next 16 bits are the fraction
        // used to interpolate.
        const std::size_t frame = static_cast<std::size_t>(pos >> 32);
        const std::int32_t frac = static_cast<std::int32_t>((pos >> 16) & 0xFFFF);
        const std::size_t at = frame * Channels;
        std::int32_t s0 = SampleAt<Bits>(data, at);
        std::int32_t s1 = SampleAt<Bits>(data, at + Channels);
        // A straight line between two frames: from 100 to 200 with a fraction of 0x8000 gives 150.
        // The product needs 64 bits, since a difference of up to 65535 times the fraction does not
        // fit in 32.
        const std::int64_t left = s0 + ((static_cast<std::int64_t>(s1 - s0) * frac) >> 16);
        if constexpr (Channels == 1) {
            acc[2 * i] += left * gainLeft;
            acc[2 * i + 1] += left * gainRight;
        } else {
            s0 = SampleAt<Bits>(data, at + 1);
            s1 = SampleAt<Bits>(data, at + 1 + Channels);
            const std::int64_t right = s0 + ((static_cast<std::int64_t>(s1 - s0) * frac) >> 16);
            acc[2 * i] += left * gainLeft;
            acc[2 * i + 1] += right * gainRight;
        }
        pos += step;
    }
    position = pos;
}

// The same at the output rate on a whole frame: nothing to interpolate, and the loop vectorises.
template <int Bits, int Channels>
void MixRunUnitStep(const std::uint8_t* data, std::uint64_t& position, std::uint64_t, std::int32_t gainLeft,
                    std::int32_t gainRight, std::int64_t* __restrict acc, std::size_t count)
{
    // The position has no fraction here, so one index computed up front serves the whole run.
    const std::size_t first = static_cast<std::size_t>(position >> 32) * Channels;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t left = SampleAt<Bits>(data, first + i * Channels);
        const std::int64_t right = Channels == 1 ? left : SampleAt<Bits>(data, first + i * Channels + 1);
        acc[2 * i] += left * gainLeft;
        acc[2 * i + 1] += right * gainRight;
    }
    position += static_cast<std::uint64_t>(count) << 32;
}

using MixRunFn = void (*)(const std::uint8_t*, std::uint64_t&, std::uint64_t, std::int32_t, std::int32_t,
                          std::int64_t*, std::size_t);

// Chosen once per buffer, so the inner loops contain no tests of the format.
struct MixRuns {
    MixRunFn interpolating;
    MixRunFn unitStep;
};

// Relies on ValidPcm having passed the format; anything that is not 8-bit or mono is taken as
// 16-bit or stereo.
MixRuns MixRunsFor(const WAVEFORMATEX& f)
{
    if (f.wBitsPerSample == 8)
        return f.nChannels == 1 ? MixRuns{MixRun<8, 1>, MixRunUnitStep<8, 1>} : MixRuns{MixRun<8, 2>, MixRunUnitStep<8, 2>};
    return f.nChannels == 1 ? MixRuns{MixRun<16, 1>, MixRunUnitStep<16, 1>} : MixRuns{MixRun<16, 2>, MixRunUnitStep<16, 2>};
}

class SoundBuffer final : public IDirectSoundBuffer {
public:
    SoundBuffer(std::shared_ptr<MixerCore> core, std::shared_ptr<PcmData> data, DWORD flags)
        : m_core(std::move(core)), m_data(std::move(data)), m_flags(flags), m_frequency(m_data->format.nSamplesPerSec),
          m_mixRuns(MixRunsFor(m_data->format))
    {
        // The step has to be set before the buffer joins the list, because the audio thread may
        // call MixInto as soon as the lock is free.
        UpdateStep();
        std::lock_guard<std::mutex> hold(m_core->lock);
        m_core->buffers.push_back(this);
    }

    // A duplicate: the same data and flags, the original's volume, pan and frequency.
    SoundBuffer(const SoundBuffer& original, const std::lock_guard<std::mutex>&)
        : m_core(original.m_core), m_data(original.m_data), m_flags(original.m_flags), m_volume(original.m_volume),
          m_pan(original.m_pan), m_frequency(original.m_frequency), m_mixRuns(original.m_mixRuns)
    {
        // The gains are not copied, so they are worked out from the copied volume and pan. The
        // guard parameter shows that the caller holds the core's lock; taking it here again would
        // deadlock. A duplicate starts stopped at position 0, whatever the original is doing.
        UpdateGains();
        UpdateStep();
        m_core->buffers.push_back(this);
    }

    const std::shared_ptr<MixerCore>& Core() const { return m_core; }

    DWORD AddRef() override { return ++m_refs; }

    DWORD Release() override
    {
        const DWORD left = --m_refs;
        if (left == 0) {
            {
                // Leaves the list under the lock, so Render cannot meet a deleted buffer. The
                // inner scope frees the lock before the delete, which may destroy the core and its
                // mutex with it.
                std::lock_guard<std::mutex> hold(m_core->lock);
                auto& list = m_core->buffers;
                list.erase(std::remove(list.begin(), list.end(), this), list.end());
            }
            delete this;
        }
        return left;
    }

    HRESULT GetCaps(DSBCAPS* caps) override
    {
        if (!caps || caps->dwSize != sizeof(DSBCAPS))
            return DSERR_INVALIDPARAM;
        // Reports software mixing whatever location the creator asked for.
        caps->dwFlags = (m_flags & ~DSBCAPS_LOCHARDWARE) | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = Size();
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }

    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        std::lock_guard<std::mutex> hold(m_core->lock);
        // The start of the current frame in bytes: frame 100 of 16-bit stereo gives 400. Play and
        // write positions are the same, because writers work on a copy and need no distance from
        // the playing point.
        const DWORD at = static_cast<DWORD>(m_pos >> 32) * m_data->format.nBlockAlign;
        if (play)
            *play = at;
        if (write)
            *write = at;
        return DS_OK;
    }

    HRESULT GetFormat(WAVEFORMATEX* format) override
    {
        if (!format)
            return DSERR_INVALIDPARAM;
        *format = m_data->format;
        format->cbSize = 0;
        return DS_OK;
    }

    // As with pan and frequency, the value can be read only if the buffer was created with the
    // matching control flag.
    HRESULT GetVolume(LONG* volume) override
    {
        if (!volume)
            return DSERR_INVALIDPARAM;
        if (!(m_flags & DSBCAPS_CTRLVOLUME))
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> hold(m_core->lock);
        *volume = m_volume;
        return DS_OK;
    }

    HRESULT GetPan(LONG* pan) override
    {
        if (!pan)
            return DSERR_INVALIDPARAM;
        if (!(m_flags & DSBCAPS_CTRLPAN))
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> hold(m_core->lock);
        *pan = m_pan;
        return DS_OK;
    }

    HRESULT GetFrequency(DWORD* frequency) override
    {
        if (!frequency)
            return DSERR_INVALIDPARAM;
        if (!(m_flags & DSBCAPS_CTRLFREQUENCY))
            return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> hold(m_core->lock);
        *frequency = m_frequency;
        return DS_OK;
    }

    // Looping is reported only during play, since Stop leaves m_looping as it was.
    HRESULT GetStatus(DWORD* status) override
    {
        if (!status)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(m_core->lock);
        *status = (m_playing ? DSBSTATUS_PLAYING : 0) | (m_playing && m_looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }

    // Treats the buffer as a ring. With a size of 1000, offset 900 and 300 bytes, the first part
    // is the 100 bytes up to the end and the second the 200 bytes at the start.
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD flags) override
    {
        if (!part1 || !bytes1)
            return DSERR_INVALIDPARAM;
        const DWORD size = Size();
        if (flags & DSBLOCK_FROMWRITECURSOR) {
            DWORD write = 0;
            // Takes the core's lock itself, so it has to be called before this method holds it.
            GetCurrentPosition(nullptr, &write);
            offset = write;
        }
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = size;
        }
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        // A filled staging copy is the mark of an open lock, so a second Lock is refused until
        // Unlock succeeds.
        if (!m_staging.empty())
            return DSERR_INVALIDCALL;
        // Writers get a copy, so the audio thread never reads bytes while they change.
        try {
            std::lock_guard<std::mutex> hold(m_core->lock);
            m_staging = m_data->bytes;
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        m_lockOffset = offset;
        m_lockBytes = bytes;
        const DWORD first = std::min(bytes, size - offset);
        *part1 = m_staging.data() + offset;
        *bytes1 = first;
        if (part2)
            *part2 = first < bytes ? m_staging.data() : nullptr;
        if (bytes2)
            *bytes2 = bytes - first;
        if (!part2)
            m_lockBytes = first;  // the caller takes one region only
        return DS_OK;
    }

    // Accepts only the pointers Lock handed out and no more bytes than it granted. A refused call
    // keeps the staging copy, so the buffer stays locked and Unlock can be called again.
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override
    {
        if (m_staging.empty())
            return DSERR_INVALIDCALL;
        const DWORD size = Size();
        const DWORD first = std::min(m_lockBytes, size - m_lockOffset);
        if (part1 != m_staging.data() + m_lockOffset || bytes1 > first ||
            (part2 && (part2 != m_staging.data() || bytes2 > m_lockBytes - first)))
            return DSERR_INVALIDPARAM;
        {
            std::lock_guard<std::mutex> hold(m_core->lock);
            // Only the bytes the caller reports are copied back; other changes in the staging copy
            // are lost.
            std::memcpy(m_data->bytes.data() + m_lockOffset, part1, bytes1);
            if (part2)
                std::memcpy(m_data->bytes.data(), part2, bytes2);
        }
        // Swapping with an empty vector frees the memory as well as marking the buffer unlocked;
        // clear would keep the capacity.
        std::vector<std::uint8_t>().swap(m_staging);
        return DS_OK;
    }

    // Starts from the current position without rewinding. On a buffer that is already playing,
    // only the loop setting changes.
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        std::lock_guard<std::mutex> hold(m_core->lock);
        m_playing = true;
        m_looping = (flags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD offset) override
    {
        if (offset >= Size())
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(m_core->lock);
        // Rounds down to a whole frame: byte 7 with 4-byte frames gives frame 1. The fraction
        // becomes zero, which the unit-step mixing needs.
        m_pos = static_cast<std::uint64_t>(offset / m_data->format.nBlockAlign) << 32;
        return DS_OK;
    }

    HRESULT SetVolume(LONG volume) override
    {
        if (!(m_flags & DSBCAPS_CTRLVOLUME))
            return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(m_core->lock);
        m_volume = volume;
        // Gains are computed when a setting changes, which keeps the costly power function out of
        // the mixing.
        UpdateGains();
        return DS_OK;
    }

    HRESULT SetPan(LONG pan) override
    {
        if (!(m_flags & DSBCAPS_CTRLPAN))
            return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(m_core->lock);
        m_pan = pan;
        UpdateGains();
        return DS_OK;
    }

    HRESULT SetFrequency(DWORD frequency) override
    {
        if (!(m_flags & DSBCAPS_CTRLFREQUENCY))
            return DSERR_CONTROLUNAVAIL;
        // The special value means the format's own rate, so it is replaced before the range check.
        if (frequency == DSBFREQUENCY_ORIGINAL)
            frequency = m_data->format.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(m_core->lock);
        m_frequency = frequency;
        UpdateStep();
        return DS_OK;
    }

    // Keeps the position, so a later Play resumes where the sound stopped.
    HRESULT Stop() override
    {
        std::lock_guard<std::mutex> hold(m_core->lock);
        m_playing = false;
        return DS_OK;
    }

    // The samples are in ordinary memory and cannot be lost, so there is nothing to bring back.
    HRESULT Restore() override { return DS_OK; }

    // Audio thread, under the core's lock.
    void MixInto(std::int64_t* acc, std::size_t frames)
    {
        if (!m_playing)
            return;
        const std::uint32_t count = m_data->frames;
        // Needs at least one frame: with none, lastFrame would wrap round and the remainder by end
        // would divide by zero.
        const std::uint64_t end = static_cast<std::uint64_t>(count) << 32;
        const std::uint64_t lastFrame = end - (std::uint64_t{1} << 32);
        const std::uint8_t* bytes = m_data->bytes.data();
        const int channels = m_data->format.nChannels;
        std::size_t done = 0;
        // Each pass mixes either a run in which a next frame exists or one output frame within the
        // last source frame, until the block is full or a one-shot ends.
        while (done < frames && m_playing) {
            if (m_pos >= end) {
                if (!m_looping) {
                    m_playing = false;  // a one-shot that ends stops and rewinds
                    m_pos = 0;
                    return;
                }
                // The remainder keeps the overshoot past the end, so a loop does not slip in time
                // at each turn.
                m_pos %= end;
            }
            if (m_pos < lastFrame) {
                // Rounds up to the number of output frames that begin before the last source
                // frame. With 10 frames, position 0 and a step of 2, that is 9 / 2 rounded up, or
                // 5: positions 0, 2, 4, 6 and 8.
                const std::uint64_t steps = (lastFrame - m_pos + m_step - 1) / m_step;
                const std::size_t run = static_cast<std::size_t>(std::min<std::uint64_t>(steps, frames - done));
                // The quick path is valid only at exactly one source frame per output frame and
                // with no fraction left over from an earlier rate.
                const bool unit = m_step == kUnitStep && (m_pos & 0xFFFFFFFFu) == 0;
                (unit ? m_mixRuns.unitStep : m_mixRuns.interpolating)(bytes, m_pos, m_step, m_gainLeft, m_gainRight,
                                                                      acc + 2 * done, run);
                done += run;
                continue;
            }
            // The last frame leans toward the first one when looping, else holds.
            const std::int32_t frac = static_cast<std::int32_t>((m_pos >> 16) & 0xFFFF);
            for (int c = 0; c < 2; ++c) {
                // A mono sound has just channel 0, which feeds both sides.
                const int ch = channels == 1 ? 0 : c;
                const std::int32_t s0 = Sample(static_cast<std::size_t>(count - 1) * channels + ch);
                const std::int32_t s1 = m_looping ? Sample(static_cast<std::size_t>(ch)) : s0;
                const std::int64_t s = s0 + ((static_cast<std::int64_t>(s1 - s0) * frac) >> 16);
                acc[2 * done + c] += s * (c == 0 ? m_gainLeft : m_gainRight);
            }
            m_pos += m_step;
            ++done;
        }
        if (m_pos >= end) {
            // Ended with the last frame mixed: report it stopped now, not a callback later.
            if (m_looping) {
                m_pos %= end;
            } else {
                m_playing = false;
                m_pos = 0;
            }
        }
    }

private:
    // Private, so that a buffer ends only through Release, which first takes it off the core's
    // list.
    ~SoundBuffer() override = default;

    DWORD Size() const { return static_cast<DWORD>(m_data->bytes.size()); }

    std::int32_t Sample(std::size_t index) const
    {
        return m_data->format.wBitsPerSample == 8 ? SampleAt<8>(m_data->bytes.data(), index)
                                                  : SampleAt<16>(m_data->bytes.data(), index);
    }

    // Pan takes its amount off the other side only; the louder side keeps the volume.
    void UpdateGains()
    {
        // With volume -500 and pan 1000 the left side gets -1500 and the right side stays at -500.
        m_gainLeft = GainOf(m_volume - std::max<LONG>(m_pan, 0));
        m_gainRight = GainOf(m_volume + std::min<LONG>(m_pan, 0));
    }

    // Source frames per output frame in 32.32 fixed point: 22050 Hz on a 44100 Hz output gives
    // half a frame, 0x80000000.
    void UpdateStep() { m_step = (static_cast<std::uint64_t>(m_frequency) << 32) / static_cast<std::uint64_t>(m_core->rate); }

    std::atomic<DWORD> m_refs{1};
    // Keeps the core valid for a buffer that is released after its device.
    const std::shared_ptr<MixerCore> m_core;
    const std::shared_ptr<PcmData> m_data;
    const DWORD m_flags;
    // Guarded by the core's lock:
    LONG m_volume = 0;
    LONG m_pan = 0;
    DWORD m_frequency;
    std::int32_t m_gainLeft = kUnityGain;
    std::int32_t m_gainRight = kUnityGain;
    std::uint64_t m_step = 0;
    std::uint64_t m_pos = 0;  // frames, 32.32 fixed point
    bool m_playing = false;
    bool m_looping = false;
    const MixRuns m_mixRuns;
    // Window thread only:
    std::vector<std::uint8_t> m_staging;
    DWORD m_lockOffset = 0;
    DWORD m_lockBytes = 0;

    friend struct MixerCore;
};

// Writes interleaved left and right samples and holds the lock for the whole request. Large
// requests are split to fit the accumulator: 2500 frames become 1024, 1024 and 452.
void MixerCore::Render(std::int16_t* out, std::size_t frames)
{
    std::lock_guard<std::mutex> hold(lock);
    while (frames > 0) {
        const std::size_t n = std::min(frames, kMixChunk);
        std::int64_t* acc = accumulator.data();
        std::fill(acc, acc + 2 * n, 0);
        for (SoundBuffer* buffer : buffers)
            buffer->MixInto(acc, n);
        for (std::size_t i = 0; i < 2 * n; ++i) {
            // Scaled and clamped only after all buffers are summed, so loud parts that cancel out
            // do not clip on the way. The sums are 64-bit because two full-scale samples at unity
            // gain already exceed 32 bits.
            const std::int64_t v = acc[i] >> kGainShift;
            out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
        }
        out += 2 * n;
        frames -= n;
    }
}

// Admits just the formats the mixing loops are built for. The block size has to agree, as in 2
// channels * 16 bits / 8 = 4, since positions and frame counts are computed from it.
bool ValidPcm(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

class SoundDevice final : public IDirectSound {
public:
    SoundDevice(std::shared_ptr<MixerCore> core, SDL_AudioDeviceID sdlDevice) : m_core(std::move(core)), m_sdlDevice(sdlDevice) {}

    const std::shared_ptr<MixerCore>& Core() const { return m_core; }
    // SDL numbers the devices it opens from above zero, so 0 can stand for no device.
    bool IsHeadless() const { return m_sdlDevice == 0; }

    DWORD AddRef() override { return ++m_refs; }

    DWORD Release() override
    {
        const DWORD left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override
    {
        if (outer)
            return DSERR_NOAGGREGATION;
        if (!desc || !buffer || desc->dwSize != sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER)
            return DSERR_UNSUPPORTED;  // we mix ourselves; nobody writes the output directly
        if (!desc->lpwfxFormat || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        if (!ValidPcm(*desc->lpwfxFormat))
            return DSERR_BADFORMAT;
        try {
            auto data = std::make_shared<PcmData>();
            data->format = *desc->lpwfxFormat;
            // Worked out from the checked fields, so the caller's own figure does not matter.
            data->format.nAvgBytesPerSec = data->format.nSamplesPerSec * data->format.nBlockAlign;
            data->format.cbSize = 0;
            // Fills the buffer with silence, which is the midpoint 0x80 for unsigned 8-bit samples
            // and 0 for signed 16-bit ones.
            data->bytes.assign(desc->dwBufferBytes, data->format.wBitsPerSample == 8 ? 0x80 : 0);
            data->frames = desc->dwBufferBytes / data->format.nBlockAlign;
            *buffer = new SoundBuffer(m_core, std::move(data), desc->dwFlags);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override
    {
        auto* source = dynamic_cast<SoundBuffer*>(original);
        // The cast also yields null for a null pointer or a buffer of another class. The cores
        // have to be the same because this device's lock is the one guarding the source while it
        // is copied.
        if (!source || !duplicate || source->Core() != m_core)
            return DSERR_INVALIDPARAM;
        try {
            std::lock_guard<std::mutex> hold(m_core->lock);
            *duplicate = new SoundBuffer(*source, hold);
        } catch (const std::bad_alloc&) {
            *duplicate = nullptr;
            return DSERR_OUTOFMEMORY;
        }
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD level) override
    {
        // The level is checked for range but not kept, since it has no effect on the mixing.
        return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
    }

private:
    // Closing comes before the members are destroyed, because the callback uses the core through a
    // plain pointer. Buffers that outlive the device stay valid but are no longer heard.
    ~SoundDevice() override
    {
        if (m_sdlDevice != 0) {
            SDL_CloseAudioDevice(m_sdlDevice);  // waits for a running callback
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    std::atomic<DWORD> m_refs{1};
    const std::shared_ptr<MixerCore> m_core;
    const SDL_AudioDeviceID m_sdlDevice;
};

void SdlAudioCallback(void* user, Uint8* stream, int length)
{
    // A frame is 4 bytes, two channels of 16 bits, so 4096 bytes ask for 1024 frames.
    static_cast<MixerCore*>(user)->Render(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 4);
}

// Each failure after the subsystem has started shuts it down again, which keeps SDL's count of
// users balanced. On success the device's destructor does that.
HRESULT OpenSdlDevice(IDirectSound** sound)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return DSERR_NODRIVER;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = SdlAudioCallback;
    std::shared_ptr<MixerCore> core;
    try {
        core = std::make_shared<MixerCore>(want.freq);
    } catch (const std::bad_alloc&) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSERR_OUTOFMEMORY;
    }
    // A plain pointer that stays valid because the SoundDevice made below holds the core.
    want.userdata = core.get();
    SDL_AudioSpec have{};
    // A device opens paused, so the callback cannot run before the rate is known.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSERR_NODRIVER;
    }
    // Only the rate may differ from the request; SDL converts the sample format and channels
    // itself. It has to be stored before a buffer exists, because each buffer computes its step
    // from it.
    core->rate = have.freq;
    *sound = new SoundDevice(std::move(core), device);
    // Started last, once the device object holds the core and the rate is in place.
    SDL_PauseAudioDevice(device, 0);
    return DS_OK;
}

}  // namespace

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** sound, void* outer)
{
    if (!sound)
        return DSERR_INVALIDPARAM;
    *sound = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (device)
        return DSERR_NODRIVER;  // only the default device exists here
    platform::AudioBackend backend = g_backend;
    if (backend == platform::AudioBackend::Auto)
        backend = platform::HeadlessRequested() ? platform::AudioBackend::Headless : platform::AudioBackend::Sdl;
    switch (backend) {
    case platform::AudioBackend::None:
        return DSERR_NODRIVER;
    case platform::AudioBackend::Headless:
        // No thread runs for this device; its sound advances only when RenderAudio is called.
        try {
            *sound = new SoundDevice(std::make_shared<MixerCore>(platform::kHeadlessAudioRate), 0);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        return DS_OK;
    default:
        return OpenSdlDevice(sound);
    }
}

namespace platform {

void SetAudioBackend(AudioBackend backend) { g_backend = backend; }

// Gives 0 for a null pointer or an object that is not one of these devices.
int AudioOutputRate(IDirectSound* sound)
{
    auto* device = dynamic_cast<SoundDevice*>(sound);
    return device ? device->Core()->rate : 0;
}

bool RenderAudio(IDirectSound* sound, std::int16_t* out, std::size_t frames)
{
    auto* device = dynamic_cast<SoundDevice*>(sound);
    // A device played by SDL is refused, since a second reader would move the play positions on
    // and take sound from the speakers. A null output is accepted only for zero frames.
    if (!device || !device->IsHeadless() || (!out && frames > 0))
        return false;
    device->Core()->Render(out, frames);
    return true;
}

}  // namespace platform
