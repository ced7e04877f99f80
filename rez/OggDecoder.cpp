// Ogg Vorbis to PCM, driving libogg and libvorbis directly over the bytes in memory.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include <vorbis/codec.h>

#include "platform/trace.h"
#include "rez/Decoders.h"

namespace {

constexpr std::size_t kChunk = 4096;
constexpr int kWorkSamples = 4096;

// Copies at most seven characters and does not write the eighth byte, so the destination has to be
// zeroed beforehand for a long text to end properly. A null source leaves the destination as it
// was.
void CopyExtension(char (&to)[8], const char* from)
{
    if (from)
        std::strncpy(to, from, sizeof to - 1);
}

// Hands the next chunk of at most 4096 bytes to the sync layer; returns the bytes fed.
std::size_t FeedChunk(ogg_sync_state& sync, const std::uint8_t* data, std::size_t size, std::size_t& pos)
{
    // For 10000 bytes the calls feed 4096, 4096 and 1808, then 0. A failed buffer request gives 0
    // as well, so callers treat both as the end of the data.
    const std::size_t n = std::min(kChunk, size - pos);
    if (n == 0)
        return 0;
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(n));
    if (!buffer)
        return 0;
    std::memcpy(buffer, data + pos, n);
    ogg_sync_wrote(&sync, static_cast<long>(n));
    pos += n;
    return n;
}

// Reads the comment and setup headers that follow the identification header.
bool ReadSecondaryHeaders(ogg_sync_state& sync, ogg_stream_state& stream, vorbis_info& info, vorbis_comment& comment,
                          const std::uint8_t* data, std::size_t size, std::size_t& pos)
{
    ogg_page page;
    ogg_packet packet;
    int headers = 0;
    // Three nested loops: feed bytes, take whole pages out of them, take packets out of each page.
    // The two headers may share a page, or one may span several, so progress is counted in
    // packets.
    while (headers < 2) {
        while (headers < 2) {
            const int result = ogg_sync_pageout(&sync, &page);
            if (result == 0)
                break;
            // A negative result means bytes were skipped to regain sync; the next call may still
            // find a page.
            if (result != 1)
                continue;
            ogg_stream_pagein(&stream, &page);
            while (headers < 2) {
                const int got = ogg_stream_packetout(&stream, &packet);
                if (got == 0)
                    break;
                // A gap or a rejected packet is final here, unlike in DecodeAudio, since no audio
                // can be decoded without complete headers.
                if (got < 0 || vorbis_synthesis_headerin(&info, &comment, &packet) < 0)
                    return false;
                ++headers;
            }
        }
        // This also runs right after the second header was found, so running out of data counts as
        // failure only while a header is still due. The extra bytes stay in the sync layer for
        // DecodeAudio.
        if (FeedChunk(sync, data, size, pos) == 0 && headers < 2)
            return false;
    }
    return true;
}

// The announced size: "ORIGSIZE" read as a decimal number (leading blanks skipped, the number
// ends at the first non-digit). 0 when missing, empty, not positive or above the cap.
long ReadOrigSize(vorbis_comment& comment)
{
    const char* text = vorbis_comment_query(&comment, "ORIGSIZE", 0);
    if (!text) {
        Trace("ORIGSIZE comment query failed!\n");
        return 0;
    }
    while (*text == ' ' || *text == '\t')
        ++text;
    // from_chars accepts a minus sign but no plus, so the plus is skipped by hand: " +1200x" gives
    // 1200.
    if (*text == '+')
        ++text;
    long value = 0;
    const char* end = text + std::strlen(text);
    const auto parsed = std::from_chars(text, end, value);
    // An overflowing number leaves value untouched; -1 makes it show in the trace and fall to 0 in
    // the range test below.
    if (parsed.ec == std::errc::result_out_of_range)
        value = -1;
    else if (parsed.ec != std::errc{})
        value = 0;
    Trace("ORIGSIZE=%li\n", value);
    return value > 0 && value <= kMaxOrigSize ? value : 0;
}

// Converts pending PCM into `out` until the synthesis has none left.
void DrainPcm(vorbis_dsp_state& dsp, int channels, std::vector<std::uint8_t>& out, std::size_t& written)
{
    // Frames per round, so that all channels fit the work buffer: 2048 for stereo. The channel
    // count must be at least 1, which DecodeOggVorbis checks before any audio is decoded.
    const int step = kWorkSamples / channels;
    std::int16_t work[kWorkSamples];
    float** pcm = nullptr;
    int frames = 0;
    while ((frames = vorbis_synthesis_pcmout(&dsp, &pcm)) > 0) {
        const int take = std::min(frames, step);
        // The synthesis delivers one float array per channel; this interleaves them. In stereo,
        // the right sample of frame 3 lands in work[7].
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < take; ++i)
                work[i * channels + c] = VorbisSampleToPcm16(pcm[c][i]);
        // Audio beyond the announced size is dropped: with 10000 bytes announced and 8192 written,
        // at most 1808 more are stored.
        const std::size_t bytes = std::min(static_cast<std::size_t>(2 * channels * take), out.size() - written);
        // Little-endian byte order, whatever the machine's.
        for (std::size_t b = 0; b < bytes; ++b)
            out[written + b] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(work[b / 2]) >> (8 * (b & 1)));
        written += bytes;
        // Frames are consumed even when their bytes were dropped; otherwise pcmout would offer the
        // same ones again and the loop would not end.
        vorbis_synthesis_read(&dsp, take);
    }
}

// Decodes the audio packets until the end of the stream or of the data.
void DecodeAudio(ogg_sync_state& sync, ogg_stream_state& stream, vorbis_dsp_state& dsp, vorbis_block& block,
                 int channels, const std::uint8_t* data, std::size_t size, std::size_t& pos, std::vector<std::uint8_t>& out)
{
    std::size_t written = 0;
    ogg_page page;
    ogg_packet packet;
    bool ended = false;
    while (!ended) {
        while (!ended) {
            const int result = ogg_sync_pageout(&sync, &page);
            if (result == 0)
                break;
            if (result < 0)
                continue;  // a gap in the data: go on after it
            ogg_stream_pagein(&stream, &page);
            for (;;) {
                const int got = ogg_stream_packetout(&stream, &packet);
                if (got == 0)
                    break;
                // A negative result reports lost packets; decoding resumes with the next one.
                if (got < 0)
                    continue;
                // A packet that fails synthesis is left out and the ones after it still play.
                if (vorbis_synthesis(&block, &packet) == 0)
                    vorbis_synthesis_blockin(&dsp, &block);
                // Draining after each packet empties the synthesis before the next block goes in.
                DrainPcm(dsp, channels, out, written);
            }
            // Tested after the page's packets are decoded, so the last page is heard too.
            if (ogg_page_eos(&page))
                ended = true;
        }
        // Data that stops without an end-of-stream page is no error: what was decoded so far stays
        // in out.
        if (!ended && FeedChunk(sync, data, size, pos) == 0)
            ended = true;
    }
}

}  // namespace

CSoundDecoder::CSoundDecoder(RezType type, const char* extension) : m_type(type)
{
    CopyExtension(m_extension, extension);
}

CImageDecoder::CImageDecoder(RezType type, const char* extension) : m_type(type)
{
    CopyExtension(m_extension, extension);
}

COggDecoder::COggDecoder() : CSoundDecoder(REZ_OGG, ".OGG") {}

bool COggDecoder::Decode(const std::uint8_t* data, std::size_t size, WAVEFORMATEX& format, std::vector<std::uint8_t>& pcm)
{
    return DecodeOggVorbis(data, size, format, pcm) == kOggDecoded;
}

// Scales by 32767 and cuts toward zero: 0.5 gives 16383, -1.0 gives -32767, and 2.0 is held at
// 32767. The range is tested before the cast because converting an out-of-range float to an
// integer is undefined.
std::int16_t VorbisSampleToPcm16(float sample)
{
    const float scaled = sample * 32767.0f;
    // Written as a negation because each comparison with NaN is false; the inner test then sends
    // NaN to 0 and large negative values to -32768.
    if (!(scaled > -32768.0f))  // also NaN
        return scaled < 0.0f ? -32768 : 0;
    if (scaled > 32767.0f)
        return 32767;
    return static_cast<std::int16_t>(scaled);
}

// Works in stages: first page, three headers, announced size, audio. The output buffer is sized
// from ORIGSIZE before decoding and does not grow. format and pcm are assigned only on success, so
// a failed call leaves the caller's values alone.
int DecodeOggVorbis(const std::uint8_t* data, std::size_t size, WAVEFORMATEX& format, std::vector<std::uint8_t>& pcm)
{
    if (!data)
        return kOggNotVorbis;
    std::size_t pos = 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The data must begin with an Ogg page that is complete within this first chunk; anything
    // else, including empty input, is refused.
    FeedChunk(sync, data, size, pos);
    ogg_page page;
    if (ogg_sync_pageout(&sync, &page) != 1) {
        ogg_sync_clear(&sync);
        return kOggNotVorbis;
    }

    ogg_stream_state stream;
    ogg_stream_init(&stream, ogg_page_serialno(&page));
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    auto clearHeaders = [&] {
        ogg_stream_clear(&stream);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        ogg_sync_clear(&sync);
    };
    ogg_packet packet;
    // The order matters: each test needs the one before it to have succeeded, and the channel
    // count is known only once the identification header is read.
    if (ogg_stream_pagein(&stream, &page) < 0 || ogg_stream_packetout(&stream, &packet) != 1 ||
        vorbis_synthesis_headerin(&info, &comment, &packet) < 0 ||
        !ReadSecondaryHeaders(sync, stream, info, comment, data, size, pos) || info.channels < 1) {
        clearHeaders();
        return kOggNotVorbis;
    }

    const long origSize = ReadOrigSize(comment);
    std::vector<std::uint8_t> out;
    if (origSize > 0) {
        try {
            out.assign(static_cast<std::size_t>(origSize), 0);  // the tail that no audio reaches stays 0
        } catch (const std::bad_alloc&) {
            out.clear();
        }
    }
    // Covers both a size that ReadOrigSize turned down and a buffer that could not be allocated.
    if (out.empty()) {
        clearHeaders();
        return kOggBadOrigSize;
    }

    vorbis_dsp_state dsp;
    vorbis_block block;
    if (vorbis_synthesis_init(&dsp, &info) != 0) {
        clearHeaders();
        return kOggNotVorbis;
    }
    vorbis_block_init(&dsp, &block);
    DecodeAudio(sync, stream, dsp, block, info.channels, data, size, pos, out);

    WAVEFORMATEX result;
    result.wFormatTag = WAVE_FORMAT_PCM;
    result.nChannels = static_cast<WORD>(info.channels);
    result.nSamplesPerSec = static_cast<DWORD>(info.rate);
    // For 44100 Hz stereo this is 44100 * 2 * 2 = 176400 bytes a second, with a block of 4 bytes.
    result.nAvgBytesPerSec = static_cast<DWORD>(info.rate * info.channels * 2);
    result.nBlockAlign = static_cast<WORD>(info.channels * 2);
    result.wBitsPerSample = 16;
    result.cbSize = 0;

    // The block and the synthesis state refer to info, so they are cleared before clearHeaders
    // releases it.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    clearHeaders();
    format = result;
    pcm = std::move(out);
    return kOggDecoded;
}
