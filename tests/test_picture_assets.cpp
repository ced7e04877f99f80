// The built-in car pictures in the generated folder: exactly the planned indices, each a
// 24-bit JPEG 2000 picture of a car size, one per city and four per terrain as the game finds
// them by name (a city's text counts before a terrain's: "_sandiego" is no "_sand"), generic
// pictures for every size, small enough to carry, and the same bytes when drawn again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/imaging.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTools = BRAKKEL_TEST_TOOLS_DIR;
const fs::path kPictures = kTools.parent_path() / "assets" / "pictures";
const fs::path kGenerator = kTools / "assetgen" / "assetgen";

// The texts the game searches a picture's name for, in its order: city 1 to 30, terrain 1 to 6.
const char* const kCityTexts[30] = {"_seattle", "_sanfran", "_richmond", "_raleigh", "_jeffers", "_albuq",
                                    "_phoenix", "_dallas",  "_carson",   "_sananto", "_indian",  "_topeka",
                                    "_oklahoma", "_lincoln", "_desmoin", "_bismar",  "_helena",  "_minneap",
                                    "_denver",  "_juneau",  "_newyork",  "_chicago", "_detroit", "_losang",
                                    "_pittsb",  "_sandiego", "_myrtlebeach", "_miami", "_boston", "_washin"};
const char* const kTerrainTexts[6] = {"_grass", "_dirt", "_snow", "_wheat", "_sand", "_blacktop"};

int FirstText(const std::string& name, const char* const* texts, int count)
{
    for (int i = 0; i < count; ++i)
        if (name.find(texts[i]) != std::string::npos) return i + 1;
    return 0;
}

std::vector<unsigned char> ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Picture {
    std::string name;
    int width = 0, height = 0, city = 0, terrain = 0;
    size_t bytes = 0;
};

// Every picture of the folder by index; a file that breaks the naming fails the test.
std::map<int, Picture> ReadFolder()
{
    std::map<int, Picture> pictures;
    for (auto& it : fs::directory_iterator(kPictures)) {
        const std::string name = it.path().filename().string();
        EXPECT_EQ(it.path().extension(), ".jp2") << name;
        EXPECT_TRUE(name.size() > 9 && name[4] == '_') << name;
        const int index = std::atoi(name.substr(0, 4).c_str());
        EXPECT_TRUE(pictures.count(index) == 0) << "index twice: " << name;
        Picture& p = pictures[index];
        p.name = name;
        p.city = FirstText(name, kCityTexts, 30);
        p.terrain = p.city ? 0 : FirstText(name, kTerrainTexts, 6);
        const std::vector<unsigned char> data = ReadAll(it.path());
        p.bytes = data.size();
        platform::RasterImage image;
        EXPECT_TRUE(image.Decode(data.data(), data.size(), platform::kImageAny)) << name << ": " << image.LastError();
        EXPECT_EQ(image.Format(), platform::kImageJpeg2000) << name;
        EXPECT_EQ(image.BitsPerPixel(), 24) << name;
        p.width = image.Width();
        p.height = image.Height();
    }
    return pictures;
}

TEST(PictureAssets, TheFolderHoldsThePlannedPictures)
{
    const std::map<int, Picture> pictures = ReadFolder();
    ASSERT_EQ(pictures.size(), 130u);
    EXPECT_EQ(pictures.begin()->first, 2002);
    EXPECT_EQ(pictures.rbegin()->first, 2131);

    std::map<std::pair<int, int>, int> bySize, genericBySize;
    std::map<int, int> byCity, byTerrain;
    size_t total = 0;
    for (const auto& [index, p] : pictures) {
        ++bySize[{p.width, p.height}];
        if (p.city) ++byCity[p.city];
        if (p.terrain) ++byTerrain[p.terrain];
        if (!p.city && !p.terrain) ++genericBySize[{p.width, p.height}];
        EXPECT_LE(p.bytes, 14000u) << p.name;
        total += p.bytes;
    }
    const std::map<std::pair<int, int>, int> sizes = {{{144, 288}, 57}, {{288, 144}, 57}, {{240, 288}, 8}, {{288, 240}, 8}};
    EXPECT_EQ(bySize, sizes);
    for (const auto& [size, count] : sizes)
        EXPECT_GE(genericBySize[size], 2) << size.first << "x" << size.second;
    for (int city = 1; city <= 30; ++city) EXPECT_EQ(byCity[city], 1) << kCityTexts[city - 1];
    for (int terrain = 1; terrain <= 6; ++terrain) EXPECT_EQ(byTerrain[terrain], 4) << kTerrainTexts[terrain - 1];
    EXPECT_LE(total, 1500000u);
}

TEST(PictureAssets, DrawingAgainGivesTheSameBytes)
{
    const fs::path dir = fs::temp_directory_path() / ("brakkel-pictures-" + std::to_string(::getpid()));
    const std::string command = kGenerator.string() + " pictures " + dir.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    size_t again = 0;
    for (auto& it : fs::directory_iterator(dir)) {
        ++again;
        EXPECT_TRUE(ReadAll(it.path()) == ReadAll(kPictures / it.path().filename())) << it.path();
    }
    EXPECT_EQ(again, static_cast<size_t>(std::distance(fs::directory_iterator(kPictures), fs::directory_iterator())));
    fs::remove_all(dir);
}

}  // namespace
