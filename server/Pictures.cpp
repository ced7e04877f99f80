/*
 * Decides whether a picture may be offered to the game and stores it with its name tag.
 * PublishPicture is the whole path: PictureTag checks the city or terrain, CheckCarPicture checks
 * the bytes, and only then does the store receive them. Each step reports failure by returning
 * false with a readable reason in error, and the first failure ends the path. Nothing is kept
 * between calls apart from the constant tables.
 */
#include "server/Pictures.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/imaging.h"

namespace server {

namespace {

// The texts the game looks for in a picture's name (after an underscore), cities 1 to 30 and
// terrains 1 to 6 in the game's order.
constexpr const char* kCityTexts[] = {
    "seattle", "sanfran", "richmond", "raleigh", "jeffers", "albuq",   "phoenix", "dallas",
    "carson",  "sananto", "indian",   "topeka",  "oklahoma", "lincoln", "desmoin", "bismar",
    "helena",  "minneap", "denver",   "juneau",  "newyork",  "chicago", "detroit", "losang",
    "pittsb",  "sandiego", "myrtlebeach", "miami", "boston", "washin",
};
constexpr const char* kTerrainTexts[] = {"grass", "dirt", "snow", "wheat", "sand", "blacktop"};

struct CarSize {
    int width, height;
};
constexpr CarSize kCarSizes[] = {{144, 288}, {240, 288}, {288, 144}, {288, 240}};

// The length is stored because a signature may contain zero bytes, at which a string function
// would stop.
struct Signature {
    const char* bytes;
    std::size_t length;
    int format;
    const char* extension;
};
constexpr Signature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, platform::kImagePng, "png"},
    {"\xff\xd8\xff", 3, platform::kImageJpeg, "jpg"},
    {"\0\0\0\x0cjP  \r\n\x87\n", 12, platform::kImageJpeg2000, "jp2"},
};

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF, which plain char can produce.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(
        out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Matches the whole text, not a part: "Seattle" finds "seattle", but "sea" finds nothing. The tag
// receives the table's spelling, and stays untouched without a match.
template <std::size_t N>
bool FindText(const char* const (&texts)[N], std::string_view wanted, std::string& tag)
{
    const std::string lower = Lower(wanted);
    for (const char* text : texts) {
        if (lower == text) {
            tag = text;
            return true;
        }
    }
    return false;
}

// Joins the texts for an error message, as in "grass, dirt, snow"; the separator is left out
// before the first.
template <std::size_t N>
std::string Choices(const char* const (&texts)[N])
{
    std::string out;
    for (const char* text : texts)
        out += (out.empty() ? "" : ", ") + std::string(text);
    return out;
}

}  // namespace

bool CheckCarPicture(const std::vector<std::uint8_t>& bytes, CheckedPicture& picture, std::string& error)
{
    // Checked before decoding, so oversized data costs no decoding work. 102399 bytes pass, 102400
    // do not.
    if (bytes.size() > kMaxPictureBytes) {
        error = "larger than " + std::to_string(kMaxPictureBytes) + " bytes";
        return false;
    }
    const Signature* signature = nullptr;
    // The format comes from the leading bytes, not from a file name. The length test comes first
    // so that memcmp does not read past a short or empty upload.
    for (const Signature& s : kSignatures)
        if (bytes.size() >= s.length && std::memcmp(bytes.data(), s.bytes, s.length) == 0)
            signature = &s;
    if (!signature) {
        error = "not a PNG, JPEG or JPEG 2000 (.jp2) file";
        return false;
    }
    platform::RasterImage image;
    if (!image.Decode(bytes.data(), bytes.size(), signature->format)) {
        error = "cannot be decoded: " + image.LastError();
        return false;
    }
    if (image.BitsPerPixel() != 24) {
        error = "not in 24-bit colour";
        return false;
    }
    // Width and height must match as a pair: 144 x 288 passes, 144 x 240 does not.
    const bool carSize = std::any_of(std::begin(kCarSizes), std::end(kCarSizes), [&](const CarSize& s) {
        return s.width == image.Width() && s.height == image.Height();
    });
    if (!carSize) {
        error = std::to_string(image.Width()) + " x " + std::to_string(image.Height()) +
                " is not a car size (144 x 288, 240 x 288, 288 x 144, 288 x 240)";
        return false;
    }
    // Filled only after the last check, so a refused picture leaves the caller's structure
    // unchanged.
    picture.extension = signature->extension;
    picture.width = image.Width();
    picture.height = image.Height();
    return true;
}

bool PictureTag(std::string_view city, std::string_view terrain, std::string& tag, std::string& error)
{
    // Cleared first, so with neither city nor terrain the call succeeds with an empty tag.
    tag.clear();
    if (!city.empty() && !terrain.empty()) {
        error = "a picture belongs to a city or a terrain, not both";
        return false;
    }
    if (!city.empty() && !FindText(kCityTexts, city, tag)) {
        error = "unknown city; one of: " + Choices(kCityTexts);
        return false;
    }
    if (!terrain.empty() && !FindText(kTerrainTexts, terrain, tag)) {
        error = "unknown terrain; one of: " + Choices(kTerrainTexts);
        return false;
    }
    return true;
}

bool PublishPicture(Store& store, const std::vector<std::uint8_t>& bytes, std::string_view city,
                    std::string_view terrain, std::int64_t now, PictureRecord& record, std::string& error)
{
    std::string tag;
    CheckedPicture picture;
    // The tag is checked first because it is cheap; a wrong city is reported without decoding the
    // picture.
    if (!PictureTag(city, terrain, tag, error) || !CheckCarPicture(bytes, picture, error))
        return false;
    // The extension comes from the detected signature, so it fits the real content.
    if (!store.AddPicture(tag, picture.extension, bytes, now, record)) {
        error = "the database refused the picture";
        return false;
    }
    return true;
}

}  // namespace server
