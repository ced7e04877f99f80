// What the picture download takes from the network: a list answer, or a picture's header read
// for its size. The first byte chooses: 0 the list, else the picture format (PNG, JPEG or
// JPEG 2000 by its value modulo 3). A listed item must be one the download may fetch.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "pictures/DownloadDialog.h"
#include "pictures/PictureDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t mode = fuzz::TakeByte(data, size);
    if (mode != 0) {
        const int formats[] = {kPicturePng, kPictureJpeg, kPictureJpeg2000};
        int width = 0, height = 0;
        pictures::ReadPictureSize(data, size, formats[mode % 3], width, height);
        if (width < 0 || height < 0)
            __builtin_trap();
        return 0;
    }
    std::vector<pictures::DownloadItem> items;
    pictures::ParseDownloadList(std::string_view(reinterpret_cast<const char*>(data), size), items);
    if (items.size() > pictures::kMaxListedPictures)
        __builtin_trap();
    for (const pictures::DownloadItem& item : items)
        if (!pictures::IsSafeDownloadHost(item.host) || item.path.empty() || !pictures::IsSafeDownloadPath(item.path) ||
            item.path.find_first_of("0123456789") == std::string_view::npos)
            __builtin_trap();
    return 0;
}
