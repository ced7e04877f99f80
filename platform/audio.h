#pragma once
// The software mixer behind platform/dsound.h. The real backend mixes on the SDL audio
// callback; the headless one has no thread and renders only when asked, so tests can check
// what was mixed sample by sample.
#include "platform/dsound.h"

#include <cstddef>
#include <cstdint>

namespace platform {

enum class AudioBackend {
    Auto,      // headless when BRAKKEL_HEADLESS is set, else the SDL device
    Sdl,       // the SDL audio device (fails without one)
    Headless,  // offline rendering through RenderAudio
    None,      // no device at all: DirectSoundCreate fails
};

// Chooses what later DirectSoundCreate calls open.
void SetAudioBackend(AudioBackend backend);

// The device's output rate in frames per second (stereo 16-bit frames); 0 for no device.
int AudioOutputRate(IDirectSound* sound);

// Headless devices only: mixes the next `frames` stereo frames (left, right interleaved)
// into `out`, advancing every playing buffer. False for a real device, which mixes itself.
bool RenderAudio(IDirectSound* sound, std::int16_t* out, std::size_t frames);

// The rate of headless devices.
constexpr int kHeadlessAudioRate = 44100;

}  // namespace platform
