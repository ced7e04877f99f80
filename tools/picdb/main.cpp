// picdb pack DIR OUT   the picture files NNNN_label.jp2, .png or .jpg of DIR become the picture
//                      database OUT, each at its index NNNN (1 to 4999), in the order of their
//                      indices; the label's city and terrain texts give the picture's city and
//                      terrain. OUT is rewritten only when its bytes change.
// Exit status 0 on success; otherwise 1 (2 for a wrong command line) and one line on stderr.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "pictures/PictureDatabase.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The index of a name "NNNN_label.ext", or 0.
int IndexOfName(const std::string& name)
{
    if (name.size() < 6 || name[4] != '_')
        return 0;
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        index = index * 10 + (name[i] - '0');
    }
    return index < kPictureTableSize ? index : 0;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "picdb: %s\n", message.c_str());
    return 1;
}

int Pack(const fs::path& folder, const fs::path& out)
{
    std::error_code error;
    std::map<int, fs::path> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.empty() || name[0] == '.')
            continue;
        const int index = IndexOfName(name);
        if (index == 0 || PictureFormatFromName(entry.path().extension().string().c_str()) == 0)
            return Fail("not a picture name NNNN_label.jp2/png/jpg: " + name);
        if (!pictures.emplace(index, entry.path()).second)
            return Fail("two pictures of index " + std::to_string(index));
    }
    if (error)
        return Fail("cannot read the folder " + folder.string());
    if (pictures.empty())
        return Fail("no pictures in " + folder.string());

    const fs::path building = out.string() + ".new";
    const std::string path = building.string();
    // A pack that fails leaves no half-made file.
    const auto failBuilding = [&](const std::string& message) {
        fs::remove(building, error);
        return Fail(message);
    };
    std::ofstream(building, std::ios::binary | std::ios::trunc).close();
    auto database = std::make_unique<CPictureDatabase>();
    if (!database->WriteIndex(path.c_str()))
        return failBuilding("cannot write " + path);
    for (const auto& [index, file] : pictures) {
        const Bytes bytes = ReadFile(file);
        const std::string name = file.filename().string();
        if (!database->AddPicture(path.c_str(), name.c_str(), 0, static_cast<std::uint32_t>(bytes.size()),
                                  bytes.data(), index))
            return failBuilding("cannot add " + file.string() + " (not a picture of at most 800x600?)");
    }
    if (!database->WriteIndex(path.c_str()))
        return failBuilding("cannot write " + path);
    if (fs::exists(out) && ReadFile(out) == ReadFile(building)) {
        fs::remove(building, error);
        return 0;
    }
    fs::rename(building, out, error);
    return error ? Fail("cannot write " + out.string()) : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "pack") {
        std::fprintf(stderr, "usage: picdb pack DIR OUT\n");
        return 2;
    }
    return Pack(argv[2], argv[3]);
}
