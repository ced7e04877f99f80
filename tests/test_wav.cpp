// WAV images: chunk walking, damaged chunks, PCM of each kind, ADPCM conversion, 8-bit storing.
#include <gtest/gtest.h>

#include "libs/DSndMgr/DSndMgr.h"
#include "libs/DSndMgr/Wave.h"
#include "platform/audio.h"
#include "support/sound_fixture.h"

#include <vector>

using soundtest::Chunk;
using soundtest::FormatChunk;
using soundtest::PcmFormat;
using soundtest::RiffImage;

namespace {

// Holds what ParseWaveChunks hands back. The data pointer aims into the image's own bytes, not at
// a copy, so the vector given to Parse must outlive its use.
struct Parsed {
    int ok = 0;
    WAVEFORMATEX format;
    std::span<const BYTE> extra;
    const BYTE* data = nullptr;
    DWORD size = 0;
};

Parsed Parse(const std::vector<std::uint8_t>& image)
{
    Parsed p;
    p.ok = ParseWaveChunks(image.data(), image.size(), &p.format, &p.extra, &p.data, &p.size);
    return p;
}

// Overwrites four bytes, low byte first as RIFF stores its sizes, so an image can lie about a
// size. There is no bounds check: at + 3 must lie inside the image.
void PutU32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::int16_t> Samples(const std::vector<BYTE>& pcm)
{
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(pcm[i] | (pcm[i + 1] << 8)));
    return out;
}

WAVEFORMATEX AdpcmFormat(WORD tag, int channels, int rate, int blockAlign)
{
    WAVEFORMATEX f;
    f.wFormatTag = tag;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.nBlockAlign = static_cast<WORD>(blockAlign);
    f.wBitsPerSample = 4;
    f.nAvgBytesPerSec = static_cast<DWORD>(rate * blockAlign / 4);
    return f;
}

// One mono MS ADPCM block: predictor 0, delta 16, second sample 100, first sample 50.
const std::vector<std::uint8_t> kMsBlock{0, 16, 0, 100, 0, 50, 0, 0x74, 0x00};
// With coefficients (256, 0) the prediction is simply the previous sample. Nibble 7 gives 100 + 7
// * 16 = 212 and raises the delta to 16 * 614 / 256 = 38; nibble 4 gives 212 + 4 * 38 = 364; the
// two zero nibbles repeat it. The older header sample, 50, comes out first.
const std::vector<std::int16_t> kMsDecoded{50, 100, 212, 364, 364, 364};
// One mono IMA ADPCM block: sample 0, step index 0, then 8 nibbles (low first).
const std::vector<std::uint8_t> kImaBlock{0, 0, 0, 0, 0x07, 0, 0, 0};
// Nibble 7 at step 7 adds 0 + 7 + 3 + 1 = 11 and moves the index up by 8, to step 16. Each zero
// nibble then adds an eighth of the step, rounded down, and lowers the index by one: 11 + 2 = 13,
// then 13 + 1 = 14. One header sample and eight nibbles make nine samples.
const std::vector<std::int16_t> kImaDecoded{0, 11, 13, 14, 15, 16, 17, 18, 19};

}  // namespace

TEST(WaveChunks, FindsTheFormatAndTheDataAfterIt)
{
    const auto format = PcmFormat(2, 16, 22050);
    const std::vector<std::uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8};
    // A LIST chunk of odd size 7 is skipped with its pad byte.
    const auto image = RiffImage({{"fmt ", FormatChunk(format)}, {"LIST", {9, 9, 9, 9, 9, 9, 9}}, {"data", data}});
    const Parsed p = Parse(image);
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(p.format.nChannels, 2);
    EXPECT_EQ(p.format.nSamplesPerSec, 22050u);
    EXPECT_EQ(p.format.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(p.format.nBlockAlign, 4);
    EXPECT_EQ(p.format.wBitsPerSample, 16);
    EXPECT_EQ(p.size, 8u);
    // The terms are the 12-byte RIFF header, the fmt header and its 16 bytes, the LIST header, its
    // 7 bytes with the pad, and the data header: 60 in all. Without the pad the walk would look
    // for the next chunk one byte early.
    EXPECT_EQ(p.data, image.data() + 12 + 8 + 16 + 8 + 8 + 8);
    EXPECT_TRUE(p.extra.empty());
}

TEST(WaveChunks, RefusesWhatIsNotAWaveOrIsDamaged)
{
    const auto fmt = FormatChunk(PcmFormat(1, 16, 22050));
    const std::vector<std::uint8_t> data{1, 2, 3, 4};
    const auto good = RiffImage({{"fmt ", fmt}, {"data", data}});
    // The undamaged image has to parse first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_EQ(Parse(good).ok, 1);

    auto notRiff = good;
    notRiff[0] = 'X';
    auto notWave = good;
    notWave[8] = 'X';
    auto riffTooLong = good;
    PutU32(riffTooLong, 4, static_cast<std::uint32_t>(good.size()));  // claims 8 bytes more
    auto dataTooLong = good;
    // In this 48-byte image the data size sits at offset 40, before 4 payload bytes, so a claim of
    // 5 overshoots by one.
    PutU32(dataTooLong, good.size() - 8, 5);
    auto hugeChunk = good;
    // The fmt payload starts at 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits, so a bounds check
    // on such a sum would let this size through.
    PutU32(hugeChunk, 16, 0xFFFFFFF0u);  // the "fmt " size
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + 11);
    const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 2);
    std::vector<std::uint8_t> extraPastChunk = fmt;
    extraPastChunk.push_back(40);  // cbSize 40 in an 18-byte chunk
    extraPastChunk.push_back(0);

    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"not RIFF", notRiff},
        {"not WAVE", notWave},
        {"RIFF size past the image", riffTooLong},
        {"data size past the image", dataTooLong},
        {"huge chunk size", hugeChunk},
        {"shorter than a header", cut},
        {"truncated", truncated},
        {"data before fmt", RiffImage({{"data", data}, {"fmt ", fmt}})},
        {"no data", RiffImage({{"fmt ", fmt}})},
        {"fmt shorter than 16", RiffImage({{"fmt ", std::vector<std::uint8_t>(fmt.begin(), fmt.begin() + 14)}, {"data", data}})},
        {"extra past its chunk", RiffImage({{"fmt ", extraPastChunk}, {"data", data}})},
    };
    for (const auto& [what, image] : cases)
        EXPECT_EQ(Parse(image).ok, 0) << what;
    WAVEFORMATEX f;
    const BYTE* d = nullptr;
    DWORD n = 0;
    EXPECT_EQ(ParseWaveChunks(nullptr, 100, &f, nullptr, &d, &n), 0);
}

TEST(WaveAdpcm, MicrosoftAdpcmDecodesTo16BitPcm)
{
    const auto format = AdpcmFormat(WAVE_FORMAT_ADPCM, 1, 22050, 9);
    WAVEFORMATEX out;
    std::vector<BYTE> pcm;
    ASSERT_EQ(ConvertWaveToPcm(format, {}, kMsBlock.data(), static_cast<DWORD>(kMsBlock.size()), &out, &pcm), 1);
    EXPECT_EQ(out.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(out.nChannels, 1);
    EXPECT_EQ(out.wBitsPerSample, 16);
    EXPECT_EQ(out.nBlockAlign, 2);
    EXPECT_EQ(out.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(Samples(pcm), kMsDecoded);

    // The format's own coefficient table and samples per block are used; a second block cut
    // short after two nibble bytes still gives its header samples and those four.
    std::vector<std::uint8_t> extra{6, 0, 1, 0, 0, 1, 0, 0};  // 6 per block, one pair (256, 0)
    auto twoBlocks = kMsBlock;
    // Of the second block this keeps the 7-byte header and the byte 0x74, whose two nibbles give
    // 212 and 364 after the header's 50 and 100.
    twoBlocks.insert(twoBlocks.end(), kMsBlock.begin(), kMsBlock.begin() + 8);
    // pcm still holds the first result here, so expecting exactly ten samples also shows that a
    // conversion replaces old contents instead of appending.
    ASSERT_EQ(ConvertWaveToPcm(format, extra, twoBlocks.data(), static_cast<DWORD>(twoBlocks.size()), &out, &pcm), 1);
    auto expected = kMsDecoded;
    expected.insert(expected.end(), {50, 100, 212, 364});
    EXPECT_EQ(Samples(pcm), expected);
    // A predictor outside the table is refused.
    auto badPredictor = kMsBlock;
    // The extra bytes hold one coefficient pair, so 0 is the sole valid predictor and 1 lies just
    // past it.
    badPredictor[0] = 1;
    EXPECT_EQ(ConvertWaveToPcm(format, extra, badPredictor.data(), 9, &out, &pcm), 0);
}

TEST(WaveAdpcm, MicrosoftAdpcmStepsStopGrowingFarPastFullScale)
{
    // Largest nibbles from the largest step: the step triples with every nibble, the samples
    // stay at full scale, and the last two nibbles swing them to the other end.
    std::vector<std::uint8_t> block{0, 0xFF, 0x7F, 0, 0, 0, 0};
    // Eighty nibbles of 7 carry the delta far beyond a 32-bit integer if nothing limits it. An
    // overflow could turn it negative and send samples the wrong way, which the expected run of
    // 32767 would reveal.
    block.insert(block.end(), 40, 0x77);
    // Nibble 8 means -8 in signed 4-bit form, so with a delta that is still huge and positive one
    // step falls from 32767 to the clamp at -32768.
    block.push_back(0x88);
    const auto format = AdpcmFormat(WAVE_FORMAT_ADPCM, 1, 22050, static_cast<int>(block.size()));
    WAVEFORMATEX out;
    std::vector<BYTE> pcm;
    ASSERT_EQ(ConvertWaveToPcm(format, {}, block.data(), static_cast<DWORD>(block.size()), &out, &pcm), 1);
    std::vector<std::int16_t> expected{0, 0};
    expected.insert(expected.end(), 80, 32767);
    expected.insert(expected.end(), {-32768, -32768});
    EXPECT_EQ(Samples(pcm), expected);
}

TEST(WaveAdpcm, ImaAdpcmDecodesTo16BitPcm)
{
    const auto format = AdpcmFormat(WAVE_FORMAT_IMA_ADPCM, 1, 11025, 8);
    WAVEFORMATEX out;
    std::vector<BYTE> pcm;
    ASSERT_EQ(ConvertWaveToPcm(format, {}, kImaBlock.data(), static_cast<DWORD>(kImaBlock.size()), &out, &pcm), 1);
    EXPECT_EQ(out.nAvgBytesPerSec, 22050u);
    EXPECT_EQ(Samples(pcm), kImaDecoded);

    // Stereo: four bytes of each channel in turn; a step index past the table is held at its end.
    const auto stereo = AdpcmFormat(WAVE_FORMAT_IMA_ADPCM, 2, 11025, 16);
    // The left header is sample 0, index 0; the right one is sample 16, index 200. Four nibble
    // bytes for each channel follow, so each yields 1 + 8 samples and the interleaved output 18.
    const std::vector<std::uint8_t> block{0, 0, 0, 0, 0x10, 0x00, 200, 0, 0x07, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(ConvertWaveToPcm(stereo, {}, block.data(), 16, &out, &pcm), 1);
    const auto s = Samples(pcm);
    ASSERT_EQ(s.size(), 18u);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 16);
    EXPECT_EQ(s[2], 11);
    EXPECT_EQ(s[3], 16 + (32767 >> 3));  // index 88, nibble 0
}

TEST(WaveAdpcm, OtherFormatsAreRefused)
{
    WAVEFORMATEX out;
    std::vector<BYTE> pcm;
    auto mp3 = AdpcmFormat(0x55, 1, 22050, 9);
    EXPECT_EQ(ConvertWaveToPcm(mp3, {}, kMsBlock.data(), 9, &out, &pcm), 0);
    auto threeBit = AdpcmFormat(WAVE_FORMAT_ADPCM, 1, 22050, 9);
    threeBit.wBitsPerSample = 3;
    EXPECT_EQ(ConvertWaveToPcm(threeBit, {}, kMsBlock.data(), 9, &out, &pcm), 0);
    // Four bytes are just the mono IMA header, which leaves no room for a nibble.
    auto tinyBlock = AdpcmFormat(WAVE_FORMAT_IMA_ADPCM, 1, 22050, 4);
    EXPECT_EQ(ConvertWaveToPcm(tinyBlock, {}, kImaBlock.data(), 8, &out, &pcm), 0);
    auto tooManySamples = AdpcmFormat(WAVE_FORMAT_IMA_ADPCM, 1, 22050, 8);
    // The extra bytes claim 50 samples per block, but 8 bytes hold 1 + 4 * 2 = 9.
    EXPECT_EQ(ConvertWaveToPcm(tooManySamples, std::vector<BYTE>{50, 0}, kImaBlock.data(), 8, &out, &pcm), 0);
    EXPECT_TRUE(pcm.empty());
}

class WaveSounds : public soundtest::HeadlessSoundTest {
protected:
    // Renders from the whole device, two interleaved values per frame, so a sound started earlier
    // and still running could be mixed in. Play is checked with EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::vector<std::int16_t> PlayAndRender(CSoundBuffer* sound, std::size_t frames)
    {
        EXPECT_EQ(sound->Play(100, 0, 0, 0), 1);
        return soundtest::Render(m_mgr.GetDevice(), frames);
    }
};

TEST_F(WaveSounds, PcmOfEachKindPlays)
{
    // Unsigned 8-bit samples are centred on 0x80, so 0xC0 plays as 64 * 256 = 16384 on both sides.
    // The fourth byte is silence: it is not rendered here and adds nothing if it is still due when
    // the stereo sound starts.
    const auto mono8 = soundtest::PcmWave(PcmFormat(1, 8, 44100), {0x80, 0xC0, 0x40, 0x80});
    CSoundBuffer* s = m_mgr.CreateFromWave(mono8.data(), mono8.size(), 0x100EA, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(PlayAndRender(s, 3), (std::vector<std::int16_t>{0, 0, 16384, 16384, -16384, -16384}));

    const auto stereo16 = soundtest::PcmWave(PcmFormat(2, 16, 44100), soundtest::Pcm16({300, -300, 400, -400}));
    s = m_mgr.CreateFromWave(stereo16.data(), stereo16.size(), 0x100EA, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nSize, 8u);
    EXPECT_EQ(PlayAndRender(s, 2), (std::vector<std::int16_t>{300, -300, 400, -400}));
}

TEST_F(WaveSounds, AdpcmWavesAreConvertedBeforeTheyBecomeSounds)
{
    const auto image = RiffImage({{"fmt ", FormatChunk(AdpcmFormat(WAVE_FORMAT_ADPCM, 1, 44100, 9), {6, 0, 1, 0, 0, 1, 0, 0})},
                                  {"data", kMsBlock}});
    CSoundBuffer* s = m_mgr.CreateFromWave(image.data(), image.size(), 0x100EA, 0);
    ASSERT_NE(s, nullptr);
    // Six decoded samples of two bytes each, not the nine bytes of the block.
    EXPECT_EQ(s->m_nSize, 12u);
    EXPECT_EQ(s->m_nBaseBytesPerSec, 88200u);
    const auto out = PlayAndRender(s, 6);
    for (std::size_t i = 0; i < kMsDecoded.size(); ++i)
        EXPECT_EQ(out[2 * i], kMsDecoded[i]);

    const auto unknown = RiffImage({{"fmt ", FormatChunk(AdpcmFormat(0x55, 1, 44100, 9))}, {"data", kMsBlock}});
    EXPECT_EQ(m_mgr.CreateFromWave(unknown.data(), unknown.size(), 0x100EA, 0), nullptr);
}

TEST_F(WaveSounds, SixteenBitDataCanBeStoredAsEightBit)
{
    const auto format = PcmFormat(1, 16, 44100);
    const auto data = soundtest::Pcm16({-32768, 0, 32767, 256, -256, 0});
    // The final argument asks for 8-bit storage: the high byte plus 128 is kept, so -256 becomes
    // -1 + 128 = 127 and six samples take six bytes.
    CSoundBuffer* s = m_mgr.CreateFromFormat(&format, data.data(), static_cast<DWORD>(data.size()), 0x100EA, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nSize, 6u);
    EXPECT_EQ(s->m_nBaseBytesPerSec, 44100u);
    WAVEFORMATEX stored;
    ASSERT_EQ(s->m_pBuffer->GetFormat(&stored), DS_OK);
    EXPECT_EQ(stored.wBitsPerSample, 8);
    EXPECT_EQ(stored.nBlockAlign, 1);
    // Bytes 0, 128, 255, 129, 127 play as (b - 128) * 256.
    const auto out = PlayAndRender(s, 5);
    // The low byte is gone, so 32767 comes back as 32512, while multiples of 256 survive exactly.
    const std::int16_t expected[] = {-32768, 0, 127 * 256, 256, -256};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[2 * i], expected[i]);

    // The manager's switch does the same for every sound.
    m_mgr.m_b8BitSwitch = 1;
    s = m_mgr.CreateFromFormat(&format, data.data(), static_cast<DWORD>(data.size()), 0x100EA, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nSize, 6u);
}
