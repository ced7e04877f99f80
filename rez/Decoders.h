#pragma once
// Decoders that the sound and display libraries take for formats they do not know themselves:
// Ogg Vorbis sounds (type OGG) for the sound-set manager and GRM image scripts (type GRM) as
// the display's custom image type. The application creates both in its Init, registers them,
// and deletes them after the framework has shut down.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mmreg.h"
#include "rez/RezArchive.h"

namespace platform {
class RasterImage;
}
class CGrmScript;

class CSoundDecoder {
public:
    CSoundDecoder(RezType type, const char* extension);
    virtual ~CSoundDecoder() = default;
    // Decodes a whole sound file held in memory into 16-bit PCM; on failure the outputs are
    // left as they were. A folder load calls it from several threads at once.
    virtual bool Decode(const std::uint8_t* data, std::size_t size, WAVEFORMATEX& format,
                        std::vector<std::uint8_t>& pcm) = 0;
    RezType GetType() const { return m_type; }
    const char* GetExtension() const { return m_extension; }

private:
    RezType m_type;
    char m_extension[8] = {};
};

class CImageDecoder {
public:
    CImageDecoder(RezType type, const char* extension);
    virtual ~CImageDecoder() = default;
    // Fills `target` from the data; true on success.
    virtual bool Decode(platform::RasterImage& target, const std::uint8_t* data, std::size_t size) = 0;
    RezType GetType() const { return m_type; }
    const char* GetExtension() const { return m_extension; }

private:
    RezType m_type;
    char m_extension[8] = {};
};

// Ogg Vorbis entries, type OGG, extension ".OGG".
class COggDecoder : public CSoundDecoder {
public:
    COggDecoder();
    bool Decode(const std::uint8_t* data, std::size_t size, WAVEFORMATEX& format,
                std::vector<std::uint8_t>& pcm) override;
};

// GRM image scripts, type GRM, extension ".GRM": runs the process-wide script object (the one
// bound to the program's archive) into a 24-bit image.
class CGrmDecoder : public CImageDecoder {
public:
    explicit CGrmDecoder(CGrmScript& script);
    bool Decode(platform::RasterImage& target, const std::uint8_t* data, std::size_t size) override;

private:
    CGrmScript& m_script;
};

// Results of DecodeOggVorbis.
enum OggDecodeResult : int {
    kOggDecoded = 0,
    kOggNotVorbis = 1,    // not a readable Ogg Vorbis stream
    kOggBadOrigSize = 4,  // "ORIGSIZE" missing, 0, negative or above the cap; or out of memory
};

// The decoded size is announced by the stream's "ORIGSIZE" comment; larger announcements are
// refused rather than allocated.
constexpr long kMaxOrigSize = 128L << 20;

// Decodes a whole Ogg Vorbis file into interleaved signed 16-bit little-endian PCM of exactly
// ORIGSIZE bytes (audio beyond it is dropped, a shorter stream leaves zeros at the end).
// On success sets `format` (PCM, the stream's channels and rate, 16 bits) and `pcm`.
int DecodeOggVorbis(const std::uint8_t* data, std::size_t size, WAVEFORMATEX& format, std::vector<std::uint8_t>& pcm);

// One decoded float sample as 16 bits: times 32767, truncated toward zero, clamped.
std::int16_t VorbisSampleToPcm16(float sample);
