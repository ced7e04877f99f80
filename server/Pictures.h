#pragma once
// The pictures the service offers: the checks a picture passes before it is published (a car
// picture the game can take), and the city and terrain texts that the game reads from a
// picture's name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/Store.h"

namespace server {

// The game downloads into a 102400-byte buffer whose last byte becomes a terminator.
constexpr std::size_t kMaxPictureBytes = 102399;

struct CheckedPicture {
    std::string extension;  // "png", "jpg" or "jp2"
    int width = 0;
    int height = 0;
};

// True for a PNG, JPEG or JPEG 2000 (.jp2) file of a car size (144 x 288, 240 x 288, 288 x 144,
// 288 x 240) in 24-bit colour and no larger than kMaxPictureBytes.
bool CheckCarPicture(const std::vector<std::uint8_t>& bytes, CheckedPicture& picture, std::string& error);

// The name text of a city ("seattle", "sanfran", ...) or terrain ("grass", ...), given as the
// operator types it (letter case ignored); false for an unknown one. At most one of both.
bool PictureTag(std::string_view city, std::string_view terrain, std::string& tag, std::string& error);

// Checks the picture and stores it; `now` is Unix seconds.
bool PublishPicture(Store& store, const std::vector<std::uint8_t>& bytes, std::string_view city,
                    std::string_view terrain, std::int64_t now, PictureRecord& record, std::string& error);

}  // namespace server
