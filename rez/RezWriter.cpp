/*
 * Collects a tree of folders and entries in memory and turns it into one archive image. Adding a
 * folder or an entry goes through ReachFolder, which checks the path and creates what is absent.
 * Write reserves the header, appends the entry bytes, then the record blocks, and fills in the
 * header numbers last. The passes hand results on through offsets stored in the tree, so the data
 * must be placed before the blocks that refer to it.
 */
#include "rez/RezWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes that must already exist; the image does not grow. Writing byte by byte
// lets the field start at an unaligned offset such as 127.
void PutU32At(std::vector<std::uint8_t>& out, std::size_t nAt, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[nAt + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutString(std::vector<std::uint8_t>& out, std::string_view s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

constexpr std::uint32_t kFirstEntryId = 10000000;
constexpr std::string_view kBanner = "Brakkel resource archive";

}  // namespace

bool CRezWriter::IsValidName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; });
}

bool CRezWriter::Fail(std::string message)
{
    m_error = std::move(message);
    return false;
}

CRezWriter::Folder* CRezWriter::ReachFolder(std::string_view folderPath, std::string& fullPath)
{
    Folder* pFolder = &m_root;
    fullPath.clear();
    while (!folderPath.empty()) {
        std::size_t nCut = folderPath.find_first_of("\\/");
        std::string_view name = folderPath.substr(0, nCut);
        // A trailing separator leaves an empty rest and ends the loop, while a leading or doubled
        // one yields an empty name, which is refused.
        folderPath = nCut == std::string_view::npos ? std::string_view{} : folderPath.substr(nCut + 1);
        if (!IsValidName(name)) {
            Fail("folder name \"" + std::string(name) + "\" is not 1-23 upper-case letters, digits or '-'");
            return nullptr;
        }
        fullPath += fullPath.empty() ? "" : "\\";
        fullPath += name;
        if (fullPath.size() > kMaxPathLength) {
            Fail("path \"" + fullPath + "\" is longer than 59 characters");
            return nullptr;
        }
        // The lookup creates the folder when it is absent. Folders made here stay in the tree even
        // if a later component of the path is refused.
        pFolder = &pFolder->folders[std::string(name)];
    }
    return pFolder;
}

bool CRezWriter::AddFolder(std::string_view folderPath)
{
    std::string fullPath;
    return ReachFolder(folderPath, fullPath) != nullptr;
}

bool CRezWriter::AddEntry(std::string_view folderPath, std::string_view name, RezType nType,
                          std::span<const std::uint8_t> data)
{
    std::string fullPath;
    Folder* pFolder = ReachFolder(folderPath, fullPath);
    if (!pFolder)
        return false;
    fullPath += fullPath.empty() ? "" : "\\";
    fullPath += name;
    if (!IsValidName(name))
        return Fail("entry name \"" + fullPath + "\" is not 1-23 upper-case letters, digits or '-'");
    if (fullPath.size() > kMaxPathLength)
        return Fail("path \"" + fullPath + "\" is longer than 59 characters");
    if (nType == 0)
        return Fail("entry \"" + fullPath + "\" has no type");
    for (const Entry& entry : pFolder->entries) {
        if (entry.nType == nType && entry.name == name)
            return Fail("entry \"" + fullPath + "\" of type " + RezTypeName(nType) + " is there twice");
    }
    pFolder->entries.push_back(Entry{std::string(name), nType, {data.begin(), data.end()}});
    return true;
}

bool CRezWriter::PlaceData(Folder& folder, std::vector<std::uint8_t>& image)
{
    // Sorting by name, then type, makes the image independent of the order of the AddEntry calls.
    // PlaceBlocks later walks the entries in this same order.
    std::sort(folder.entries.begin(), folder.entries.end(), [](const Entry& a, const Entry& b) {
        return a.name != b.name ? a.name < b.name : a.nType < b.nType;
    });
    for (Entry& entry : folder.entries) {
        // Checked before the bytes are appended, so the offset stored below fits 32 bits.
        if (image.size() + entry.data.size() > std::numeric_limits<std::uint32_t>::max())
            return Fail("archive would pass 4 GB");
        entry.nOffset = static_cast<std::uint32_t>(image.size());
        image.insert(image.end(), entry.data.begin(), entry.data.end());
    }
    for (auto& [name, sub] : folder.folders) {
        if (!PlaceData(sub, image))
            return false;
    }
    return true;
}

bool CRezWriter::PlaceBlocks(Folder& folder, std::vector<std::uint8_t>& image)
{
    // Sub-folders come first because this folder's records contain their block offset and size,
    // which are known only once those blocks are written.
    for (auto& [name, sub] : folder.folders) {
        if (!PlaceBlocks(sub, image))
            return false;
    }
    std::size_t nStart = image.size();
    for (const auto& [name, sub] : folder.folders) {
        PutU32(image, 1);
        PutU32(image, sub.nBlockOffset);
        PutU32(image, sub.nBlockSize);
        PutU32(image, kFixedTime);
        PutString(image, name);
    }
    // Ids start again in each folder, so they tell entries apart only within one folder.
    std::uint32_t nId = kFirstEntryId;
    for (const Entry& entry : folder.entries) {
        PutU32(image, 0);
        PutU32(image, entry.nOffset);
        PutU32(image, static_cast<std::uint32_t>(entry.data.size()));
        PutU32(image, kFixedTime);
        PutU32(image, nId++);
        PutU32(image, entry.nType);
        PutU32(image, 0);  // no keys
        PutString(image, entry.name);
        PutString(image, "");  // no description
    }
    // One check after the block covers both casts below, since the block's start and its size
    // cannot exceed the image's size.
    if (image.size() > std::numeric_limits<std::uint32_t>::max())
        return Fail("archive would pass 4 GB");
    folder.nBlockOffset = static_cast<std::uint32_t>(nStart);
    folder.nBlockSize = static_cast<std::uint32_t>(image.size() - nStart);
    return true;
}

bool CRezWriter::Write(std::vector<std::uint8_t>& image)
{
    // Drops any earlier content and reserves the header, so the first entry's bytes land at offset
    // 168.
    image.assign(CRezArchive::kHeaderSize, 0);
    image[0] = 13;
    std::memset(&image[1], ' ', 62);
    std::memcpy(&image[1], kBanner.data(), kBanner.size());
    image[63] = 10;
    std::memset(&image[64], ' ', 60);
    // A longer title is cut to 60 bytes; a shorter one keeps the spaces written above as padding.
    std::memcpy(&image[64], m_title.data(), std::min<std::size_t>(m_title.size(), 60));
    image[124] = 13;
    image[125] = 10;
    image[126] = 26;
    if (!PlaceData(m_root, image))
        return false;
    std::uint32_t nDataEnd = static_cast<std::uint32_t>(image.size());
    if (!PlaceBlocks(m_root, image))
        return false;
    // These fields wait until both passes are done, because the root block's place and the end of
    // the data are not known earlier.
    PutU32At(image, 127, 1);
    PutU32At(image, 131, m_root.nBlockOffset);
    PutU32At(image, 135, m_root.nBlockSize);
    PutU32At(image, 139, kFixedTime);
    PutU32At(image, 143, nDataEnd);
    PutU32At(image, 147, kFixedTime);
    PutU32At(image, 151, 0);
    PutU32At(image, 155, 20);
    PutU32At(image, 159, 24);
    PutU32At(image, 163, 0);
    image[167] = 1;
    return true;
}
