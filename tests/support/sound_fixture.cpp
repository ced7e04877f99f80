/*
 * Builds wave files in memory and pulls rendered audio back out of a sound device. PcmWave stacks
 * the pieces: FormatChunk serialises the format field by field, and RiffImage wraps it and the
 * sample bytes into chunks. Numbers go out low byte first through Put16 and Put32, so the images
 * depend on neither struct padding nor the host's byte order.
 */
#include "support/sound_fixture.h"

#include <gtest/gtest.h>

namespace soundtest {

namespace {
void Put16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
}  // namespace

WAVEFORMATEX PcmFormat(int channels, int bits, int rate)
{
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = static_cast<WORD>(bits);
    // Bytes per frame, which the byte rate below needs: 2 channels of 16 bits give 4, and at 22050
    // Hz that makes 88200 bytes per second.
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> out;
    for (std::int16_t s : samples)
        Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

std::vector<std::uint8_t> RiffImage(const std::vector<Chunk>& chunks)
{
    std::vector<std::uint8_t> body{'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        // The unpadded length: a 3-byte body is written as 3 but takes up 4 bytes, since the next
        // chunk has to start at an even offset.
        Put32(body, static_cast<std::uint32_t>(c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.body.size() % 2)
            body.push_back(0);
    }
    std::vector<std::uint8_t> image{'R', 'I', 'F', 'F'};
    // Counts from "WAVE" on, pad bytes included, so it is 8 less than the length of the image.
    Put32(image, static_cast<std::uint32_t>(body.size()));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

std::vector<std::uint8_t> FormatChunk(const WAVEFORMATEX& f, const std::vector<std::uint8_t>& extra)
{
    std::vector<std::uint8_t> out;
    Put16(out, f.wFormatTag);
    Put16(out, f.nChannels);
    Put32(out, f.nSamplesPerSec);
    Put32(out, f.nAvgBytesPerSec);
    Put16(out, f.nBlockAlign);
    Put16(out, f.wBitsPerSample);
    // Plain PCM ends here at 16 bytes; otherwise the extra size follows, giving 18 bytes plus the
    // extra ones.
    if (!extra.empty() || f.wFormatTag != WAVE_FORMAT_PCM) {
        Put16(out, static_cast<unsigned>(extra.size()));
        out.insert(out.end(), extra.begin(), extra.end());
    }
    return out;
}

std::vector<std::uint8_t> PcmWave(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& data)
{
    return RiffImage({{"fmt ", FormatChunk(format)}, {"data", data}});
}

std::vector<std::int16_t> Render(IDirectSound* device, std::size_t frames)
{
    // Two samples per frame, prefilled with a non-zero value so that samples the renderer leaves
    // untouched can't pass for silence.
    std::vector<std::int16_t> out(frames * 2, 12345);
    EXPECT_TRUE(platform::RenderAudio(device, out.data(), frames));
    return out;
}

}  // namespace soundtest
