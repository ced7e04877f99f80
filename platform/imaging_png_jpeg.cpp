// PNG through libpng and JPEG through libjpeg-turbo. Both libraries report errors by a jump
// back out of the library (never by ending the process); the functions that set the jump
// point hold no objects with destructors between it and the library calls.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "platform/imaging_codecs.h"

namespace platform::codecs {

// The decoders start from this ramp, so palette entries a file does not set stay grey. EncodeJpeg
// compares against it to see whether indices can be written as grey levels.
std::array<Rgb, 256> GreyPalette()
{
    std::array<Rgb, 256> palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)};
    return palette;
}

// ---- PNG ----------------------------------------------------------------------------------

namespace {

// A read cursor over the caller's bytes. PngRead keeps pos at or below size.
struct PngReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// A libpng read callback has no way to return a short count, so missing data must be raised
// through png_error, which does not come back here. Comparing with the bytes left avoids an
// overflow in pos + length.
void PngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (length > r->size - r->pos)
        png_error(png, "truncated data");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

void PngWrite(png_structp png, png_bytep in, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), in, in + length);
}

// Nothing is buffered, yet the function must exist: given a null flush function, libpng falls back
// to its own, which treats the io pointer as a C file.
void PngFlush(png_structp) {}

// libpng requires that an error handler does not return. The jump lands at the setjmp made last
// for this png, and the message is dropped.
void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Reads the header, sets the transformations and the image size; the rows come after.
bool PngPrepare(png_structp png, png_infop info, RasterImage& image, std::vector<png_bytep>& rows)
{
    // An error in here jumps past this function straight to PngReadAll, so its locals need no
    // destructors, and the rows vector is owned by DecodePng.
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (!ImageSizeAllowed(width, height))
        return image.Fail("image size out of range");

    int bpp = 24;
    std::array<Rgb, 256> palette = GreyPalette();
    if (depth == 16)
        png_set_strip_16(png);
    // Transparent parts show black: the colour under a fully transparent pixel is often noise.
    if (colourType & PNG_COLOR_MASK_ALPHA) {
        // The zeroed colour is black. Blending against it also removes the alpha channel, which
        // the row size check below depends on.
        png_color_16 black{};
        png_set_background_fixed(png, &black, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        bpp = 8;
        // Spreads indices of 1, 2 or 4 bits to one byte each without changing their values, since
        // they must still point at the same palette entries.
        png_set_packing(png);
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) == PNG_INFO_PLTE)
            for (int i = 0; i < count && i < 256; ++i)
                palette[i] = {entries[i].red, entries[i].green, entries[i].blue};
    } else if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        bpp = 8;
        // Unlike packing, this scales the values: a 4-bit 15 becomes 255, so the result fits the
        // 256-step grey palette.
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
    } else {
        png_set_bgr(png);
    }
    // Has to be requested before png_read_update_info; png_read_image then merges the passes into
    // complete rows.
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    // Applies the transformations to info, so that the row size read next describes the output
    // rather than the file.
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // libpng will write straight into the image rows, so its row must match the expected pixel
    // bytes exactly. A 24-bit row 5 pixels wide is 15 bytes, inside a pitch of 16.
    if (rowBytes != static_cast<std::size_t>(width) * (bpp / 8))
        return image.Fail("unexpected PNG row layout");
    if (!image.Allocate(static_cast<int>(width), static_cast<int>(height), bpp, kImagePng))
        return false;
    image.SetPalette(palette);
    // The pointers lead into the image's own pixel memory in reverse order, since PNG starts at
    // the top row. The image must not be reallocated until the rows are read.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.Row(static_cast<int>(height - 1 - y));
    return true;
}

bool PngReadRows(png_structp png, png_infop info, png_bytep* rows)
{
    // Each png has a single jump buffer, so this setjmp replaces the one in PngReadAll. A failure
    // in the pixel data returns false from here, and PngReadAll records the reason.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reads the chunks after the pixels, so an error there also makes the decode fail.
    png_read_end(png, info);
    return true;
}

bool PngReadAll(png_structp png, png_infop info, RasterImage& image, std::vector<png_bytep>& rows)
{
    // setjmp gives 0 when the point is set and 1 when PngError jumps back, so this branch runs
    // only after a libpng error.
    if (setjmp(png_jmpbuf(png)))
        return image.Fail("corrupt PNG data");
    if (!PngPrepare(png, info, image, rows))
        return false;
    return PngReadRows(png, info, rows.data()) || image.Fail("corrupt PNG data");
}

}  // namespace

bool IsPng(const std::uint8_t* data, std::size_t size)
{
    return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool DecodePng(const std::uint8_t* data, std::size_t size, RasterImage& image)
{
    if (!IsPng(data, size))
        return image.Fail("not a PNG file");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return image.Fail("out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return image.Fail("out of memory");
    }
    // Makes libpng itself refuse a side above the limit while reading the header. The cap on the
    // total number of pixels is left to PngPrepare.
    png_set_user_limits(png, RasterImage::kMaxSide, RasterImage::kMaxSide);
    // Caps the memory for one chunk at 8 MiB, whatever length the file claims for it.
    png_set_chunk_malloc_max(png, 8u << 20);
    // Starts at 0 although IsPng has looked at the signature, because libpng expects to read those
    // 8 bytes itself.
    PngReader reader{data, size, 0};
    png_set_read_fn(png, &reader, PngRead);
    std::vector<png_bytep> rows;
    const bool ok = PngReadAll(png, info, image, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

namespace {

bool PngWriteAll(png_structp png, png_infop info, const RasterImage& image, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // An 8-bit image is written with all 256 palette entries and its indices unchanged; a 24-bit
    // one is written as RGB.
    const bool paletted = image.BitsPerPixel() == 8;
    png_set_IHDR(png, info, image.Width(), image.Height(), 8, paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    if (paletted) {
        for (int i = 0; i < 256; ++i)
            entries[i] = {image.Palette()[i].r, image.Palette()[i].g, image.Palette()[i].b};
        png_set_PLTE(png, info, entries, 256);
    }
    png_write_info(png, info);
    // For writing, libpng wants transformations set after png_write_info. Palette indices are
    // single bytes and need no swap.
    if (!paletted)
        png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool EncodePng(const RasterImage& image, std::vector<std::uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    std::vector<png_bytep> rows(image.Height());
    // PNG wants the top row first, so the pointers run from the last stored row down to Row(0).
    // The cast is there because libpng takes pointers to non-const rows.
    for (int y = 0; y < image.Height(); ++y)
        rows[y] = const_cast<png_bytep>(image.Row(image.Height() - 1 - y));
    const bool ok = PngWriteAll(png, info, image, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok)
        out.clear();
    return ok;
}

// ---- JPEG ---------------------------------------------------------------------------------

namespace {

// base must stay the first member: libjpeg knows only a pointer to it, and the handlers cast that
// pointer back to JpegError to reach jump and truncated.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated;
};

// libjpeg does not expect this handler to return, and its default version ends the process. The
// jump goes to the setjmp in JpegReadAll or JpegWriteAll.
void JpegErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegSilent(j_common_ptr) {}

// Warnings are not shown; the one that says the data ended early makes the picture a failure.
void JpegNoteWarning(j_common_ptr cinfo, int level)
{
    // When data ends early, libjpeg only warns, inserts an end marker and decodes on, so without
    // this flag a cut file would pass as complete. A negative level means a warning; the others
    // are trace messages.
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    if (level < 0 && error->base.msg_code == JWRN_JPEG_EOF)
        error->truncated = true;
}

// libjpeg-turbo refuses nothing by size on its own; the caps are checked after the header.
bool JpegReadAll(jpeg_decompress_struct& cinfo, JpegError& error, const std::uint8_t* data, std::size_t size,
                 RasterImage& image, std::vector<std::uint8_t>& cmykRow)
{
    // Set before the first library call, since creating the decompressor can already fail. cmykRow
    // comes from the caller so that a jump does not skip its destructor.
    if (setjmp(error.jump))
        return image.Fail("corrupt JPEG data");
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height))
        return image.Fail("image size out of range");
    int bpp = 24;
    bool cmyk = false;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        bpp = 8;
    } else if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        // libjpeg turns YCCK into CMYK but has no step from there to RGB, so the loop below does
        // that part.
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
    } else {
        // Asks for the byte order the image stores, so rows can be decoded directly into it.
        cinfo.out_color_space = JCS_EXT_BGR;
    }
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    if (!image.Allocate(width, height, bpp, kImageJpeg))
        return false;
    image.SetPalette(GreyPalette());
    if (cmyk)
        cmykRow.resize(static_cast<std::size_t>(width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Computed before the read, because jpeg_read_scanlines advances output_scanline. Scanline
        // 0 is the top and goes to the last stored row.
        std::uint8_t* dst = image.Row(height - 1 - static_cast<int>(cinfo.output_scanline));
        JSAMPROW row = cmyk ? cmykRow.data() : dst;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted: each byte is already 255 minus the ink.
            for (int x = 0; x < width; ++x) {
                // With inverted values a plain product gives the colour: a byte of 200 with k 128
                // yields 200 * 128 / 255 = 100. The third byte becomes blue and the first red.
                const unsigned k = cmykRow[x * 4 + 3];
                dst[x * 3 + 0] = static_cast<std::uint8_t>(cmykRow[x * 4 + 2] * k / 255);
                dst[x * 3 + 1] = static_cast<std::uint8_t>(cmykRow[x * 4 + 1] * k / 255);
                dst[x * 3 + 2] = static_cast<std::uint8_t>(cmykRow[x * 4 + 0] * k / 255);
            }
        }
    }
    if (error.truncated)
        return image.Fail("truncated JPEG data");
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool JpegWriteAll(jpeg_compress_struct& cinfo, JpegError& error, const RasterImage& image, int quality,
                  unsigned char** buffer, unsigned long* length)
{
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&cinfo);
    // The caller passes a null buffer, so libjpeg allocates one, and it stores the final address
    // and length when compression finishes.
    jpeg_mem_dest(&cinfo, buffer, length);
    cinfo.image_width = static_cast<JDIMENSION>(image.Width());
    cinfo.image_height = static_cast<JDIMENSION>(image.Height());
    const bool grey = image.BitsPerPixel() == 8;
    // Indices of an 8-bit image go out directly as grey levels, which is right only for the grey
    // ramp; EncodeJpeg widens images with another palette first.
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // Reads in_color_space to choose the file's colour layout, so that must be set earlier. The
    // quality comes afterwards, because the defaults set their own tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.Row(image.Height() - 1 - static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

bool IsJpeg(const std::uint8_t* data, std::size_t size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, RasterImage& image)
{
    if (!IsJpeg(data, size))
        return image.Fail("not a JPEG file");
    // Zeroed so that jpeg_destroy_decompress finds no memory manager, and does nothing, if
    // creation itself fails.
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    // jpeg_std_error fills in every handler, so the replacements have to follow it. cinfo points
    // into error, which must live as long as cinfo does.
    cinfo.err = jpeg_std_error(&error.base);
    error.base.error_exit = JpegErrorExit;
    error.base.output_message = JpegSilent;
    error.base.emit_message = JpegNoteWarning;
    std::vector<std::uint8_t> cmykRow;
    const bool ok = JpegReadAll(cinfo, error, data, size, image, cmykRow);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

bool EncodeJpeg(const RasterImage& image, int quality, std::vector<std::uint8_t>& out)
{
    // Grey JPEGs need a grey palette; anything else is written in colour.
    RasterImage colour;
    // Points at the caller's image unless widening is needed, so 24-bit and plain grey images are
    // not copied.
    const RasterImage* source = &image;
    if (image.BitsPerPixel() == 8 && image.Palette() != GreyPalette()) {
        colour = image;
        if (!colour.WidenTo24())
            return false;
        source = &colour;
    }
    jpeg_compress_struct cinfo{};
    JpegError error{};
    cinfo.err = jpeg_std_error(&error.base);
    error.base.error_exit = JpegErrorExit;
    error.base.output_message = JpegSilent;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    const bool ok = JpegWriteAll(cinfo, error, *source, quality, &buffer, &length);
    jpeg_destroy_compress(&cinfo);
    if (ok)
        out.assign(buffer, buffer + length);
    // libjpeg allocated this buffer with malloc, and jpeg_destroy_compress leaves it to the
    // caller, so it is released with free after the copy into out.
    std::free(buffer);
    return ok;
}

}  // namespace platform::codecs
