// Ogg Vorbis sound entries decoded to PCM.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rez/Decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WAVEFORMATEX format{};
    std::vector<std::uint8_t> pcm;
    COggDecoder decoder;
    decoder.Decode(data, size, format, pcm);
    return 0;
}
