#pragma once
// Builds rez archives: the maintainer's packer and the tests' fixtures. The output is
// reproducible (sorted records, a fixed time stamp) and holds only what the reader can find:
// names of upper-case letters, digits and '-', at most kMaxNameLength characters, full paths
// of at most kMaxPathLength, no two names of one folder and type that differ only in case.
//
// Layout: header, then every entry's bytes from offset 168, then the folders' record blocks,
// each folder's after its sub-folders', the root's last.
#include "rez/RezArchive.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CRezWriter {
public:
    static constexpr std::size_t kMaxNameLength = 23;
    static constexpr std::size_t kMaxPathLength = 59;
    // The time written into every record and the header (seconds since 1970).
    static constexpr std::uint32_t kFixedTime = 946684800;

    // Folder paths separate their components with '\' or '/'; "" is the root. Missing
    // folders on the way are created. False (with GetError) for a name or path the reader
    // could not find, or a second entry of one name and type in a folder.
    bool AddFolder(std::string_view folderPath);
    bool AddEntry(std::string_view folderPath, std::string_view name, RezType nType, std::span<const std::uint8_t> data);
    void SetTitle(std::string_view title) { m_title = title; }

    // The archive image; false (with GetError) when it would not fit 32-bit offsets.
    bool Write(std::vector<std::uint8_t>& image);
    const std::string& GetError() const { return m_error; }

    static bool IsValidName(std::string_view name);

private:
    struct Entry {
        std::string name;
        RezType nType;
        std::vector<std::uint8_t> data;
        std::uint32_t nOffset = 0;
    };
    struct Folder {
        std::map<std::string, Folder> folders;
        std::vector<Entry> entries;
        std::uint32_t nBlockOffset = 0;
        std::uint32_t nBlockSize = 0;
    };

    Folder* ReachFolder(std::string_view folderPath, std::string& fullPath);
    bool Fail(std::string message);
    bool PlaceData(Folder& folder, std::vector<std::uint8_t>& image);
    bool PlaceBlocks(Folder& folder, std::vector<std::uint8_t>& image);

    Folder m_root;
    std::string m_title = "Brakkel";
    std::string m_error;
};
