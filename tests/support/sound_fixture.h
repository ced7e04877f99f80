#pragma once
// Shared helpers of the sound tests: wave images and formats built in the test, and a
// headless sound device whose output is rendered on demand.
#include <gtest/gtest.h>

#include "libs/DSndMgr/DSndMgr.h"
#include "platform/audio.h"
#include "platform/mmreg.h"

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

WAVEFORMATEX PcmFormat(int channels, int bits, int rate);

// 16-bit samples as little-endian bytes.
std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples);

// A RIFF WAVE image: the chunks in the order given, each an id and its body.
struct Chunk {
    std::string id;
    std::vector<std::uint8_t> body;
};
std::vector<std::uint8_t> RiffImage(const std::vector<Chunk>& chunks);
// The body of a "fmt " chunk (with cbSize and the extra bytes when `extra` is not empty or the
// format is not PCM).
std::vector<std::uint8_t> FormatChunk(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& extra = {});
// A whole PCM wave image.
std::vector<std::uint8_t> PcmWave(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& data);

// Renders `frames` stereo frames from a headless device.
std::vector<std::int16_t> Render(IDirectSound* device, std::size_t frames);

// A sound manager on a headless device, for a test's lifetime.
class HeadlessSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        ASSERT_EQ(m_mgr.Init(nullptr, DSSCL_NORMAL), 1);
    }
    void TearDown() override
    {
        m_mgr.Term();
        platform::SetAudioBackend(platform::AudioBackend::Auto);
    }

    CSoundMgr m_mgr;
};

}  // namespace soundtest
