#include "support/picture_fixtures.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "pictures/PictureDatabase.h"
#include "support/image_fixtures.h"

namespace fixtures {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brakkel-pictures-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        m_path = pattern + "/";
}

TempFolder::~TempFolder()
{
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

bool MakeEmptyPictureFile(const std::string& path)
{
    WriteBytes(path, {});
    return std::make_unique<CPictureDatabase>()->WriteIndex(path.c_str());
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fixtures
