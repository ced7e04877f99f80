/*
 * Reads RIFF WAVE images and turns their sample data into sound buffers, decoding Microsoft and
 * IMA ADPCM to 16-bit PCM on the way. Data flows from CreateFromWave through ParseWaveChunks,
 * which only points into the image, to CreateFromFormat, which converts if needed, may reduce to 8
 * bits, then creates and fills the buffer. Each ADPCM decoder works block by block: a block header
 * restarts the predictor of every channel, so no state crosses blocks. The decoders rely on
 * ConvertWaveToPcm to admit one or two channels only and to discard partial output after a
 * failure.
 */
#include "libs/DSndMgr/Wave.h"

#include "libs/DSndMgr/DSndMgr.h"
#include "platform/bytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

bool IdIs(const BYTE* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::int16_t Clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// The index counts samples, not bytes, and nothing is appended: the caller must have sized the
// vector first.
void Put16(std::vector<BYTE>& out, std::size_t sampleIndex, int v)
{
    // Going through the unsigned type makes the shift well defined for negative samples: -2
    // becomes 0xFFFE and is stored as FE, FF.
    const auto s = static_cast<std::uint16_t>(Clamp16(v));
    out[2 * sampleIndex] = static_cast<BYTE>(s);
    out[2 * sampleIndex + 1] = static_cast<BYTE>(s >> 8);
}

std::int16_t ReadS16(const BYTE* p) { return static_cast<std::int16_t>(bytes::ReadU16(p)); }

// --- Microsoft ADPCM ---

constexpr int kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// Pairs in fixed point where 256 means 1.0, used when the format brings no table of its own. {512,
// -256} continues a straight line: twice the last sample minus the one before.
constexpr int kMsStandardCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
// Damaged data can grow the step without end; far past full scale it stops growing.
constexpr int kMsMaxDelta = INT32_MAX / 768;

// Decoder state of one channel: s1 is the latest sample, s2 the one before it, and delta the step
// a nibble is multiplied by.
struct MsChannel {
    int c1 = 0, c2 = 0, delta = 0, s1 = 0, s2 = 0;

    int Decode(int nibble)
    {
        const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        // Two products of 16-bit values can together pass the int range, hence 64 bits. With c1
        // 512, c2 -256, s1 100 and s2 90 the prediction is 28160 >> 8 = 110; nibble 15 counts as
        // -1, so a delta of 16 gives 94.
        const std::int64_t predicted = ((std::int64_t{s1} * c1 + std::int64_t{s2} * c2) >> 8) + std::int64_t{signedNibble} * delta;
        s2 = s1;
        s1 = static_cast<int>(std::clamp<std::int64_t>(predicted, -32768, 32767));
        // The table is indexed by the raw nibble, not the signed one. The upper limit keeps the
        // next product within int, 768 being the largest factor; the lower limit of 16 keeps the
        // step from dying out.
        delta = std::clamp((kMsAdaptation[nibble] * delta) >> 8, 16, kMsMaxDelta);
        return s1;
    }
};

bool DecodeMsAdpcm(const WAVEFORMATEX& f, std::span<const BYTE> extra, const BYTE* data, DWORD size, std::vector<BYTE>& pcm)
{
    const int channels = f.nChannels;
    const std::size_t header = 7u * channels;
    // A block must hold more than its header of 7 bytes per channel. This also refuses a block
    // size of zero, with which the loops below would never advance.
    if (f.nBlockAlign <= header)
        return false;
    std::vector<std::array<int, 2>> coefficients;
    // The header itself carries two frames and each further byte two samples. A mono block of 256
    // bytes gives 2 + 249 * 2 = 500 frames.
    std::size_t framesPerBlock = 2 + (f.nBlockAlign - header) * 2 / channels;
    if (extra.size() >= 4) {
        const std::size_t declared = bytes::ReadU16(extra.data());
        const std::size_t count = bytes::ReadU16(extra.data() + 2);
        // Fewer than two frames would make the nibble count below wrap around, and more than the
        // block can hold would read past it. Each coefficient pair takes 4 bytes after the two
        // leading counts.
        if (declared < 2 || declared > framesPerBlock || count == 0 || extra.size() < 4 + count * 4)
            return false;
        framesPerBlock = declared;
        for (std::size_t i = 0; i < count; ++i)
            coefficients.push_back({ReadS16(extra.data() + 4 + 4 * i), ReadS16(extra.data() + 6 + 4 * i)});
    } else {
        for (const auto& c : kMsStandardCoefficients)
            coefficients.push_back({c[0], c[1]});
    }
    // Whole blocks, then a last block that may be cut short (its header must be complete).
    std::size_t frames = 0;
    // A first pass counts the frames so that the output is sized once. A tail too short for a
    // header is dropped by the loop condition in both passes, which must agree on every block's
    // length.
    for (std::size_t at = 0; at + header <= size; at += f.nBlockAlign) {
        const std::size_t blockBytes = std::min<std::size_t>(f.nBlockAlign, size - at);
        frames += std::min(framesPerBlock, 2 + (blockBytes - header) * 2 / channels);
    }
    pcm.assign(frames * channels * 2, 0);
    std::size_t out = 0;
    for (std::size_t at = 0; at + header <= size; at += f.nBlockAlign) {
        const BYTE* block = data + at;
        const std::size_t blockBytes = std::min<std::size_t>(f.nBlockAlign, size - at);
        const std::size_t blockFrames = std::min(framesPerBlock, 2 + (blockBytes - header) * 2 / channels);
        MsChannel state[2];
        for (int c = 0; c < channels; ++c) {
            // The predictor number comes from the data, so it is checked before it indexes the
            // table. Refusing here leaves earlier blocks in the output, which ConvertWaveToPcm
            // clears.
            const std::size_t predictor = block[c];
            if (predictor >= coefficients.size())
                return false;
            state[c].c1 = coefficients[predictor][0];
            state[c].c2 = coefficients[predictor][1];
            // Header fields are grouped by kind, not by channel. In stereo the predictors are at
            // bytes 0 and 1, the deltas at 2 and 4, s1 at 6 and 8, s2 at 10 and 12.
            state[c].delta = ReadS16(block + channels + 2 * c);
            state[c].s1 = ReadS16(block + 3 * channels + 2 * c);
            state[c].s2 = ReadS16(block + 5 * channels + 2 * c);
        }
        // s2 is the older sample and so is played first.
        for (int c = 0; c < channels; ++c)
            Put16(pcm, out * channels + c, state[c].s2);
        for (int c = 0; c < channels; ++c)
            Put16(pcm, (out + 1) * channels + c, state[c].s1);
        // Nibbles high first; in stereo they alternate left, right.
        const std::size_t nibbles = (blockFrames - 2) * channels;
        for (std::size_t n = 0; n < nibbles; ++n) {
            const BYTE b = block[header + n / 2];
            const int nibble = (n % 2 == 0) ? b >> 4 : b & 0x0F;
            const int c = static_cast<int>(n % channels);
            // Nibbles come in the same interleaved order as the output samples, so n serves as the
            // offset for both.
            Put16(pcm, (out + 2) * channels + n, state[c].Decode(nibble));
        }
        out += blockFrames;
    }
    return true;
}

// --- IMA ADPCM ---

constexpr int kImaIndex[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
// Step sizes by index; the last index is 88, the limit that every clamp of an index below uses.
constexpr int kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,    31,
    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,   130,   143,
    157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,   544,   598,   658,
    724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,
    3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

struct ImaChannel {
    int sample = 0, index = 0;

    // The low three bits add the step, its half and its quarter to a base of an eighth, and bit 8
    // is the sign. From sample 0 and index 0 (step 7), nibble 7 gives 0 + 7 + 3 + 1 = 11 and moves
    // the index to 8; nibble 15 gives -11.
    int Decode(int nibble)
    {
        const int step = kImaStep[index];
        int diff = step >> 3;
        if (nibble & 4)
            diff += step;
        if (nibble & 2)
            diff += step >> 1;
        if (nibble & 1)
            diff += step >> 2;
        sample = Clamp16(nibble & 8 ? sample - diff : sample + diff);
        index = std::clamp(index + kImaIndex[nibble & 7], 0, 88);
        return sample;
    }
};

bool DecodeImaAdpcm(const WAVEFORMATEX& f, std::span<const BYTE> extra, const BYTE* data, DWORD size, std::vector<BYTE>& pcm)
{
    const int channels = f.nChannels;
    // Per channel: a 16-bit first sample, the step index and one byte that is not read. One group
    // of data for all channels has this same size, which is why header also serves as the group
    // size.
    const std::size_t header = 4u * channels;
    // Data comes in groups of 4 bytes (8 samples) per channel.
    if (f.nBlockAlign <= header || (f.nBlockAlign - header) % header != 0)
        return false;
    // The header gives one frame and each further byte two samples: 505 frames for a mono block of
    // 256 bytes.
    std::size_t framesPerBlock = 1 + (f.nBlockAlign - header) * 2 / channels;
    if (extra.size() >= 2) {
        const std::size_t declared = bytes::ReadU16(extra.data());
        if (declared < 1 || declared > framesPerBlock)
            return false;
        // A smaller declared count wins, and the surplus samples at the end of each block are left
        // undecoded.
        framesPerBlock = declared;
    }
    auto framesIn = [&](std::size_t blockBytes) {
        // Only whole 8-sample groups of every channel count in a block cut short.
        const std::size_t groups = (blockBytes - header) / header;
        return std::min(framesPerBlock, 1 + groups * 8);
    };
    std::size_t frames = 0;
    for (std::size_t at = 0; at + header <= size; at += f.nBlockAlign)
        frames += framesIn(std::min<std::size_t>(f.nBlockAlign, size - at));
    pcm.assign(frames * channels * 2, 0);
    std::size_t out = 0;
    for (std::size_t at = 0; at + header <= size; at += f.nBlockAlign) {
        const BYTE* block = data + at;
        const std::size_t blockFrames = framesIn(std::min<std::size_t>(f.nBlockAlign, size - at));
        ImaChannel state[2];
        for (int c = 0; c < channels; ++c) {
            state[c].sample = ReadS16(block + 4 * c);
            // A damaged index byte would otherwise reach outside the step table.
            state[c].index = std::clamp<int>(block[4 * c + 2], 0, 88);
            Put16(pcm, out * channels + c, state[c].sample);
        }
        for (std::size_t frame = 1; frame < blockFrames; ++frame) {
            const std::size_t k = frame - 1;  // sample number after the header one
            const std::size_t group = k / 8, inGroup = k % 8;
            for (int c = 0; c < channels; ++c) {
                // Each group holds 4 bytes of the left channel, then 4 of the right. For k = 9 in
                // stereo, group is 1 and inGroup 1, so the right sample is in byte 8 + 3 * 4 + 0 =
                // 20, in the high nibble: here the low one comes first.
                const BYTE b = block[header + (group * channels + c) * 4 + inGroup / 2];
                const int nibble = inGroup % 2 == 0 ? b & 0x0F : b >> 4;
                Put16(pcm, (out + frame) * channels + c, state[c].Decode(nibble));
            }
        }
        out += blockFrames;
    }
    return true;
}

}  // namespace

int ParseWaveChunks(const BYTE* image, std::size_t length, WAVEFORMATEX* format, std::span<const BYTE>* formatExtra,
                    const BYTE** data, DWORD* size)
{
    if (!image || !format || !data || !size || length < 12 || !IdIs(image, "RIFF") || !IdIs(image + 8, "WAVE"))
        return 0;
    // The RIFF size leaves out the first 8 bytes. The sum is made in 64 bits so that a huge size
    // cannot wrap and pass the test; bytes of the image after the RIFF end are ignored.
    const std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(bytes::ReadU32(image + 4));
    if (riffEnd > length)
        return 0;  // cut short
    bool formatSeen = false;
    std::uint64_t at = 12;
    while (at + 8 <= riffEnd) {
        const BYTE* chunk = image + at;
        const std::uint32_t chunkSize = bytes::ReadU32(chunk + 4);
        if (at + 8 + chunkSize > riffEnd)
            return 0;  // a chunk that claims more than the image holds
        const BYTE* body = chunk + 8;
        if (IdIs(chunk, "fmt ")) {
            if (chunkSize < 16)
                return 0;
            WAVEFORMATEX f;
            f.wFormatTag = bytes::ReadU16(body);
            f.nChannels = bytes::ReadU16(body + 2);
            f.nSamplesPerSec = bytes::ReadU32(body + 4);
            f.nAvgBytesPerSec = bytes::ReadU32(body + 8);
            f.nBlockAlign = bytes::ReadU16(body + 12);
            f.wBitsPerSample = bytes::ReadU16(body + 14);
            // A 16-byte format chunk ends before this field, so the extra size is taken as zero.
            f.cbSize = chunkSize >= 18 ? bytes::ReadU16(body + 16) : 0;
            // The extra bytes must fit in what the chunk has left after 18 bytes: a chunk of 50
            // allows up to 32.
            if (f.cbSize > chunkSize - std::min<std::uint32_t>(chunkSize, 18))
                return 0;
            *format = f;
            if (formatExtra)
                *formatExtra = std::span<const BYTE>(body + std::min<std::uint32_t>(chunkSize, 18), f.cbSize);
            formatSeen = true;
        } else if (IdIs(chunk, "data")) {
            *data = body;
            *size = chunkSize;
            // The search ends at the first data chunk, so a format chunk behind it is not found.
            return formatSeen ? 1 : 0;
        }
        // Chunks start at even offsets: one of 5 bytes is followed by a pad byte and takes 8 + 5 +
        // 1 = 14.
        at += 8 + static_cast<std::uint64_t>(chunkSize) + (chunkSize & 1);
    }
    return 0;
}

int ConvertWaveToPcm(const WAVEFORMATEX& source, std::span<const BYTE> extra, const BYTE* data, DWORD size,
                     WAVEFORMATEX* target, std::vector<BYTE>* pcm)
{
    if (!data || size == 0 || !target || !pcm)
        return 0;
    if ((source.nChannels != 1 && source.nChannels != 2) || source.wBitsPerSample != 4 || source.nSamplesPerSec == 0)
        return 0;
    bool decoded = false;
    // The output size follows from the input, so running out of memory is treated like undecodable
    // data.
    try {
        if (source.wFormatTag == WAVE_FORMAT_ADPCM)
            decoded = DecodeMsAdpcm(source, extra, data, size, *pcm);
        else if (source.wFormatTag == WAVE_FORMAT_IMA_ADPCM)
            decoded = DecodeImaAdpcm(source, extra, data, size, *pcm);
    } catch (const std::bad_alloc&) {
        decoded = false;
    }
    // Data shorter than one block header decodes without error but to no frames, and is refused as
    // well. The target format is written only after this point.
    if (!decoded || pcm->empty()) {
        pcm->clear();
        return 0;
    }
    WAVEFORMATEX out;
    out.wFormatTag = WAVE_FORMAT_PCM;
    out.nChannels = source.nChannels;
    out.nSamplesPerSec = source.nSamplesPerSec;
    out.wBitsPerSample = 16;
    out.nBlockAlign = static_cast<WORD>(out.nChannels * 2);
    out.nAvgBytesPerSec = out.nSamplesPerSec * out.nBlockAlign;
    out.cbSize = 0;
    *target = out;
    return 1;
}

// --- creating sounds from data ---

CSoundBuffer* DirectSoundMgr::CreateFromWave(const BYTE* image, std::size_t length, DWORD flags, DWORD options)
{
    if (!IsRunning())
        return nullptr;
    WAVEFORMATEX format;
    std::span<const BYTE> extra;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!ParseWaveChunks(image, length, &format, &extra, &data, &size))
        return nullptr;
    // The data and extra pointers still refer to the caller's image, which must stay alive until
    // this returns.
    return CreateFromFormat(&format, data, size, flags, options, extra);
}

CSoundBuffer* DirectSoundMgr::CreateFromFormat(const WAVEFORMATEX* format, const void* data, DWORD size, DWORD flags,
                                               DWORD options, std::span<const BYTE> formatExtra)
{
    if (!IsRunning() || !format || !data || size == 0)
        return nullptr;
    // A copy, because the format may change below while the caller's stays as it was.
    WAVEFORMATEX pcmFormat = *format;
    const BYTE* pcm = static_cast<const BYTE*>(data);
    std::vector<BYTE> converted;  // freed on every path
    if (format->wFormatTag != WAVE_FORMAT_PCM) {
        if (!ConvertWaveToPcm(*format, formatExtra, pcm, size, &pcmFormat, &converted))
            return nullptr;
        // From here the samples belong to the local vector, so they must be written to the buffer
        // before this method returns.
        pcm = converted.data();
        size = static_cast<DWORD>(std::min<std::size_t>(converted.size(), 0xFFFFFFFFu));
    }
    // Only 16-bit samples are reduced, by the manager's switch or by bit 1 of the options; 8-bit
    // PCM passes unchanged.
    const int to8Bit = (m_b8BitSwitch || (options & 1)) && pcmFormat.wBitsPerSample == 16;
    if (to8Bit) {
        pcmFormat.wBitsPerSample = 8;
        // Every byte figure halves while the rate stays: 16-bit stereo at 44100 goes from 4 to 2
        // bytes a frame and from 176400 to 88200 bytes a second.
        pcmFormat.nBlockAlign /= 2;
        pcmFormat.nAvgBytesPerSec /= 2;
        size /= 2;
    }
    CSoundBuffer* sound = CreateBuffer(&pcmFormat, size, flags);
    if (!sound)
        return nullptr;
    // After a reduction size counts the 8-bit bytes to be written, while pcm still points at
    // 16-bit samples; the last argument tells WriteData so.
    if (!sound->WriteData(pcm, size, to8Bit)) {
        DestroyBuffer(sound);
        return nullptr;
    }
    return sound;
}
