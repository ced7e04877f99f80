/*
 * Makes the folders and files that picture tests work on. PngPicture goes through the platform's
 * encoder, while RgbaPng assembles a PNG by hand: unfiltered rows go into a zlib stream, and
 * PutChunk wraps each part in its length and checksum. A TempFolder owns its directory from
 * constructor to destructor.
 */
#include "support/picture_fixtures.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "pictures/PictureDatabase.h"
#include "support/image_fixtures.h"

namespace fixtures {

TempFolder::TempFolder()
{
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards. If it fails,
    // m_path stays empty, File gives bare names and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "brakkel-pictures-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        m_path = pattern + "/";
}

TempFolder::~TempFolder()
{
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::uint8_t> PngPicture(int width, int height)
{
    std::vector<std::uint8_t> png;
    MakeTestPicture(width, height).EncodePng(png);
    return png;
}

namespace {

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    // The length counts the data alone, but the checksum covers the four type letters as well.
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

}  // namespace

std::vector<std::uint8_t> RgbaPng(int width, int height, std::uint32_t (*rgba)(int x, int y))
{
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x)
            PutBigEndian(raw, rgba(x, y));
    }
    // zlib with stored blocks of at most 65535 bytes (the pictures are never empty).
    std::vector<std::uint8_t> z = {0x78, 0x01};
    // A picture of 150 by 150 gives 150 * 601 = 90150 raw bytes, split into blocks of 65535 and
    // 24615; only the last is flagged as final.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        // Stored blocks carry their length low byte first, then its complement, unlike the
        // big-endian numbers around them.
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    }
    // Adler-32 of the uncompressed bytes, which closes the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(z, (b << 16) | a);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

bool MakeEmptyPictureFile(const std::string& path)
{
    WriteBytes(path, {});
    return std::make_unique<CPictureDatabase>()->WriteIndex(path.c_str());
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fixtures
