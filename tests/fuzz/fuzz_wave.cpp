// RIFF WAVE images: the chunk walk, then the ADPCM to PCM conversion of what it found.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "libs/DSndMgr/Wave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WAVEFORMATEX format{};
    std::span<const BYTE> extra;
    const BYTE* samples = nullptr;
    DWORD length = 0;
    if (!ParseWaveChunks(data, size, &format, &extra, &samples, &length))
        return 0;
    WAVEFORMATEX target{};
    std::vector<BYTE> pcm;
    ConvertWaveToPcm(format, extra, samples, length, &target, &pcm);
    return 0;
}
