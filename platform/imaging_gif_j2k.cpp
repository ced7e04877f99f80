// GIF through giflib (first frame only) and JPEG 2000 through OpenJPEG. Both report errors by
// return codes; sizes are checked against the caps before the pixel memory is taken.
#include <algorithm>
#include <cstring>

#include <gif_lib.h>
#include <openjpeg.h>

#include "platform/imaging_codecs.h"

namespace platform::codecs {

// ---- GIF ----------------------------------------------------------------------------------

namespace {

// A read cursor over bytes that DecodeGif's caller owns. GifRead keeps pos at or below size, so
// size - pos cannot wrap around.
struct GifReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// The read callback given to DGifOpen. Near the end of the data it copies what is left and returns
// that smaller count, which is how giflib notices a cut file; a negative length counts as 0.
int GifRead(GifFileType* gif, GifByteType* out, int length)
{
    auto* r = static_cast<GifReader*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), r->size - r->pos);
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

// Walks the records up to the first picture and paints that frame onto an image the size of the
// whole GIF screen. The early returns leave gif open, because DecodeGif closes it on every path.
bool GifFirstFrame(GifFileType* gif, RasterImage& image)
{
    if (!ImageSizeAllowed(gif->SWidth, gif->SHeight))
        return image.Fail("image size out of range");
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return image.Fail("corrupt GIF data");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return image.Fail("corrupt GIF data");
            // An extension is a chain of blocks that ends with a null pointer. The whole chain
            // must be read before giflib can find the next record.
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return image.Fail("corrupt GIF data");
        }
    } while (record != IMAGE_DESC_RECORD_TYPE && record != TERMINATE_RECORD_TYPE);
    if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR)
        return image.Fail("GIF file without a picture");

    const GifImageDesc& frame = gif->Image;
    // The frame has its own size, separate from the screen size checked above, and it decides how
    // large the order and line vectors become.
    if (!ImageSizeAllowed(frame.Width, frame.Height))
        return image.Fail("image size out of range");
    // The frame's own colour map goes before the shared one. With neither, the grey ramp stays,
    // and it also fills the entries past ColorCount.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    std::array<Rgb, 256> palette = GreyPalette();
    if (map)
        for (int i = 0; i < map->ColorCount && i < 256; ++i)
            palette[i] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};

    if (!image.Allocate(gif->SWidth, gif->SHeight, 8, kImageGif))
        return false;
    image.SetPalette(palette);
    // The frame may cover only part of the screen, so all pixels first take the background index
    // and those outside the frame keep it.
    const auto background = static_cast<std::uint8_t>(gif->SBackGroundColor);
    for (int y = 0; y < image.Height(); ++y)
        std::memset(image.Row(y), background, static_cast<std::size_t>(image.Width()));

    // Interlaced frames store rows in four passes.
    std::vector<int> order;
    order.reserve(frame.Height);
    if (frame.Interlace) {
        // For a frame 10 rows high the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7,
        // 9, so each row is listed once, in the order the file stores them.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < frame.Height; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < frame.Height; ++y)
            order.push_back(y);
    }
    std::vector<GifPixelType> line(frame.Width);
    for (int y : order) {
        // A line is decoded even when its row lies outside the screen, since the compressed data
        // can only be read in sequence. Clipping comes afterwards.
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            return image.Fail("corrupt GIF data");
        const int row = frame.Top + y;
        if (row < 0 || row >= image.Height())
            continue;
        // GIF rows count from the top and image rows from the bottom: in an image 10 high, row 0
        // goes to Row(9).
        std::uint8_t* dst = image.Row(image.Height() - 1 - row);
        for (int x = 0; x < frame.Width; ++x) {
            const int col = frame.Left + x;
            if (col >= 0 && col < image.Width())
                dst[col] = line[x];
        }
    }
    return true;
}

}  // namespace

bool IsGif(const std::uint8_t* data, std::size_t size)
{
    return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

bool DecodeGif(const std::uint8_t* data, std::size_t size, RasterImage& image)
{
    if (!IsGif(data, size))
        return image.Fail("not a GIF file");
    // The reader lives on this stack frame and giflib keeps a pointer to it, so gif has to be
    // closed before the function returns.
    GifReader reader{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, GifRead, &error);
    if (!gif)
        return image.Fail("corrupt GIF data");
    const bool ok = GifFirstFrame(gif, image);
    DGifCloseFile(gif, &error);
    return ok;
}

// ---- JPEG 2000 ----------------------------------------------------------------------------

namespace {

// The first signature marks the boxed file form and the second a bare codestream. DecodeJpeg2000
// picks the OpenJPEG codec by which one matches.
const std::uint8_t kJp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
const std::uint8_t kJ2kSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// Serves both directions. When reading, out is null and data and size describe the input; when
// writing, out is the target and data and size are unused. The skip and seek callbacks tell the
// two apart by out.
struct MemoryStream {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    std::vector<std::uint8_t>* out;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T length, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    const std::size_t n = std::min(static_cast<std::size_t>(length), s->size - s->pos);
    // OpenJPEG expects -1, not a count of 0, as the sign that the data has ended.
    if (n == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_SIZE_T StreamWrite(void* buffer, OPJ_SIZE_T length, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Writes go to pos rather than to the end, because the encoder seeks back to fill in lengths
    // it learns late. With 100 bytes in out, 8 bytes written at pos 40 replace bytes 40 to 47 and
    // the size stays 100.
    if (s->pos + length > s->out->size())
        s->out->resize(s->pos + length);
    std::memcpy(s->out->data() + s->pos, bytes, length);
    s->pos += length;
    return length;
}

std::size_t StreamLimit(const MemoryStream* s)
{
    return s->out ? s->out->size() : s->size;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (s->out) {
        // Skipping forward while writing leaves zero bytes behind.
        if (count < 0 && static_cast<std::size_t>(-count) > s->pos)
            return -1;
        // Only the position moves here. The vector grows at the next StreamWrite, whose resize
        // supplies the zeros.
        s->pos = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->pos) + count);
        return count;
    }
    // A skip while reading is cut to the data: with size 100 and pos 90, a count of 20 moves 10
    // bytes and returns 10. This keeps pos within 0..size, which StreamRead's subtraction relies
    // on.
    const OPJ_OFF_T lowest = -static_cast<OPJ_OFF_T>(s->pos);
    const OPJ_OFF_T highest = static_cast<OPJ_OFF_T>(s->size - s->pos);
    const OPJ_OFF_T step = std::clamp(count, lowest, highest);
    s->pos = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->pos) + step);
    return step;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T position, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    // While reading, a position equal to the size is accepted and means the end. While writing, a
    // position past the end is allowed too, and the next write fills the gap.
    if (position < 0 || (!s->out && static_cast<std::size_t>(position) > StreamLimit(s)))
        return OPJ_FALSE;
    s->pos = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

void Silent(const char*, void*) {}

opj_stream_t* MakeStream(MemoryStream& memory, bool input)
{
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE);
    if (!stream)
        return nullptr;
    // The stream keeps only a pointer to memory, so memory must outlive it. The null argument
    // means that OpenJPEG has nothing to free.
    opj_stream_set_user_data(stream, &memory, nullptr);
    if (input) {
        // OpenJPEG cannot ask the callbacks how long the input is, and it uses this length to work
        // out how many bytes remain.
        opj_stream_set_user_data_length(stream, memory.size);
        opj_stream_set_read_function(stream, StreamRead);
    } else {
        opj_stream_set_write_function(stream, StreamWrite);
    }
    opj_stream_set_skip_function(stream, StreamSkip);
    opj_stream_set_seek_function(stream, StreamSeek);
    return stream;
}

// Brings a sample of any precision to 0..255. A signed 8-bit -128 becomes 0, a 12-bit 2048 becomes
// 2048 >> 4 = 128, and a 4-bit 9 becomes 9 << 4 = 144. The clamp catches values beyond the
// declared precision.
std::uint8_t To8Bits(int value, const opj_image_comp_t& comp)
{
    if (comp.sgnd)
        value += 1 << (comp.prec - 1);
    if (comp.prec > 8)
        value >>= comp.prec - 8;
    else if (comp.prec < 8)
        value <<= 8 - comp.prec;
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

bool J2kToImage(const opj_image_t* j2k, RasterImage& image)
{
    if (j2k->numcomps < 1)
        return image.Fail("JPEG 2000 picture without components");
    const int width = static_cast<int>(j2k->x1 - j2k->x0);
    const int height = static_cast<int>(j2k->y1 - j2k->y0);
    // With one or two components only the first is used, as grey. With three or more the first
    // three are the colours and the rest are ignored.
    const bool colour = j2k->numcomps >= 3;
    const OPJ_UINT32 used = colour ? 3 : 1;
    // These checks are what sample and To8Bits depend on: dx and dy are divisors, w - 1 and h - 1
    // are clamp limits, and prec sets the shift widths.
    for (OPJ_UINT32 c = 0; c < used; ++c) {
        const opj_image_comp_t& comp = j2k->comps[c];
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.dx == 0 || comp.dy == 0 || comp.prec < 1 ||
            comp.prec > 31)
            return image.Fail("corrupt JPEG 2000 data");
    }
    if (!image.Allocate(width, height, colour ? 24 : 8, kImageJpeg2000))
        return false;
    image.SetPalette(GreyPalette());
    // Sample position of image pixel (x, y) in a component that may be subsampled.
    auto sample = [&](OPJ_UINT32 c, int x, int y) {
        const opj_image_comp_t& comp = j2k->comps[c];
        // With dx 2 and both origins 0, pixels 4 and 5 both read column 2. The clamp holds the
        // index inside the component when its grid ends before the image does.
        const long cx = std::clamp<long>(static_cast<long>((j2k->x0 + x) / comp.dx) - comp.x0, 0, comp.w - 1);
        const long cy = std::clamp<long>(static_cast<long>((j2k->y0 + y) / comp.dy) - comp.y0, 0, comp.h - 1);
        return To8Bits(comp.data[cy * comp.w + cx], comp);
    };
    const bool ycc = colour && j2k->color_space == OPJ_CLRSPC_SYCC;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* dst = image.Row(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            if (!colour) {
                dst[x] = sample(0, x, y);
                continue;
            }
            int r = sample(0, x, y), g = sample(1, x, y), b = sample(2, x, y);
            if (ycc) {
                // Fixed-point factors scaled by 65536, so 91881 is about 1.402. For yy 100, cb 0
                // and cr 50, red is 100 + 70 = 170, green is 100 - 35 = 65 and blue stays 100.
                const int yy = r, cb = g - 128, cr = b - 128;
                r = std::clamp(yy + (91881 * cr >> 16), 0, 255);
                g = std::clamp(yy - ((22554 * cb + 46802 * cr) >> 16), 0, 255);
                b = std::clamp(yy + (116130 * cb >> 16), 0, 255);
            }
            dst[x * 3 + 0] = static_cast<std::uint8_t>(b);
            dst[x * 3 + 1] = static_cast<std::uint8_t>(g);
            dst[x * 3 + 2] = static_cast<std::uint8_t>(r);
        }
    }
    return true;
}

}  // namespace

bool IsJpeg2000(const std::uint8_t* data, std::size_t size)
{
    return (size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0) ||
           (size >= sizeof kJ2kSignature && std::memcmp(data, kJ2kSignature, sizeof kJ2kSignature) == 0);
}

bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, RasterImage& image)
{
    if (!IsJpeg2000(data, size))
        return image.Fail("not a JPEG 2000 file");
    const bool boxed = size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0;
    opj_codec_t* codec = opj_create_decompress(boxed ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!codec)
        return image.Fail("out of memory");
    opj_set_error_handler(codec, Silent, nullptr);
    opj_set_warning_handler(codec, Silent, nullptr);
    opj_set_info_handler(codec, Silent, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    MemoryStream memory{data, size, 0, nullptr};
    opj_stream_t* stream = MakeStream(memory, true);
    opj_image_t* j2k = nullptr;
    bool ok = false;
    // The order matters: the header gives the dimensions, the next test checks them, and only then
    // does opj_decode take memory for the samples. Each branch falls through to the common
    // clean-up below.
    if (!stream || !opj_setup_decoder(codec, &parameters) || !opj_read_header(stream, codec, &j2k) || !j2k) {
        image.Fail("corrupt JPEG 2000 data");
    } else if (j2k->x1 <= j2k->x0 || j2k->y1 <= j2k->y0 ||
               !ImageSizeAllowed(static_cast<std::int64_t>(j2k->x1) - j2k->x0, static_cast<std::int64_t>(j2k->y1) - j2k->y0)) {
        // Also reached when the right or bottom edge does not lie beyond the left or top one.
        // J2kToImage subtracts these unsigned edges, and the difference would wrap around.
        image.Fail("image size out of range");
    } else if (!opj_decode(codec, stream, j2k) || !opj_end_decompress(codec, stream)) {
        image.Fail("corrupt JPEG 2000 data");
    } else {
        ok = J2kToImage(j2k, image);
    }
    if (j2k)
        opj_image_destroy(j2k);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    return ok;
}

bool EncodeJpeg2000(const RasterImage& image, double compressionRatio, std::vector<std::uint8_t>& out)
{
    // Works on a copy, because widening a paletted image changes it and the caller's image is
    // const.
    RasterImage colour = image;
    if (!colour.WidenTo24())
        return false;
    const int width = colour.Width(), height = colour.Height();
    opj_image_cmptparm_t parts[3];
    std::memset(parts, 0, sizeof parts);
    for (auto& p : parts) {
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* j2k = opj_image_create(3, parts, OPJ_CLRSPC_SRGB);
    if (!j2k)
        return false;
    // opj_image_create takes the component sizes from parts but leaves the outer edges to the
    // caller, and the encoder needs both.
    j2k->x1 = static_cast<OPJ_UINT32>(width);
    j2k->y1 = static_cast<OPJ_UINT32>(height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = colour.Row(height - 1 - y);
        // Component 0 is red, which is byte 2 of a stored pixel; component 2 is blue, byte 0.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                j2k->comps[c].data[y * width + x] = src[x * 3 + 2 - c];
    }
    opj_cparameters_t parameters;
    // Must come before the settings below, as it fills the whole structure. It asks for six
    // resolutions; for a short side of 5 the loop below stops at three, the first count where 5 >>
    // (count - 1) is at least 1.
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = static_cast<float>(compressionRatio);  // 0: lossless
    parameters.cp_disto_alloc = 1;
    // The irreversible wavelet keeps far more detail than the lossless one at the same size.
    parameters.irreversible = compressionRatio > 0 ? 1 : 0;
    // Turns on the colour transform across components, which needs three of equal size, as parts
    // describes them.
    parameters.tcp_mct = 1;
    // Small pictures need fewer resolution levels than the default.
    while (parameters.numresolution > 1 && (std::min(width, height) >> (parameters.numresolution - 1)) < 1)
        --parameters.numresolution;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    MemoryStream memory{nullptr, 0, 0, &out};
    opj_stream_t* stream = codec ? MakeStream(memory, false) : nullptr;
    bool ok = false;
    if (stream) {
        opj_set_error_handler(codec, Silent, nullptr);
        opj_set_warning_handler(codec, Silent, nullptr);
        opj_set_info_handler(codec, Silent, nullptr);
        // The calls must run in this order, and the first failure skips the rest. What was written
        // by then is dropped by the clear below.
        ok = opj_setup_encoder(codec, &parameters, j2k) && opj_start_compress(codec, j2k, stream) &&
             opj_encode(codec, stream) && opj_end_compress(codec, stream);
        opj_stream_destroy(stream);
    }
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(j2k);
    if (!ok)
        out.clear();
    return ok;
}

}  // namespace platform::codecs
