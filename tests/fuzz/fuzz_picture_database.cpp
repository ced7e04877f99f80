// Picture database files: the input becomes Brakkel.dat; the index is read, every picture is
// loaded and picked, and the index is written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "fuzz_input.h"
#include "pictures/PictureDatabase.h"

namespace {

const std::string& DatabasePath()
{
    static const std::string path = "/tmp/brakkel_fuzz_pictures_" + std::to_string(getpid()) + ".dat";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* path = DatabasePath().c_str();
    if (!fuzz::WriteInputFile(path, data, size))
        return 0;
    static auto database = std::make_unique<CPictureDatabase>();
    if (database->ReadIndex(path) > 0) {
        for (int i = 0; i <= database->HighestIndex(); ++i)
            if (PictureEntry* entry = database->GetEntry(i); entry && entry->LoadData(path))
                entry->FreeData();
        for (int size = 0; size < 4; ++size)
            database->PickPicture(size < 2 ? 144 : 288, size < 2 ? 288 : 144, size * 7, size, size & 1);
        database->WriteIndex(path);
        database->ReadIndex(path);
    }
    database->Term();
    std::remove(path);
    return 0;
}
