/*
 * Turns an archive image into a tree of folders, type groups and entries, and finds and reads
 * entries by path. Open checks the header and gives the root block to ParseTree, which has
 * ParseBlock fill one folder and then descends into its subfolders; Merge takes the same walk over
 * the existing tree with another image. Entries record an offset and the source they came from,
 * and their bytes are read on demand, so sources must outlive the entries. Entry records come from
 * a shared pool and go back to it, so the tree has to be torn down before the pool.
 */
#include "rez/RezArchive.h"

#include "platform/bytes.h"
#include "platform/resources.h"
#include "platform/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>

namespace {

constexpr std::uint32_t kFolderRecord = 1;
// FindFolder accepts a single component of up to this length; SplitPath applies it to the whole
// path and refuses one that reaches it.
constexpr std::size_t kMaxPathComponent = 1023;

// One record of a folder block, checked against the block and the image before use.
struct Record {
    bool bFolder = false;
    // For a folder the place of its own block, for an entry the place of its data, both counted
    // from the start of the image.
    std::uint32_t nOffset = 0;
    std::uint32_t nSize = 0;
    std::uint32_t nTime = 0;
    RezType nType = 0;
    std::string name;
};

// The NUL-terminated string at p, or false when it runs past end.
bool TakeString(const std::uint8_t*& p, const std::uint8_t* end, std::string* pOut)
{
    // The search is limited to the rest of the block. p moves past the NUL only on success, and a
    // null pOut steps over the string without keeping it.
    const void* pNul = std::memchr(p, 0, static_cast<std::size_t>(end - p));
    if (!pNul)
        return false;
    const auto* q = static_cast<const std::uint8_t*>(pNul);
    if (pOut)
        pOut->assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p));
    p = q + 1;
    return true;
}

// Splits a block into records; on damage returns false with the reason in pszWhy.
bool ScanBlock(const std::uint8_t* pBlock, std::uint32_t nSize, std::uint64_t nImageSize, std::vector<Record>& records,
               const char*& pszWhy)
{
    const std::uint8_t* p = pBlock;
    const std::uint8_t* end = pBlock + nSize;
    // An entry record has 28 fixed bytes, two NUL-terminated strings and 4 bytes per key: one
    // named "blank" with an empty second string and no keys takes 28 + 6 + 1 = 35. A folder record
    // has 16 fixed bytes and its name.
    while (p < end) {
        Record rec;
        std::uint32_t nKind = 0;
        // The reads are chained and tested once at the end, which relies on GetU32 handing a null
        // position on.
        const std::uint8_t* q = bytes::GetU32(p, end, nKind);
        q = bytes::GetU32(q, end, rec.nOffset);
        q = bytes::GetU32(q, end, rec.nSize);
        q = bytes::GetU32(q, end, rec.nTime);
        if (!q) {
            pszWhy = "a record runs past the block";
            return false;
        }
        // Any other kind number is read as an entry.
        rec.bFolder = nKind == kFolderRecord;
        if (rec.bFolder) {
            if (!TakeString(q, end, &rec.name)) {
                pszWhy = "a folder name runs past the block";
                return false;
            }
        } else {
            std::uint32_t nId = 0;
            std::uint32_t nKeys = 0;
            q = bytes::GetU32(q, end, nId);
            q = bytes::GetU32(q, end, rec.nType);
            q = bytes::GetU32(q, end, nKeys);
            // The key count is multiplied in 64 bits: in 32 bits, 0x40000001 keys would wrap to 4
            // bytes and pass the test.
            if (!q || !TakeString(q, end, &rec.name) || !TakeString(q, end, nullptr) ||
                std::uint64_t{nKeys} * 4 > static_cast<std::uint64_t>(end - q)) {
                pszWhy = "an entry record runs past the block";
                return false;
            }
            q += std::size_t{nKeys} * 4;
            // Also summed in 64 bits so that a large offset cannot wrap back into range. A
            // folder's offset is not tested here; ParseBlock does that when it reads the folder's
            // block.
            if (std::uint64_t{rec.nOffset} + rec.nSize > nImageSize) {
                pszWhy = "an entry's data lies outside the archive";
                return false;
            }
        }
        records.push_back(std::move(rec));
        p = q;
    }
    return true;
}

// A null node gives a null item, so the iteration methods can pass on the end of a table without a
// test. The cast is unchecked: T must be the type the table holds.
template <class T>
T* ItemOf(const CRezHashNode* pNode)
{
    return pNode ? static_cast<T*>(pNode->m_pItem) : nullptr;
}

}  // namespace

// Reads the type from its top byte down, skipping zero bytes before the first character:
// 0x00504E47 gives "PNG" and 0 gives an empty string. A blank, an unprintable byte or a zero after
// a character turns the whole result into hex, so 0x504E4700 gives "0x504E4700".
std::string RezTypeName(RezType nType)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((nType >> shift) & 0xFF);
        if (c == 0 && name.empty())
            continue;
        if (c < 0x21 || c > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(nType));
            return hex;
        }
        name += c;
    }
    return name;
}

// Everything but letters, digits and the range from blank to '.' separates, so besides '/' and '\'
// also ':' and '_' do. NUL counts as well, which is why the scanning loops test for the end of the
// text first.
bool IsRezPathSeparator(char c)
{
    return !((c >= ' ' && c <= '.') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

namespace rez_detail {

// The bucket is the name's length modulo the bucket count, so "blank" goes to bucket 5 of a larger
// table. The name must therefore be set before the node is inserted and stay unchanged while it is
// listed. The bucket count must not be zero.
std::uint32_t CEntryNode::Hash(std::uint32_t nBuckets) const
{
    const auto* pEntry = static_cast<const CRezEntry*>(m_pItem);
    return pEntry ? static_cast<std::uint32_t>(pEntry->m_strName.size() % nBuckets) : 0;
}

// Points into the entry's own string, so it holds only until the name changes.
const char* CEntryNode::GetKeyName() const
{
    const auto* pEntry = static_cast<const CRezEntry*>(m_pItem);
    return pEntry ? pEntry->m_strName.c_str() : nullptr;
}

std::uint32_t CTypeGroupNode::Hash(std::uint32_t nBuckets) const
{
    return GetKeyNumber() % nBuckets;
}

// A node without an item reports 0, the same number that stands for entries without an extension.
std::uint32_t CTypeGroupNode::GetKeyNumber() const
{
    const auto* pGroup = static_cast<const CRezTypeGroup*>(m_pItem);
    return pGroup ? pGroup->m_nType : 0;
}

// Same rule as for entries: the folder's name must not change while it is in its parent's table.
std::uint32_t CFolderNode::Hash(std::uint32_t nBuckets) const
{
    const auto* pFolder = static_cast<const CRezFolder*>(m_pItem);
    return pFolder ? static_cast<std::uint32_t>(pFolder->m_strName.size() % nBuckets) : 0;
}

const char* CFolderNode::GetKeyName() const
{
    const auto* pFolder = static_cast<const CRezFolder*>(m_pItem);
    return pFolder ? pFolder->m_strName.c_str() : nullptr;
}

}  // namespace rez_detail

// ---- CRezEntry

RezType CRezEntry::GetType() const
{
    // An entry that was cleared for the pool has no group and reports 0.
    return m_pTypeGroup ? m_pTypeGroup->m_nType : 0;
}

// Reads the whole entry on first use and keeps it, so later calls return the same pointer until
// FreeData or Clear. Null can mean an empty entry, no source, no memory or a failed read.
const std::uint8_t* CRezEntry::GetData()
{
    if (m_pCache)
        return m_pCache.get();
    if (m_nSize == 0 || !m_pSource)
        return nullptr;
    m_pCache.reset(new (std::nothrow) std::uint8_t[m_nSize]);
    if (!m_pCache)
        return nullptr;
    // After a short read the buffer is dropped, or the next call would return half-filled data as
    // if it were complete.
    if (m_pSource->Read(m_nDataOffset, 0, m_nSize, m_pCache.get()) != m_nSize) {
        m_pCache.reset();
        return nullptr;
    }
    return m_pCache.get();
}

// Ends the life of pointers GetData returned earlier; the next GetData reads the source again.
bool CRezEntry::FreeData()
{
    m_pCache.reset();
    return true;
}

// Position -1 continues where the last read stopped; any other value seeks first. In a 10-byte
// entry, reading 5 bytes at position 8 gives 2 and leaves the position at 10.
std::uint32_t CRezEntry::Read(void* pDest, std::uint32_t nLength, std::int64_t nPosition)
{
    // A position outside the entry leaves nothing to read (rather than wrapping the count).
    if (nPosition != -1)
        m_nReadPos = (nPosition < 0 || nPosition > m_nSize) ? m_nSize : static_cast<std::uint32_t>(nPosition);
    // The seek above has already taken effect, so a null destination can be used just to move the
    // position.
    if (!pDest || m_nReadPos >= m_nSize)
        return 0;
    // The subtraction cannot wrap, because the position was just found to be below the size.
    nLength = std::min(nLength, m_nSize - m_nReadPos);
    if (nLength == 0)
        return 0;
    // Cached bytes are used if GetData loaded them. Otherwise the source must deliver the full
    // count; a short read returns 0 and leaves the position where it was.
    if (m_pCache)
        std::memcpy(pDest, m_pCache.get() + m_nReadPos, nLength);
    else if (!m_pSource || m_pSource->Read(m_nDataOffset, m_nReadPos, nLength, pDest) != nLength)
        return 0;
    m_nReadPos += nLength;
    return nLength;
}

// Makes the record blank for reuse. The hash node is left alone, so the entry must be out of its
// group's table first: clearing the name changes its bucket.
void CRezEntry::Clear()
{
    m_strName.clear();
    // Asks the string to give up its storage, which a record waiting in the pool would otherwise
    // keep.
    m_strName.shrink_to_fit();
    m_pTypeGroup = nullptr;
    m_nTime = 0;
    m_nSize = 0;
    m_pFolder = nullptr;
    m_nDataOffset = 0;
    m_nReadPos = 0;
    m_pSource = nullptr;
    m_pCache.reset();
}

// ---- CRezTypeGroup

CRezTypeGroup::CRezTypeGroup(RezType nType, CRezFolder* pFolder) : m_nType(nType), m_pFolder(pFolder)
{
    m_HashNode.m_pItem = this;
    m_Entries.Create(CRezArchive::kEntryBuckets);
}

CRezTypeGroup::~CRezTypeGroup()
{
    // Entries belong to the archive's pool, so they are handed back and not deleted. The first
    // node is fetched anew each time because FreeEntry links the removed node into the pool, where
    // its next pointer no longer leads through this group.
    while (CRezHashNode* pNode = m_Entries.GetFirst()) {
        m_Entries.Remove(pNode);
        // Needs the folder and the archive's pool to be alive still; the folder's destructor
        // deletes its groups while its own members exist.
        m_pFolder->m_pArchive->FreeEntry(ItemOf<CRezEntry>(pNode));
    }
}

CRezEntry* CRezTypeGroup::FindEntry(const char* pszName) const
{
    return static_cast<CRezEntry*>(m_Entries.FindByName(pszName, true));
}

// ---- CRezFolder

CRezFolder::CRezFolder(CRezArchive* pArchive, CRezFolder* pParent, std::string_view name, std::uint32_t nOffset,
                       std::uint32_t nSize, std::uint32_t nTime)
    : m_strName(name), m_nOffset(nOffset), m_nSize(nSize), m_nTime(nTime), m_pArchive(pArchive), m_pParent(pParent)
{
    m_HashNode.m_pItem = this;
    m_Folders.Create(CRezArchive::kFolderBuckets);
    m_TypeGroups.Create(CRezArchive::kTypeGroupBuckets);
}

// Deletes the subtree depth first, then the groups. Each node is unlinked before its object is
// deleted, since the node is part of that object.
CRezFolder::~CRezFolder()
{
    while (CRezHashNode* pNode = m_Folders.GetFirst()) {
        m_Folders.Remove(pNode);
        delete ItemOf<CRezFolder>(pNode);
    }
    while (CRezHashNode* pNode = m_TypeGroups.GetFirst()) {
        m_TypeGroups.Remove(pNode);
        delete ItemOf<CRezTypeGroup>(pNode);
    }
}

CRezFolder* CRezFolder::GetFolder(const char* pszName) const
{
    return static_cast<CRezFolder*>(m_Folders.FindByName(pszName, true));
}

CRezTypeGroup* CRezFolder::GetTypeGroup(RezType nType) const
{
    return static_cast<CRezTypeGroup*>(m_TypeGroups.FindByNumber(nType));
}

// Resolves one component at a time from this folder down: "/grm/pieces" looks up "grm" here and
// "pieces" in the result. An empty path does not return this folder; it looks for a subfolder with
// an empty name.
CRezFolder* CRezFolder::FindFolder(const char* pszPath) const
{
    if (!pszPath)
        return nullptr;
    const char* p = pszPath;
    // One leading separator is skipped, and only if something follows it.
    if (p[0] && p[1] && IsRezPathSeparator(p[0]))
        ++p;
    const CRezFolder* pFolder = this;
    for (;;) {
        const char* pStart = p;
        while (*p && !IsRezPathSeparator(*p))
            ++p;
        if (static_cast<std::size_t>(p - pStart) > kMaxPathComponent)
            return nullptr;
        CRezFolder* pSub = pFolder->GetFolder(std::string(pStart, p).c_str());
        if (!pSub)
            return nullptr;
        // A run of separators counts as one and a trailing one is ignored, so "grm//pieces/" finds
        // the same folder as "grm/pieces".
        while (*p && IsRezPathSeparator(*p))
            ++p;
        if (!*p)
            return pSub;
        pFolder = pSub;
    }
}

// Cuts the path at its last separator: "grm/pieces/blank.png" stores "blank.png" in name and
// returns the folder found for "grm/pieces". A path without a separator belongs to this folder.
// name may already be set when the folder turns out to be missing and null is returned.
const CRezFolder* CRezFolder::SplitPath(const char* pszPath, std::string& name) const
{
    if (!pszPath)
        return nullptr;
    std::size_t nLength = std::strlen(pszPath);
    if (nLength >= kMaxPathComponent)
        return nullptr;
    const char* p = pszPath;
    if (nLength > 1 && IsRezPathSeparator(p[0]))
        ++p;
    const char* pLast = nullptr;
    for (const char* q = p; *q; ++q) {
        if (IsRezPathSeparator(*q))
            pLast = q;
    }
    if (!pLast) {
        name = p;
        return this;
    }
    name = pLast + 1;
    if (pLast - p < 2)
        return this;
    return FindFolder(std::string(p, pLast).c_str());
}

// The last component is used whole as the entry's name, dots included, because the type is passed
// separately.
CRezEntry* CRezFolder::FindEntry(const char* pszPath, RezType nType) const
{
    std::string name;
    const CRezFolder* pFolder = SplitPath(pszPath, name);
    CRezTypeGroup* pGroup = pFolder ? pFolder->GetTypeGroup(nType) : nullptr;
    return pGroup ? pGroup->FindEntry(name.c_str()) : nullptr;
}

// Derives the type from the extension: "blank.png" looks for "blank" in the group for "png".
// Without a dot the whole name is looked up under type 0.
CRezEntry* CRezFolder::FindEntryByName(const char* pszPath) const
{
    std::string name;
    const CRezFolder* pFolder = SplitPath(pszPath, name);
    if (!pFolder)
        return nullptr;
    RezType nType = 0;
    // The last dot counts, so "a.b.png" is the entry "a.b" of type "png".
    std::size_t nDot = name.rfind('.');
    if (nDot != std::string::npos) {
        std::string_view ext = std::string_view(name).substr(nDot + 1);
        // A type holds four characters, so a longer extension cannot match any group.
        if (ext.size() > 4)
            return nullptr;
        nType = MakeRezType(ext);
        // Cut only now, because ext is a view into name and must be used up first.
        name.resize(nDot);
    }
    CRezTypeGroup* pGroup = pFolder->GetTypeGroup(nType);
    return pGroup ? pGroup->FindEntry(name.c_str()) : nullptr;
}

CRezFolder* CRezFolder::GetFirstFolder() const
{
    return ItemOf<CRezFolder>(m_Folders.GetFirst());
}

// Null in gives null out, which ends a loop. The folder passed in must still be in this folder's
// table.
CRezFolder* CRezFolder::GetNextFolder(const CRezFolder* pFolder) const
{
    return pFolder ? ItemOf<CRezFolder>(m_Folders.GetNext(&pFolder->m_HashNode)) : nullptr;
}

CRezTypeGroup* CRezFolder::GetFirstTypeGroup() const
{
    return ItemOf<CRezTypeGroup>(m_TypeGroups.GetFirst());
}

CRezTypeGroup* CRezFolder::GetNextTypeGroup(const CRezTypeGroup* pGroup) const
{
    return pGroup ? ItemOf<CRezTypeGroup>(m_TypeGroups.GetNext(&pGroup->m_HashNode)) : nullptr;
}

CRezEntry* CRezFolder::GetFirstEntry(const CRezTypeGroup* pGroup) const
{
    return pGroup ? ItemOf<CRezEntry>(pGroup->m_Entries.GetFirst()) : nullptr;
}

// Stays within the entry's own type group; to visit a whole folder, loop over the groups as well.
CRezEntry* CRezFolder::GetNextEntry(const CRezEntry* pEntry) const
{
    if (!pEntry || !pEntry->m_pTypeGroup)
        return nullptr;
    return ItemOf<CRezEntry>(pEntry->m_pTypeGroup->m_Entries.GetNext(&pEntry->m_HashNode));
}

// ---- CRezArchive

// The state of one Open or Merge: the image's source, the replace rule and the blocks already
// parsed. Every folder has a block of its own, so a block reached twice is damage: records that
// loop back into their own chain, or folders sharing blocks to multiply the tree.
struct CRezArchive::ParseContext {
    CRezDataSource* pSource;
    bool bReplace;
    // Holds block offsets, which mean something only within one image; hence each Open and Merge
    // starts with an empty set.
    std::set<std::uint32_t> parsedBlocks;
};

CRezArchive::CRezArchive()
{
    // The pool is a hash table used as a plain free list, so one bucket is enough.
    m_Pool.Create(1);
}

CRezArchive::~CRezArchive()
{
    // Closing destroys the tree, whose type groups hand their entries back to the pool; the pool
    // must still exist then.
    if (m_bOpen)
        Close();
    m_Pool.Destroy();
}

// The list owns the source from here on, and Close deletes it. An image that cannot be used shows
// in the callers as a short read of the header.
CRezMemorySource* CRezArchive::AddMemorySource(const void* pImage, std::size_t nSize)
{
    auto* pSource = new (std::nothrow) CRezMemorySource(this);
    if (!pSource)
        return nullptr;
    m_Sources.AddHead(pSource);
    ++m_nSources;
    pSource->Open(pImage, nSize);
    return pSource;
}

namespace {
// The header words lie at odd offsets such as 127, so they are read byte-wise from the raw bytes
// rather than through a struct laid over them.
struct Header {
    std::uint8_t raw[CRezArchive::kHeaderSize];
    std::uint32_t Word(std::size_t nAt) const { return bytes::ReadU32(raw + nAt); }
};
}  // namespace

// An archive that is already open is closed first, even when the new image is then refused.
// Success means that the header and the root's position were accepted; damage inside folders does
// not change the result.
bool CRezArchive::Open(const void* pImage, std::size_t nSize)
{
    if (m_bOpen)
        Close();
    if (!pImage)
        return false;
    CRezMemorySource* pSource = AddMemorySource(pImage, nSize);
    if (!pSource)
        return false;
    m_pFirstSource = pSource;
    // Set before the checks so that after a failed Open, a later Close or the destructor still
    // frees the source.
    m_bOpen = true;

    Header header;
    if (pSource->Read(0, 0, kHeaderSize, header.raw) != kHeaderSize) {
        Trace("rez: archive of %zu bytes is shorter than its header\n", nSize);
        return false;
    }
    m_nRootOffset = header.Word(131);
    m_nRootSize = header.Word(135);
    m_nRootTime = header.Word(139);
    m_nDataEnd = header.Word(143);
    m_nBuildTime = header.Word(147);
    m_nVersion = header.Word(127);
    for (int i = 0; i < 4; ++i)
        m_nCounters[i] = header.Word(151 + 4 * i);
    std::memcpy(m_szTitle, header.raw + 64, 60);
    // The title field is 60 bytes without a promised terminator, so one is added; the loop then
    // trims blanks and NULs from the end, and an all-blank title becomes empty.
    m_szTitle[60] = 0;
    for (int i = 59; i >= 0 && (m_szTitle[i] == ' ' || m_szTitle[i] == 0); --i)
        m_szTitle[i] = 0;

    if (header.raw[0] != 13 || header.raw[63] != 10 || header.raw[126] != 26) {
        Trace("rez: not a rez archive (header marks missing)\n");
        return false;
    }
    if (m_nVersion != 1) {
        Trace("rez: archive version %u is not supported\n", static_cast<unsigned>(m_nVersion));
        return false;
    }

    // A damaged folder is skipped, but without its root an archive has nothing to offer.
    if (std::uint64_t{m_nRootOffset} + m_nRootSize > pSource->GetSize()) {
        Trace("rez: the root folder (%u bytes at %u) lies outside the archive of %zu bytes\n",
              static_cast<unsigned>(m_nRootSize), static_cast<unsigned>(m_nRootOffset), nSize);
        return false;
    }
    m_pRoot.reset(new (std::nothrow) CRezFolder(this, nullptr, "", m_nRootOffset, m_nRootSize, m_nRootTime));
    if (!m_pRoot || !m_pRoot->IsValid()) {
        m_pRoot.reset();
        return false;
    }
    // Replacing is off, so of two entries with the same name and type in one folder the first is
    // kept.
    ParseContext ctx{pSource, false, {}};
    ParseTree(ctx, m_pRoot.get(), m_nRootOffset, m_nRootSize, 0);
    return true;
}

// Adds another image's folders and entries to the tree. Where both have an entry of the same name
// and type in the same folder, bReplace decides which stays. The new source remains in the list,
// since the added entries read from it.
bool CRezArchive::Merge(const void* pImage, std::size_t nSize, bool bReplace)
{
    // A failed Open leaves the archive flagged open but without a tree to merge into.
    if (!m_bOpen || !m_pRoot) {
        Trace("rez: merge needs an open archive\n");
        return false;
    }
    if (!pImage)
        return false;
    CRezMemorySource* pSource = AddMemorySource(pImage, nSize);
    if (!pSource)
        return false;
    Header header;
    if (pSource->Read(0, 0, kHeaderSize, header.raw) != kHeaderSize) {
        Trace("rez: merged archive of %zu bytes is shorter than its header\n", nSize);
        // Nothing refers to the new source yet, so it can be removed here; once parsing has begun
        // it has to stay until Close.
        m_Sources.Remove(pSource);
        --m_nSources;
        delete pSource;
        return false;
    }
    // Each counter keeps the larger value: 3 and 8 merged with 5 and 2 become 5 and 8.
    for (int i = 0; i < 4; ++i)
        m_nCounters[i] = std::max(m_nCounters[i], header.Word(151 + 4 * i));
    ParseContext ctx{pSource, bReplace, {}};
    ParseTree(ctx, m_pRoot.get(), header.Word(131), header.Word(135), 0);
    return true;
}

// The resource is looked up before Open is called, so a missing or empty one leaves an open
// archive as it was.
bool CRezArchive::OpenResource(const char* pszName, const char* pszType)
{
    if (!pszName)
        return false;
    platform::ResourceData res = platform::FindResource(pszName, pszType ? pszType : "REZFILE");
    if (!res || res.size == 0)
        return false;
    return Open(res.data, res.size);
}

bool CRezArchive::MergeResource(const char* pszName, bool bReplace, const char* pszType)
{
    if (!pszName)
        return false;
    platform::ResourceData res = platform::FindResource(pszName, pszType ? pszType : "REZFILE");
    if (!res || res.size == 0)
        return false;
    return Merge(res.data, res.size, bReplace);
}

// Every folder and entry pointer handed out before is dead after this. The result is that of the
// first source alone, and false when there was none. The pool keeps its records for the next Open.
bool CRezArchive::Close()
{
    // The tree goes first because its entries point at the sources deleted below.
    m_pRoot.reset();
    bool bResult = false;
    while (CLinkNode* pNode = m_Sources.GetFirst()) {
        m_Sources.Remove(pNode);
        auto* pSource = static_cast<CRezDataSource*>(pNode);
        bool bClosed = pSource->Close();
        if (pSource == m_pFirstSource)
            bResult = bClosed;
        delete pSource;
    }
    m_nSources = 0;
    m_pFirstSource = nullptr;
    m_bOpen = false;
    return bResult;
}

CRezEntry* CRezArchive::FindEntry(const char* pszPath, RezType nType) const
{
    return m_pRoot ? m_pRoot->FindEntry(pszPath, nType) : nullptr;
}

CRezEntry* CRezArchive::FindEntryByName(const char* pszPath) const
{
    return m_pRoot ? m_pRoot->FindEntryByName(pszPath) : nullptr;
}

CRezFolder* CRezArchive::FindFolder(const char* pszPath) const
{
    return m_pRoot ? m_pRoot->FindFolder(pszPath) : nullptr;
}

// Takes a free record, first adding a block of kRecordsPerBlock when the pool is empty. Records
// are parts of an array, so they must be returned through FreeEntry and not deleted one by one.
CRezEntry* CRezArchive::AllocEntry()
{
    if (!m_Pool.GetFirst()) {
        std::unique_ptr<CRezEntry[]> pBlock(new (std::nothrow) CRezEntry[kRecordsPerBlock]);
        if (!pBlock)
            return nullptr;
        for (std::uint32_t i = 0; i < kRecordsPerBlock; ++i)
            m_Pool.Insert(&pBlock[i].m_HashNode);
        // Moving the block's pointer does not move the records, so the nodes just put in the pool
        // stay valid.
        m_PoolBlocks.push_back(std::move(pBlock));
    }
    CRezHashNode* pNode = m_Pool.GetFirst();
    m_Pool.Remove(pNode);
    return ItemOf<CRezEntry>(pNode);
}

// The caller must have removed the entry from its group's table: the node can be in one table at a
// time, and Clear wipes the name that decides its bucket.
void CRezArchive::FreeEntry(CRezEntry* pEntry)
{
    pEntry->Clear();
    m_Pool.Insert(&pEntry->m_HashNode);
}

// Fills a folder from its block, then goes down into the subfolders the block named. False means
// something was skipped; what could be read stays in the tree.
bool CRezArchive::ParseTree(ParseContext& ctx, CRezFolder* pFolder, std::uint32_t nOffset, std::uint32_t nSize, int nDepth)
{
    // An empty folder has no block to read and is no error; its offset is not entered among the
    // parsed ones.
    if (nSize == 0)
        return true;
    if (nDepth > kMaxFolderDepth) {
        Trace("rez: folder %s lies deeper than %d levels; skipped\n", pFolder->GetName(), kMaxFolderDepth);
        return false;
    }
    if (!ctx.parsedBlocks.insert(nOffset).second) {
        Trace("rez: folder %s reuses the block at %u; skipped\n", pFolder->GetName(), static_cast<unsigned>(nOffset));
        return false;
    }

    // Offset 0 marks a subfolder this image has not named. ParseBlock sets the offset of those it
    // does name; without the reset, a merge would take offsets left from the earlier image and
    // read them in the new one. If "grm" came from the first image and the second lists only
    // "snd", "grm" stays 0 and is passed over.
    for (CRezFolder* pSub = pFolder->GetFirstFolder(); pSub; pSub = pFolder->GetNextFolder(pSub))
        pSub->m_nOffset = 0;
    bool bOk = ParseBlock(ctx, pFolder, nOffset, nSize);
    // A failure in one subfolder is remembered but does not stop its siblings.
    for (CRezFolder* pSub = pFolder->GetFirstFolder(); pSub; pSub = pFolder->GetNextFolder(pSub)) {
        if (pSub->m_nOffset != 0 && !ParseTree(ctx, pSub, pSub->m_nOffset, pSub->m_nSize, nDepth + 1))
            bOk = false;
    }
    return bOk;
}

// Adds one block's records to a folder without descending. The folder may already have contents
// from an earlier image, so each record is matched against what is there.
bool CRezArchive::ParseBlock(ParseContext& ctx, CRezFolder* pFolder, std::uint32_t nOffset, std::uint32_t nSize)
{
    std::uint64_t nImageSize = ctx.pSource->GetSize();
    if (std::uint64_t{nOffset} + nSize > nImageSize) {
        Trace("rez: block of folder %s (%u bytes at %u) lies outside the archive; skipped\n", pFolder->GetName(),
              static_cast<unsigned>(nSize), static_cast<unsigned>(nOffset));
        return false;
    }
    std::unique_ptr<std::uint8_t[]> pBlock(new (std::nothrow) std::uint8_t[nSize]);
    if (!pBlock || ctx.pSource->Read(nOffset, 0, nSize, pBlock.get()) != nSize)
        return false;

    std::vector<Record> records;
    const char* pszWhy = "";
    // The whole block is scanned before the tree is touched, so a damaged record at its end cannot
    // leave the folder half filled.
    if (!ScanBlock(pBlock.get(), nSize, nImageSize, records, pszWhy)) {
        Trace("rez: block of folder %s at %u is damaged (%s); skipped\n", pFolder->GetName(),
              static_cast<unsigned>(nOffset), pszWhy);
        return false;
    }

    for (const Record& rec : records) {
        if (rec.bFolder) {
            // A known folder keeps its contents and takes the new position, which ParseTree then
            // follows; this is how a merge unites two folders of the same name.
            if (CRezFolder* pSub = pFolder->GetFolder(rec.name.c_str())) {
                pSub->m_nOffset = rec.nOffset;
                pSub->m_nSize = rec.nSize;
                pSub->m_nTime = rec.nTime;
                continue;
            }
            std::unique_ptr<CRezFolder> pSub(
                new (std::nothrow) CRezFolder(this, pFolder, rec.name, rec.nOffset, rec.nSize, rec.nTime));
            if (!pSub || !pSub->IsValid())
                return false;
            // Ownership passes to the parent's table here; the parent's destructor deletes the
            // folder.
            pFolder->m_Folders.Insert(&pSub.release()->m_HashNode);
            continue;
        }

        CRezTypeGroup* pGroup = pFolder->GetTypeGroup(rec.nType);
        // Groups are created on the first entry of their type.
        if (!pGroup) {
            std::unique_ptr<CRezTypeGroup> pNew(new (std::nothrow) CRezTypeGroup(rec.nType, pFolder));
            if (!pNew || !pNew->m_Entries.IsValid())
                return false;
            pGroup = pNew.release();
            pFolder->m_TypeGroups.Insert(&pGroup->m_HashNode);
        }
        if (CRezEntry* pOld = pGroup->FindEntry(rec.name.c_str())) {
            if (!ctx.bReplace)
                continue;
            // Unlinked before it is freed, while its name still leads to the right bucket.
            // Pointers that callers hold to the old entry are no longer usable, and the next
            // AllocEntry may hand out the same record.
            pGroup->m_Entries.Remove(&pOld->m_HashNode);
            FreeEntry(pOld);
        }
        CRezEntry* pEntry = AllocEntry();
        if (!pEntry)
            return false;
        // The name must be in place before the insert below, as it determines the bucket.
        pEntry->m_strName = rec.name;
        pEntry->m_pTypeGroup = pGroup;
        pEntry->m_nTime = rec.nTime;
        pEntry->m_nSize = rec.nSize;
        pEntry->m_pFolder = pFolder;
        pEntry->m_nDataOffset = rec.nOffset;
        pEntry->m_nReadPos = 0;
        // One folder can hold entries from several images, so each remembers the source its offset
        // belongs to.
        pEntry->m_pSource = ctx.pSource;
        pGroup->m_Entries.Insert(&pEntry->m_HashNode);
    }
    return true;
}
