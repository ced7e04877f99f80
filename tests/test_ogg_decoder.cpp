/*
 * Feeds in-memory Ogg Vorbis streams to DecodeOggVorbis and checks the result code, the PCM bytes,
 * the WAVEFORMATEX and the trace text. The fixture builds a stream with chosen channels, rate,
 * frame count and comments. The ORIGSIZE comment fixes the length of the output, so the decoded
 * audio is cut or zero-filled to that many bytes. A stream without a usable value is refused, and
 * the caller's format and buffer stay as they were. The last test goes through COggDecoder, which
 * reports success as a bool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/trace.h"
#include "rez/Decoders.h"
#include "support/ogg_fixtures.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// Sample frames in a fixture stream. At 16 bits this makes 10000 bytes of mono PCM or 20000 of
// stereo.
constexpr long kFrames = 5000;

// The size is passed as text and need not match the 10000 bytes that the mono audio decodes to, so
// a caller can ask for more or less than the stream holds.
Bytes MonoWithOrigSize(const std::string& value)
{
    return fixtures::MakeOgg(1, 22050, kFrames, {"ORIGSIZE=" + value, "TITLE=test"});
}

// An offset equal to the size gives an empty range and returns true, so callers check the size
// first. An offset past the end is not allowed.
bool AllZero(const Bytes& b, std::size_t from)
{
    return std::all_of(b.begin() + static_cast<long>(from), b.end(), [](std::uint8_t v) { return v == 0; });
}

}  // namespace

// The scale is 32767 on both sides, so -1.0 gives -32767. The value -32768 comes from clamping:
// -1.5 scales to -49150.5, which is below the 16-bit range.
TEST(OggDecoder, ConvertsSamplesByTruncationAndClamping)
{
    EXPECT_EQ(VorbisSampleToPcm16(1.0f), 32767);
    EXPECT_EQ(VorbisSampleToPcm16(-1.0f), -32767);
    EXPECT_EQ(VorbisSampleToPcm16(1.5f), 32767);
    EXPECT_EQ(VorbisSampleToPcm16(-1.5f), -32768);
    EXPECT_EQ(VorbisSampleToPcm16(0.5f), 16383);   // 16383.5 truncated
    EXPECT_EQ(VorbisSampleToPcm16(-0.5f), -16383);
    // Zero divided by zero is NaN, which compares false with every bound and has no defined
    // conversion to an integer. It has to come out as silence.
    EXPECT_EQ(VorbisSampleToPcm16(0.0f / 0.0f), 0);
}

TEST(OggDecoder, StereoStreamGivesFormatAndExactSize)
{
    const long size = kFrames * 2 * 2;
    const Bytes ogg = fixtures::MakeOgg(2, 44100, kFrames, {"ORIGSIZE=" + std::to_string(size)});
    ASSERT_FALSE(ogg.empty());
    WAVEFORMATEX format;
    Bytes pcm;
    ASSERT_EQ(DecodeOggVorbis(ogg.data(), ogg.size(), format, pcm), kOggDecoded);
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    // 44100 frames a second times a block of 4 bytes (2 channels of 2 bytes) is 176400.
    EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.cbSize, 0);
    ASSERT_EQ(pcm.size(), static_cast<std::size_t>(size));
    // A quiet sine: the audio is there and never near full scale.
    int loudest = 0;
    // Samples are stored low byte first. The cast to 16 bits brings back the sign: bytes FF FF
    // join to 65535 and become -1.
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        loudest = std::max(loudest, std::abs(static_cast<std::int16_t>(pcm[i] | (pcm[i + 1] << 8))));
    EXPECT_GT(loudest, 4000);
    EXPECT_LT(loudest, 16000);
}

TEST(OggDecoder, OrigSizeCutsOrPadsTheAudio)
{
    const long exact = kFrames * 2;
    WAVEFORMATEX format;
    Bytes whole, longer, shorter;
    Bytes ogg = MonoWithOrigSize(std::to_string(exact));
    ASSERT_EQ(DecodeOggVorbis(ogg.data(), ogg.size(), format, whole), kOggDecoded);
    EXPECT_EQ(format.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(format.nBlockAlign, 2);

    // This asks for 13000 bytes from 10000 bytes of audio, so the first 10000 must match the exact
    // decode and the last 3000 must be zero.
    ogg = MonoWithOrigSize(std::to_string(exact + 3000));
    ASSERT_EQ(DecodeOggVorbis(ogg.data(), ogg.size(), format, longer), kOggDecoded);
    ASSERT_EQ(longer.size(), static_cast<std::size_t>(exact + 3000));
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), longer.begin()));
    EXPECT_TRUE(AllZero(longer, static_cast<std::size_t>(exact)));

    // An odd size ends in the middle of a 2-byte sample. It is kept as given, not rounded to the
    // block size of 2.
    ogg = MonoWithOrigSize("1001");
    ASSERT_EQ(DecodeOggVorbis(ogg.data(), ogg.size(), format, shorter), kOggDecoded);
    ASSERT_EQ(shorter.size(), 1001u);
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), whole.begin()));
}

// What the decoder reads goes to the debug trace: the console of every start stays quiet.
TEST(OggDecoder, TracesTheOrigSizeLineAndPrintsNothing)
{
    // The line is expected in the trace even where the decode is refused, as with the missing
    // comment and the size 0.
    const struct {
        std::vector<std::string> comments;
        const char* line;
    } cases[] = {
        {{"ORIGSIZE=2000", "TITLE=test"}, "ORIGSIZE=2000\n"},
        {{"TITLE=test"}, "ORIGSIZE comment query failed!\n"},
        {{"ORIGSIZE=0"}, "ORIGSIZE=0\n"},
    };
    for (const auto& c : cases) {
        const Bytes ogg = fixtures::MakeOgg(1, 8000, 1000, c.comments);
        WAVEFORMATEX format;
        Bytes pcm;
        std::string traced;
        platform::SetDebugOutputSink([&traced](const char* text) { traced += text; });
        testing::internal::CaptureStdout();
        DecodeOggVorbis(ogg.data(), ogg.size(), format, pcm);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The sink holds a reference to the local string of this pass, so it must be removed
        // before that string goes out of scope.
        platform::SetDebugOutputSink({});
        EXPECT_NE(traced.find(c.line), std::string::npos) << traced;
    }
}

TEST(OggDecoder, RefusesMissingOrUnusableOrigSize)
{
    const std::vector<std::vector<std::string>> cases = {
        {},                                    // missing
        {"ORIGSIZE=0"},
        {"ORIGSIZE=-400"},
        {"ORIGSIZE=abc"},
        {"ORIGSIZE="},
        {"ORIGSIZE=99999999999999999999999"},  // beyond a long
        {"ORIGSIZE=" + std::to_string(kMaxOrigSize + 1)},
    };
    for (const auto& comments : cases) {
        const Bytes ogg = fixtures::MakeOgg(1, 8000, 1000, comments);
        WAVEFORMATEX format;
        // Marker values: if a refused decode wrote to either output, the channel count or the
        // three bytes would change.
        format.nChannels = 77;
        Bytes pcm = {1, 2, 3};
        EXPECT_EQ(DecodeOggVorbis(ogg.data(), ogg.size(), format, pcm), kOggBadOrigSize)
            << (comments.empty() ? "none" : comments[0]);
        EXPECT_EQ(format.nChannels, 77);  // nothing handed out
        EXPECT_EQ(pcm.size(), 3u);
    }
}

TEST(OggDecoder, AcceptsTheCommentInAnyLetterCaseWithLeadingBlanks)
{
    const Bytes ogg = fixtures::MakeOgg(1, 8000, 1000, {"origsize= 200"});
    WAVEFORMATEX format;
    Bytes pcm;
    ASSERT_EQ(DecodeOggVorbis(ogg.data(), ogg.size(), format, pcm), kOggDecoded);
    EXPECT_EQ(pcm.size(), 200u);
}

TEST(OggDecoder, JunkAndDamagedStreamsFailCleanly)
{
    WAVEFORMATEX format;
    Bytes pcm;
    const Bytes junk(5000, 0x41);
    EXPECT_EQ(DecodeOggVorbis(junk.data(), junk.size(), format, pcm), kOggNotVorbis);
    EXPECT_EQ(DecodeOggVorbis(junk.data(), 100, format, pcm), kOggNotVorbis);
    EXPECT_EQ(DecodeOggVorbis(junk.data(), 0, format, pcm), kOggNotVorbis);
    // A null pointer with a non-zero length must be turned down before any byte is read.
    EXPECT_EQ(DecodeOggVorbis(nullptr, 10, format, pcm), kOggNotVorbis);

    const Bytes ogg = MonoWithOrigSize("10000");
    // Cut inside the headers: not readable. Cut inside the audio: decoded, zero tail.
    for (std::size_t length : {std::size_t(30), std::size_t(200), ogg.size() / 2, ogg.size() - 1}) {
        Bytes out;
        const int result = DecodeOggVorbis(ogg.data(), length, format, out);
        EXPECT_TRUE(result == kOggNotVorbis || result == kOggDecoded) << length;
        if (result == kOggDecoded) {
            EXPECT_EQ(out.size(), 10000u);
        }
    }
    Bytes damaged = ogg;
    // Every 97th byte from the first third onward is changed; XOR with a non-zero value always
    // alters it. Either result is accepted, but a decode that succeeds must still give the full
    // 10000 bytes.
    for (std::size_t i = damaged.size() / 3; i < damaged.size(); i += 97)
        damaged[i] ^= 0x5A;
    Bytes out;
    const int result = DecodeOggVorbis(damaged.data(), damaged.size(), format, out);
    EXPECT_TRUE(result == kOggNotVorbis || (result == kOggDecoded && out.size() == 10000u));
}

TEST(OggDecoder, DecoderObjectCarriesTypeAndExtension)
{
    COggDecoder decoder;
    EXPECT_EQ(decoder.GetType(), REZ_OGG);
    EXPECT_STREQ(decoder.GetExtension(), ".OGG");
    const Bytes ogg = MonoWithOrigSize("64");
    WAVEFORMATEX format;
    Bytes pcm;
    EXPECT_TRUE(decoder.Decode(ogg.data(), ogg.size(), format, pcm));
    EXPECT_EQ(pcm.size(), 64u);
    // 20 bytes are shorter than the fixed 27-byte part of an Ogg page header, so no stream can be
    // opened.
    EXPECT_FALSE(decoder.Decode(ogg.data(), 20, format, pcm));
}
