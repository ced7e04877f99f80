// Rez archive images: opened alone, and merged over a small sound archive. The whole tree is
// walked and every entry read, whole and piecewise.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rez/RezArchive.h"
#include "rez/RezWriter.h"

namespace {

// Opens the input as an archive by itself, then merges it over a small valid archive, once without
// and once with replacement. After each, the folder tree is walked recursively and every entry is
// read and looked up again by name and type.
void ReadTree(CRezFolder* folder)
{
    for (CRezFolder* sub = folder->GetFirstFolder(); sub; sub = folder->GetNextFolder(sub))
        ReadTree(sub);
    for (CRezTypeGroup* group = folder->GetFirstTypeGroup(); group; group = folder->GetNextTypeGroup(group))
        for (CRezEntry* entry = folder->GetFirstEntry(group); entry; entry = folder->GetNextEntry(entry)) {
            if (const std::uint8_t* bytes = entry->GetData()) {
                // Touching the last byte checks that the data is as long as the entry claims;
                // volatile keeps the compiler from dropping the read.
                volatile std::uint8_t sink = bytes[entry->GetSize() - 1];
                (void)sink;
                entry->FreeData();
            }
            std::uint8_t piece[7];
            entry->Read(piece, sizeof piece, 3);
            entry->Read(piece, sizeof piece);
            folder->FindEntry(entry->GetName(), group->GetType());
        }
}

// The valid archive under each merge, built once. Its five-byte contents are no real picture or
// sound, which is enough because nothing here decodes them.
const std::vector<std::uint8_t>& BaseImage()
{
    static const std::vector<std::uint8_t> image = [] {
        CRezWriter writer;
        const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
        writer.AddEntry("GAME/IMAGES", "FRAME01", REZ_PNG, bytes);
        writer.AddEntry("GAME", "CLICK", REZ_WAV, bytes);
        std::vector<std::uint8_t> out;
        writer.Write(out);
        return out;
    }();
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        CRezArchive archive;
        if (archive.Open(data, size)) {
            ReadTree(archive.GetRootFolder());
            archive.FindEntryByName("GAME/IMAGES/FRAME01.PNG");
            archive.FindFolder("GAME\\IMAGES");
        }
    }
    for (bool replace : {false, true}) {
        // A new archive for each mode, so the second merge does not start from the first one's
        // result.
        CRezArchive archive;
        if (!archive.Open(BaseImage().data(), BaseImage().size()))
            __builtin_trap();
        // The result is ignored because the tree must be walkable whether or not the merge
        // succeeds.
        archive.Merge(data, size, replace);
        ReadTree(archive.GetRootFolder());
    }
    return 0;
}
