// decode image IN OUT.png [ARCHIVE.rez]   any picture the program reads, as a 24-bit PNG
// decode sound IN OUT.wav                 an Ogg Vorbis sound, as 16-bit PCM WAV
//
// Pictures go through the same decoders as the game's: the imaging kit (PNG, JPEG, JPEG 2000,
// TGA, PCX, GIF, BMP), the display library's PID, PCX and BMP readers (chosen by the extension
// .pid, .pcx or .bmp), and GRM scripts (.grm), whose sources come from the archive given.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "libs/DDrawMgr/ImageReaders.h"
#include "libs/DDrawMgr/RleFrame.h"
#include "platform/imaging.h"
#include "rez/Decoders.h"
#include "rez/GrmScript.h"
#include "rez/RezArchive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Prints the reason and returns 1, so a caller can report and leave in one statement. Exit code 2
// is kept for wrong usage in main.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "decode: %s\n", message.c_str());
    return 1;
}

// Lower-cases what follows the last dot, so "A.PCX" selects the same reader as "a.pcx"; a name
// without a dot gives an empty string and goes to the imaging kit.
std::string Extension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    std::string ext = dot ? dot + 1 : "";
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool WriteFile(const char* path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the expression so the file is closed even after a short write, and
    // an error while flushing also counts as failure.
    return std::fclose(f) == 0 && ok;
}

// Without a palette the index itself serves as a grey level.
platform::Rgb PaletteColour(const ReaderImage& image, std::uint8_t index)
{
    if (!image.hasPalette)
        return {index, index, index};
    const PALETTEENTRY& e = image.palette[index];
    return {e.peRed, e.peGreen, e.peBlue};
}

// The readers' top-down buffers as a 24-bit picture.
void FromReaderImage(const ReaderImage& image, platform::RasterImage& out)
{
    out.Create(image.width, image.height, 24);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Counts pixels, not bytes; the 24-bit case multiplies it by 3.
            const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            const platform::Rgb c = image.depth == 8
                                        ? PaletteColour(image, image.pixels[i])
                                        : platform::Rgb{image.pixels[i * 3], image.pixels[i * 3 + 1], image.pixels[i * 3 + 2]};
            // The rows are flipped: the buffer's top row, y = 0, goes to height - 1 in the
            // picture.
            out.SetPixel(x, image.height - 1 - y, c);
        }
}

// A run-length PID drawn over the colour key (magenta) through its palette.
bool FromRunLengthPid(const Bytes& file, platform::RasterImage& out)
{
    CRleFrame frame;
    if (!frame.Load(file.data(), file.size(), 8, DisplayPixelFormat{}))
        return false;
    const int w = frame.m_nWidth, h = frame.m_nHeight;
    // Index 0 can be a real colour, so the pixel buffer alone can't tell painted from untouched;
    // that is why a separate coverage mask is kept.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h, 0), drawn(pixels.size(), 0);
    RleTarget target{pixels.data(), w, w, h, 1};
    // The right and bottom edges are inclusive, hence the - 1.
    const RECT all{0, 0, w - 1, h - 1};
    frame.BlitTo(all, target, all, false, false, DisplayPixelFormat{});
    // A second pass in fill mode marks the pixels the frame covers.
    RleTarget mask{drawn.data(), w, w, h, 1};
    // Set only after the first pass, which has to write the true palette indices. With level 255
    // the covered pixels become non-zero in the mask.
    frame.SetEffect(kRleFillLevel, nullptr);
    frame.SetLevel(255);
    frame.BlitTo(all, mask, all, false, false, DisplayPixelFormat{});

    ReaderImage palette;
    PidHeader header;
    // The result isn't tested because DecodeImage has already read this header successfully.
    ReadPidHeader(file.data(), file.size(), header);
    // The palette is the last block of the file, so the size is checked before stepping back from
    // the end. If the flag or the room is lacking, PaletteColour falls back to greys.
    if ((header.flags & PID_HAS_PALETTE) && file.size() >= kPidHeaderSize + kPidPaletteSize) {
        palette.hasPalette = true;
        const std::uint8_t* p = file.data() + file.size() - kPidPaletteSize;
        for (int i = 0; i < 256; ++i)
            palette.palette[i] = {p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 0};
    }
    out.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            out.SetPixel(x, h - 1 - y, drawn[i] ? PaletteColour(palette, pixels[i]) : platform::Rgb{255, 0, 255});
        }
    return true;
}

// Chooses a decoder by the input's extension, and each branch must either fill picture or return
// through Fail. The common tail then widens, encodes and writes it, so a new format needs only a
// branch of its own.
int DecodeImage(const char* in, const char* out, const char* archivePath)
{
    Bytes file;
    if (!platform::ReadPictureFile(in, file))
        return Fail(std::string("cannot read ") + in);
    const std::string ext = Extension(in);
    platform::RasterImage picture;
    ReaderImage image;
    if (ext == "pid") {
        PidHeader header;
        if (!ReadPidHeader(file.data(), file.size(), header))
            return Fail("not a PID image (shorter than its header)");
        // The header is read before decoding because this flag decides between the blitting path
        // and the plain reader.
        if (header.flags & PID_RUN_LENGTH) {
            if (!FromRunLengthPid(file, picture))
                return Fail("corrupt run-length PID image");
        } else {
            if (!DecodePidImage(file.data(), file.size(), image))
                return Fail("corrupt PID image");
            FromReaderImage(image, picture);
        }
    } else if (ext == "pcx" || ext == "bmp") {
        const bool ok = ext == "pcx" ? DecodePcxImage(file.data(), file.size(), image)
                                     : DecodeBmpImage(file.data(), file.size(), image);
        if (ok) {
            FromReaderImage(image, picture);
        } else {
            // Archive images of this kind would fail; picture import still takes the file.
            std::fprintf(stderr, "decode: the display library refuses this %s file; trying the imaging kit\n", ext.c_str());
            if (!picture.Decode(file.data(), file.size(), platform::kImageAny))
                return Fail(picture.LastError());
        }
    } else if (ext == "grm") {
        // Declared before the archive, and so destroyed after it, since the archive is opened on
        // these bytes.
        Bytes archiveImage;
        CRezArchive archive;
        if (archivePath && (!platform::ReadPictureFile(archivePath, archiveImage, std::size_t(1) << 30) ||
                            !archive.Open(archiveImage.data(), archiveImage.size())))
            return Fail(std::string("cannot open the archive ") + archivePath);
        // The archive is optional; without one the script gets a null pointer.
        CGrmScript script(archivePath ? &archive : nullptr);
        CGrmDecoder decoder(script);
        if (!decoder.Decode(picture, file.data(), file.size()) || !picture.IsValid())
            return Fail("the image script failed");
    } else if (!picture.Decode(file.data(), file.size(), platform::kImageAny)) {
        return Fail(picture.LastError());
    }
    if (!picture.WidenTo24())
        return Fail("cannot widen the picture to 24 bits");
    Bytes png;
    // The short circuit means no output file is opened unless the encoding has succeeded.
    if (!picture.EncodePng(png) || !WriteFile(out, png))
        return Fail(std::string("cannot write ") + out);
    std::printf("%s: %d x %d\n", in, picture.Width(), picture.Height());
    return 0;
}

// Low byte first, as WAV requires, whatever the host's byte order: 0x1234 is stored as 34 12.
// PutU32 builds on this by writing the low half first.
void PutU16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& b, std::uint32_t v)
{
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// Decodes the whole stream first, because the WAV header holds sizes that are known only once pcm
// is complete, then writes a 44-byte header and the samples.
int DecodeSound(const char* in, const char* out)
{
    Bytes file;
    if (!platform::ReadPictureFile(in, file, std::size_t(1) << 30))
        return Fail(std::string("cannot read ") + in);
    WAVEFORMATEX format;
    Bytes pcm;
    const int result = DecodeOggVorbis(file.data(), file.size(), format, pcm);
    if (result == kOggNotVorbis)
        return Fail("not a readable Ogg Vorbis stream");
    if (result != kOggDecoded)
        return Fail("the stream's ORIGSIZE comment is missing, 0 or out of range");
    Bytes wav;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 8 + 16 for the fmt chunk and 8
    // for the data chunk's header make 36, plus the samples.
    PutU32(wav, static_cast<std::uint32_t>(36 + pcm.size()));
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The length of the fmt body, which must match the six fields that follow: 2 + 2 + 4 + 4 + 2 +
    // 2 = 16.
    PutU32(wav, 16);
    PutU16(wav, format.wFormatTag);
    PutU16(wav, format.nChannels);
    PutU32(wav, format.nSamplesPerSec);
    PutU32(wav, format.nAvgBytesPerSec);
    PutU16(wav, format.nBlockAlign);
    PutU16(wav, format.wBitsPerSample);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    PutU32(wav, static_cast<std::uint32_t>(pcm.size()));
    wav.insert(wav.end(), pcm.begin(), pcm.end());
    if (!WriteFile(out, wav))
        return Fail(std::string("cannot write ") + out);
    std::printf("%s: %u channel(s), %u Hz, %zu bytes\n", in, format.nChannels, format.nSamplesPerSec, pcm.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The archive argument is optional, so four or five arguments are accepted here, while sound
    // takes exactly four.
    if (argc >= 4 && !std::strcmp(argv[1], "image") && argc <= 5)
        return DecodeImage(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (argc == 4 && !std::strcmp(argv[1], "sound"))
        return DecodeSound(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: decode image IN OUT.png [ARCHIVE.rez]\n"
                 "       decode sound IN OUT.wav\n");
    return 2;
}
