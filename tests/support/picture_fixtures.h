#pragma once
// Picture files for the picture tests: a temporary folder, encoded pictures of a size and an
// empty picture database file.
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// A folder of its own, removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }  // ends with '/'
    std::string File(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

// The test picture of that size, encoded as PNG.
std::vector<std::uint8_t> PngPicture(int width, int height);
// An 8-bit RGBA PNG (colour type 6, stored without compression) whose pixel (x, y) from the
// top is rgba(x, y) packed as 0xRRGGBBAA.
std::vector<std::uint8_t> RgbaPng(int width, int height, std::uint32_t (*rgba)(int x, int y));
// A picture database file with an index and no pictures; false when it cannot be written.
bool MakeEmptyPictureFile(const std::string& path);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace fixtures
