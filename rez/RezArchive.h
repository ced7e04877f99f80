#pragma once
// Rez archives: one file holding a tree of folders whose leaves are typed entries. The
// reader works in place on the archive's memory image; an entry's bytes are copied only when
// asked for (GetData, borrowed until FreeData) or read piecewise (Read).
//
// Paths: every character outside ' '..'.', '0'-'9', 'A'-'Z' and 'a'-'z' separates components
// ('/', '\', ':', '_' do, '-' and '.' do not); names compare ignoring case. So GAME_IMAGES,
// \GAME\IMAGES and game/images name one folder.
//
// Iteration over folders, type groups and entries follows the hash order of CRezHash (bucket
// by bucket, the most recently added first in a bucket); callers that need another order sort.
#include "rez/RezDataSource.h"
#include "rez/RezHash.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A type tag: up to four characters packed with the last one in bits 0-7 ("PNG" is
// 'P' << 16 | 'N' << 8 | 'G'); letters are upper-cased.
using RezType = std::uint32_t;

constexpr RezType MakeRezType(std::string_view letters)
{
    RezType nType = 0;
    for (char c : letters)
        nType = (nType << 8) | static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    return nType;
}

inline constexpr RezType REZ_PNG = MakeRezType("PNG");
inline constexpr RezType REZ_JP2 = MakeRezType("JP2");
inline constexpr RezType REZ_JPG = MakeRezType("JPG");
inline constexpr RezType REZ_PCX = MakeRezType("PCX");
inline constexpr RezType REZ_BMP = MakeRezType("BMP");
inline constexpr RezType REZ_TGA = MakeRezType("TGA");
inline constexpr RezType REZ_PID = MakeRezType("PID");
inline constexpr RezType REZ_RID = MakeRezType("RID");
inline constexpr RezType REZ_GRM = MakeRezType("GRM");
inline constexpr RezType REZ_ANI = MakeRezType("ANI");
inline constexpr RezType REZ_OGG = MakeRezType("OGG");
inline constexpr RezType REZ_WAV = MakeRezType("WAV");

// The tag's characters ("PNG"); a tag with bytes outside printable ASCII is shown in hex.
std::string RezTypeName(RezType nType);

// True for the characters that separate path components.
bool IsRezPathSeparator(char c);

class CRezArchive;
class CRezFolder;
class CRezTypeGroup;
class CRezEntry;

namespace rez_detail {
// Hash node of an entry: bucket by name length (cleared pool records all land in bucket 0).
class CEntryNode final : public CRezHashNode {
public:
    std::uint32_t Hash(std::uint32_t nBuckets) const override;
    const char* GetKeyName() const override;
};
class CTypeGroupNode final : public CRezHashNode {
public:
    std::uint32_t Hash(std::uint32_t nBuckets) const override;
    std::uint32_t GetKeyNumber() const override;
};
class CFolderNode final : public CRezHashNode {
public:
    std::uint32_t Hash(std::uint32_t nBuckets) const override;
    const char* GetKeyName() const override;
};
}  // namespace rez_detail

class CRezEntry {
public:
    CRezEntry() { m_HashNode.m_pItem = this; }
    CRezEntry(const CRezEntry&) = delete;
    CRezEntry& operator=(const CRezEntry&) = delete;

    const char* GetName() const { return m_strName.c_str(); }
    std::uint32_t GetSize() const { return m_nSize; }
    RezType GetType() const;

    // The entry's bytes, borrowed until FreeData; null for an empty entry or a failed read.
    const std::uint8_t* GetData();
    bool FreeData();
    // nPosition -1 keeps the read position, any other value sets it (one outside the entry
    // leaves nothing to read). Returns the bytes copied (cut to what is left), 0 when nothing
    // is left or the source fell short.
    std::uint32_t Read(void* pDest, std::uint32_t nLength, std::int64_t nPosition = -1);

    // Back to the state of a pooled record.
    void Clear();

    std::string m_strName;
    CRezTypeGroup* m_pTypeGroup = nullptr;
    std::uint32_t m_nTime = 0;
    std::uint32_t m_nSize = 0;
    CRezFolder* m_pFolder = nullptr;
    std::uint32_t m_nDataOffset = 0;
    std::uint32_t m_nReadPos = 0;
    rez_detail::CEntryNode m_HashNode;
    CRezDataSource* m_pSource = nullptr;
    std::unique_ptr<std::uint8_t[]> m_pCache;
};

class CRezTypeGroup {
public:
    CRezTypeGroup(RezType nType, CRezFolder* pFolder);
    ~CRezTypeGroup();
    CRezTypeGroup(const CRezTypeGroup&) = delete;
    CRezTypeGroup& operator=(const CRezTypeGroup&) = delete;

    RezType GetType() const { return m_nType; }
    CRezEntry* FindEntry(const char* pszName) const;

    RezType m_nType;
    rez_detail::CTypeGroupNode m_HashNode;
    CRezHash m_Entries;
    CRezFolder* m_pFolder;
};

class CRezFolder {
public:
    CRezFolder(CRezArchive* pArchive, CRezFolder* pParent, std::string_view name, std::uint32_t nOffset,
               std::uint32_t nSize, std::uint32_t nTime);
    ~CRezFolder();
    CRezFolder(const CRezFolder&) = delete;
    CRezFolder& operator=(const CRezFolder&) = delete;

    // False when a table could not be allocated; such a folder is not used.
    bool IsValid() const { return m_Folders.IsValid() && m_TypeGroups.IsValid(); }
    const char* GetName() const { return m_strName.c_str(); }
    CRezFolder* GetParent() const { return m_pParent; }

    CRezFolder* GetFolder(const char* pszName) const;
    CRezFolder* FindFolder(const char* pszPath) const;
    CRezEntry* FindEntry(const char* pszPath, RezType nType) const;
    // The path's last component carries an extension that gives the type: FRAME01.PNG.
    CRezEntry* FindEntryByName(const char* pszPath) const;
    CRezTypeGroup* GetTypeGroup(RezType nType) const;

    CRezFolder* GetFirstFolder() const;
    CRezFolder* GetNextFolder(const CRezFolder* pFolder) const;
    CRezTypeGroup* GetFirstTypeGroup() const;
    CRezTypeGroup* GetNextTypeGroup(const CRezTypeGroup* pGroup) const;
    CRezEntry* GetFirstEntry(const CRezTypeGroup* pGroup) const;
    CRezEntry* GetNextEntry(const CRezEntry* pEntry) const;

    std::string m_strName;
    std::uint32_t m_nOffset;
    std::uint32_t m_nSize;
    std::uint32_t m_nTime;
    CRezArchive* m_pArchive;
    CRezFolder* m_pParent;
    rez_detail::CFolderNode m_HashNode;
    CRezHash m_Folders;
    CRezHash m_TypeGroups;

private:
    friend class CRezArchive;
    // The folder that a path's folder part names (this one for a part shorter than two
    // characters) and, in name, the path's last component; null when the folder is missing.
    const CRezFolder* SplitPath(const char* pszPath, std::string& name) const;
};

class CRezArchive {
public:
    static constexpr std::uint32_t kHeaderSize = 168;
    static constexpr std::uint32_t kRecordsPerBlock = 100;
    static constexpr std::uint32_t kFolderBuckets = 5;
    static constexpr std::uint32_t kTypeGroupBuckets = 9;
    static constexpr std::uint32_t kEntryBuckets = 19;
    // Deeper folder chains are damage: real paths are at most 59 characters.
    static constexpr int kMaxFolderDepth = 32;

    CRezArchive();
    ~CRezArchive();
    CRezArchive(const CRezArchive&) = delete;
    CRezArchive& operator=(const CRezArchive&) = delete;

    // The program resource of that name and type (a linked-in archive image).
    bool OpenResource(const char* pszName, const char* pszType = "REZFILE");
    bool MergeResource(const char* pszName, bool bReplace, const char* pszType = "REZFILE");
    // The image must outlive the archive's use of it (it is read in place). Damaged folder
    // blocks are skipped with a trace line; the rest of the tree stays usable.
    bool Open(const void* pImage, std::size_t nSize);
    // Adds a second image's tree to an open archive; with bReplace its entries replace
    // entries of the same path and type, else the old ones stay.
    bool Merge(const void* pImage, std::size_t nSize, bool bReplace);
    bool Close();

    bool IsOpen() const { return m_bOpen; }
    CRezFolder* GetRootFolder() const { return m_pRoot.get(); }
    CRezEntry* FindEntry(const char* pszPath, RezType nType) const;
    CRezEntry* FindEntryByName(const char* pszPath) const;
    CRezFolder* FindFolder(const char* pszPath) const;

    const char* GetTitle() const { return m_szTitle; }
    std::uint32_t GetVersion() const { return m_nVersion; }

    // Entry records come from a pool filled in blocks of kRecordsPerBlock.
    CRezEntry* AllocEntry();
    void FreeEntry(CRezEntry* pEntry);

private:
    struct ParseContext;
    CRezMemorySource* AddMemorySource(const void* pImage, std::size_t nSize);
    bool ParseTree(ParseContext& ctx, CRezFolder* pFolder, std::uint32_t nOffset, std::uint32_t nSize, int nDepth);
    bool ParseBlock(ParseContext& ctx, CRezFolder* pFolder, std::uint32_t nOffset, std::uint32_t nSize);

    CLinkList m_Sources;
    int m_nSources = 0;
    CRezDataSource* m_pFirstSource = nullptr;
    bool m_bOpen = false;
    std::uint32_t m_nRootOffset = 0;
    std::uint32_t m_nRootSize = 0;
    std::uint32_t m_nRootTime = 0;
    std::uint32_t m_nDataEnd = 0;    // kept, not interpreted
    std::uint32_t m_nBuildTime = 0;  // kept, not interpreted
    std::uint32_t m_nVersion = 0;
    std::uint32_t m_nCounters[4] = {};
    std::unique_ptr<CRezFolder> m_pRoot;
    CRezHash m_Pool;
    std::vector<std::unique_ptr<CRezEntry[]>> m_PoolBlocks;
    char m_szTitle[61] = {};
};
