/*
 * Keeps the index of car pictures in a fixed table in memory, moves it to and from the front of
 * the picture file, and picks pictures for cars by size, city, terrain and use count. ReadIndex
 * empties the table and fills it through SetEntry, which also raises m_nHighest. AddPicture writes
 * a picture's bytes at the end of the file but enters the record only in memory, so WriteIndex
 * must follow for it to last. Picks end in Take, which raises the use count and remembers the
 * index, so earlier picks steer later ones.
 */
#include "pictures/PictureDatabase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/GameApp.h"
#include "app/SaveGames.h"
#include "platform/bytes.h"
#include "platform/imaging.h"
#include "platform/random.h"
#include "platform/trace.h"

CPictureDatabase g_PictureDatabase;

namespace {

// The record's 16-bit use count: a count lifted past it (the picker's floor can reach
// 100000) is stored as the largest value, so it stays the most used after a restart.
std::uint16_t StoredUseCount(std::int32_t count)
{
    // Without the clamp the cast would keep only the low 16 bits: 100000 would be stored as 34464,
    // fewer uses than a picture with 40000.
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(count, 0, 0xFFFF));
}

bool IsCustomIndex(int index) { return index >= kFirstCustomPicture && index <= kLastCustomPicture; }

// a + rand() % (b - a + 1) for a non-empty range.
int RandomIn(int first, int last) { return first + Rand() % (last - first + 1); }

// The length of an open file, or -1.
long FileLength(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(file);
}

bool ReadFileBytes(const char* path, std::vector<std::uint8_t>& out)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    const long length = FileLength(file);
    bool ok = length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(length));
        ok = std::fread(out.data(), 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The text must be in lower case, because FindInName lowers only the name before it compares.
struct NamedValue {
    const char* text;
    int value;
};

// Matched as substrings in table order, so a name holding two of them gets the value of the
// earlier row, not of the text that comes first in the name.
constexpr NamedValue kCityTexts[] = {
    {"_seattle", 1},  {"_sanfran", 2},  {"_richmond", 3}, {"_raleigh", 4},  {"_jeffers", 5},       {"_albuq", 6},
    {"_phoenix", 7},  {"_dallas", 8},   {"_carson", 9},   {"_sananto", 10}, {"_indian", 11},       {"_topeka", 12},
    {"_oklahoma", 13}, {"_lincoln", 14}, {"_desmoin", 15}, {"_bismar", 16},  {"_helena", 17},       {"_minneap", 18},
    {"_denver", 19},  {"_juneau", 20},  {"_newyork", 21}, {"_chicago", 22}, {"_detroit", 23},      {"_losang", 24},
    {"_pittsb", 25},  {"_sandiego", 26}, {"_myrtlebeach", 27}, {"_miami", 28}, {"_boston", 29},    {"_washin", 30},
};

// "_sand" is also the start of the city text "_sandiego". AddPicture therefore asks for a terrain
// only when no city was found; otherwise such a picture would get city 26 and terrain 5.
constexpr NamedValue kTerrainTexts[] = {
    {"_grass", 1}, {"_dirt", 2}, {"_snow", 3}, {"_wheat", 4}, {"_sand", 5}, {"_blacktop", 6},
};

template <std::size_t N>
int FindInName(const char* name, const NamedValue (&table)[N])
{
    if (!name || !*name)
        return 0;
    std::string lower(name, strnlen(name, 255));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedValue& entry : table)
        if (lower.find(entry.text) != std::string::npos)
            return entry.value;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entries

bool PictureEntry::Set(int index, int width, int height, int format, std::uint32_t size, std::uint32_t offset,
                       int city, int terrain, std::uint16_t flag)
{
    // The checks come before the first change, so a refused call leaves the entry as it was. Size
    // 0 and offset 0 are refused because IsValid reads them as a free entry. The table's upper
    // bound is checked by SetEntry.
    if (index == -1 || width < 1 || width > kMaxPictureWidth || height < 1 || height > kMaxPictureHeight ||
        size == 0 || offset == 0)
        return false;
    FreeData();
    m_nIndex = index;
    m_nUseCount = 0;
    m_nFormat = format;
    m_nSize = size;
    m_nOffset = offset;
    m_nWidth = width;
    m_nHeight = height;
    m_nCity = city;
    m_nTerrain = terrain;
    m_nFlag = flag;
    return true;
}

bool PictureEntry::LoadData(const char* path)
{
    if (!path || !*path || !IsValid())
        return false;
    if (HasData())
        return true;
    // A damaged record must not make the load take more than the file holds.
    if (m_nSize > kMaxPictureBytes)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    const long length = FileLength(file);
    // The sum is made in 64 bits. In 32 bits an offset of 0xFFFFFFF0 plus a size of 0x20 would
    // wrap to 0x10 and pass as lying inside the file.
    bool ok = length >= 0 && static_cast<std::uint64_t>(m_nOffset) + m_nSize <= static_cast<std::uint64_t>(length) &&
              std::fseek(file, static_cast<long>(m_nOffset), SEEK_SET) == 0;
    if (ok) {
        m_Data.resize(m_nSize);
        ok = std::fread(m_Data.data(), 1, m_nSize, file) == m_nSize;
    }
    std::fclose(file);
    // HasData goes by the vector being non-empty, so a partly read picture left here would pass
    // for a loaded one on the next call.
    if (!ok)
        FreeData();
    return ok;
}

void PictureEntry::FreeData() { std::vector<std::uint8_t>().swap(m_Data); }

void PictureEntry::Clear() { *this = PictureEntry{}; }

// ---------------------------------------------------------------------------------------------
// The table and its file

bool CPictureDatabase::Init()
{
    Reset();
    return true;
}

void CPictureDatabase::Term()
{
    for (PictureEntry& entry : m_Entries)
        entry.FreeData();
    Reset();
}

void CPictureDatabase::Reset()
{
    for (PictureEntry& entry : m_Entries)
        entry.Clear();
    m_nHighest = 0;
    // Index 0 excludes nothing in Search, whose ranges start at 1 or 2001.
    m_nLastPick = 0;
    m_nCurrentCustom = 0;
}

// Removing pictures does not lower m_nHighest, so loops up to this index must test each entry for
// IsValid. With an empty table it is 0, which makes the shared range, 2001 to 0, empty.
int CPictureDatabase::LastUsedIndex() const { return std::min<int>(static_cast<int>(m_nHighest), kPictureTableSize - 1); }

PictureEntry* CPictureDatabase::GetEntry(int index)
{
    return index >= 0 && index < kPictureTableSize ? &m_Entries[index] : nullptr;
}

const PictureEntry* CPictureDatabase::GetEntry(int index) const
{
    return index >= 0 && index < kPictureTableSize ? &m_Entries[index] : nullptr;
}

int CPictureDatabase::CountPictures() const
{
    int count = 0;
    for (int i = 0; i <= LastUsedIndex(); ++i)
        count += m_Entries[i].IsValid() ? 1 : 0;
    return count;
}

// Reads the whole file, overwrites the first 140044 bytes in memory and hands everything to
// ReplaceFileAtomically. Bytes behind the index go through unchanged, so pictures of removed
// entries keep their room in the file.
bool CPictureDatabase::WriteIndex(const char* path) const
{
    if (!path || !*path)
        return false;
    std::vector<std::uint8_t> file;
    if (!ReadFileBytes(path, file))
        return false;
    if (file.size() < kPictureIndexBytes)
        file.resize(kPictureIndexBytes);
    std::uint8_t* p = file.data();
    const std::uint8_t* end = p + kPictureIndexBytes;
    using namespace bytes;
    p = PutU32(p, end, kPictureHeaderSize);
    p = PutU32(p, end, kPictureFileFormat);
    // ReadIndex refuses a file whose count is 0 and otherwise ignores the number.
    p = PutU32(p, end, static_cast<std::uint32_t>(CountPictures()));
    p = PutU32(p, end, 0);
    // The order and widths must match the offsets in ReadIndex: use count at 2, format at 4, size
    // at 8, offset at 12, width at 16. A free entry goes out with index 0xFFFF and size 0, and
    // ReadIndex skips it by the size.
    for (const PictureEntry& e : m_Entries) {
        p = PutU16(p, end, static_cast<std::uint16_t>(e.m_nIndex));
        p = PutU16(p, end, StoredUseCount(e.m_nUseCount));
        p = PutU16(p, end, static_cast<std::uint16_t>(e.m_nFormat));
        p = PutU16(p, end, 0);
        p = PutU32(p, end, e.m_nSize);
        p = PutU32(p, end, e.m_nOffset);
        p = PutU16(p, end, static_cast<std::uint16_t>(e.m_nWidth));
        p = PutU16(p, end, static_cast<std::uint16_t>(e.m_nHeight));
        p = PutU16(p, end, static_cast<std::uint16_t>(e.m_nCity));
        p = PutU16(p, end, static_cast<std::uint16_t>(e.m_nTerrain));
        p = PutU16(p, end, e.m_nFlag);
        p = PutU16(p, end, 0);
    }
    const std::uint8_t zeros[kPictureRecordSize] = {};
    p = PutBytes(p, end, zeros, sizeof zeros);
    return p == end && ReplaceFileAtomically(path, file.data(), file.size());
}

int CPictureDatabase::ReadIndex(const char* path)
{
    Term();
    if (!path || !*path)
        return 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    const long length = FileLength(file);
    // Has room for the 5000 table entries only; the closing zero record is not read. A file cut
    // short is accepted, and `got` tells how far its records reach.
    std::vector<std::uint8_t> index(kPictureHeaderSize + kPictureTableSize * kPictureRecordSize);
    const std::size_t got = length >= 0 && std::fseek(file, 0, SEEK_SET) == 0
                                ? std::fread(index.data(), 1, index.size(), file)
                                : 0;
    std::fclose(file);
    if (got < kPictureHeaderSize)
        return 0;
    const std::uint8_t* data = index.data();
    if (bytes::ReadU32(data) != kPictureHeaderSize || bytes::ReadU32(data + 4) != kPictureFileFormat ||
        bytes::ReadU32(data + 8) == 0)
        return 0;
    int read = 0;
    for (int i = 0; i < kPictureTableSize; ++i) {
        const std::size_t at = kPictureHeaderSize + static_cast<std::size_t>(i) * kPictureRecordSize;
        // With 100 bytes read, records 0 to 2 fit (16 + 3 * 28 = 100) and record 3 ends the loop.
        if (at + kPictureRecordSize > got)
            break;  // records that cannot be read count as free
        const std::uint8_t* r = data + at;
        const std::uint32_t size = bytes::ReadU32(r + 8);
        const std::uint32_t offset = bytes::ReadU32(r + 12);
        if (size == 0)
            continue;
        // A record whose bytes lie beyond the file could never be loaded.
        if (size > kMaxPictureBytes || static_cast<std::uint64_t>(offset) + size > static_cast<std::uint64_t>(length))
            continue;
        // The place in the table comes from the index stored in the record, not from i, so of two
        // records with the same index the later one stays. An index beyond 4999 gives null.
        PictureEntry* entry = SetEntry(bytes::ReadU16(r), bytes::ReadU16(r + 16), bytes::ReadU16(r + 18),
                                       bytes::ReadU16(r + 4), size, offset, bytes::ReadU16(r + 20),
                                       bytes::ReadU16(r + 22), bytes::ReadU16(r + 24));
        if (!entry)
            continue;
        // Has to follow SetEntry, which sets the count to 0.
        entry->m_nUseCount = bytes::ReadU16(r + 2);
        ++read;
    }
    return read;
}

PictureEntry* CPictureDatabase::SetEntry(int index, int width, int height, int format, std::uint32_t size,
                                         std::uint32_t offset, int city, int terrain, std::uint16_t flag)
{
    PictureEntry* entry = GetEntry(index);
    if (!entry || !entry->Set(index, width, height, format, size, offset, city, terrain, flag))
        return nullptr;
    m_nHighest = std::max(m_nHighest, static_cast<std::uint32_t>(index));
    return entry;
}

int PictureFormatFromName(const char* name)
{
    if (!name)
        return 0;
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The text may stand anywhere in the name and PNG is tried first, so "car.png.jpg" gives PNG.
    // "car.jpeg" holds none of the three texts and gives 0.
    if (upper.find(".PNG") != std::string::npos)
        return kPicturePng;
    if (upper.find(".JPG") != std::string::npos)
        return kPictureJpeg;
    if (upper.find(".JP2") != std::string::npos)
        return kPictureJpeg2000;
    return 0;
}

int KitFormatOfPicture(int format)
{
    switch (format) {
    case kPictureJpeg:
        return platform::kImageJpeg;
    case kPicturePng:
        return platform::kImagePng;
    case kPictureJpeg2000:
        return platform::kImageJpeg2000;
    default:
        return 0;
    }
}

bool CPictureDatabase::AddPicture(const char* path, const char* name, int format, std::uint32_t size,
                                  const std::uint8_t* bytes, int index)
{
    if (!path || !*path || !bytes || size == 0 || size > kMaxPictureBytes)
        return false;
    if (format == 0 && name)
        format = PictureFormatFromName(name);
    const int kitFormat = KitFormatOfPicture(format);
    if (kitFormat == 0)
        return false;
    // Index 0 is the next one; the table ends at 4999, so the highest index never passes it.
    if (index == 0)
        index = static_cast<int>(m_nHighest) + 1;
    // With 4999 as the highest index the next one would be 5000 and is refused here, even if lower
    // entries are free.
    if (index < 1 || index >= kPictureTableSize)
        return false;

    // This mode updates an existing file without emptying it and fails when there is none, so the
    // file must be there before the first picture is added.
    std::FILE* file = std::fopen(path, "r+b");
    if (!file)
        return false;
    const long length = FileLength(file);
    platform::RasterImage image;
    // The picture goes behind the index, at an offset the record's 32 bits can hold.
    const bool fits = length >= static_cast<long>(kPictureIndexBytes) && length <= 0xFFFFFFFFL - static_cast<long>(size);
    // Decoding shows that the bytes are a picture of the given format and supplies the width and
    // height for the record. It runs before the table or the file is changed.
    if (!fits || !image.Decode(bytes, size, kitFormat)) {
        std::fclose(file);
        return false;
    }
    int city = 0, terrain = 0;
    if (name) {
        city = CityFromPictureName(name);
        if (city == 0)
            terrain = TerrainFromPictureName(name);
    }
    // These three values undo the entry when the write fails. A refusal by SetEntry, say for a
    // picture 1024 wide, needs no undoing, since it changes nothing.
    PictureEntry before = m_Entries[index];
    const std::uint32_t highestBefore = m_nHighest;
    const int currentBefore = m_nCurrentCustom;
    if (!SetEntry(index, image.Width(), image.Height(), format, size, static_cast<std::uint32_t>(length), city, terrain,
                  0)) {
        std::fclose(file);
        return false;
    }
    if (IsCustomIndex(index))
        m_nCurrentCustom = index;
    // The picture must start at the offset already entered, so the end of the file is compared
    // with `length` once more before the write.
    const bool written =
        std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == length && std::fwrite(bytes, 1, size, file) == size;
    // Buffered bytes may be written out only on closing, so a failed fclose counts as a failed
    // write. The file is closed in either case.
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    // No record may point at bytes that never reached the file.
    m_Entries[index] = std::move(before);
    m_nHighest = highestBefore;
    m_nCurrentCustom = currentBefore;
    return false;
}

int CityFromPictureName(const char* name) { return FindInName(name, kCityTexts); }

int TerrainFromPictureName(const char* name) { return FindInName(name, kTerrainTexts); }

std::string MovePictureFileAside(const char* path)
{
    if (!path || !FileExists(path))
        return {};
    for (int n = 1; n < 1000; ++n) {
        std::string aside = std::string(path) + ".damaged" + (n > 1 ? std::to_string(n) : std::string());
        // Names in use are passed over, because a rename may replace an existing file and lose one
        // put aside earlier.
        if (FileExists(aside))
            continue;
        if (std::rename(path, aside.c_str()) == 0)
            return aside;
        Trace("ERROR - Can't move %s aside\n", path);
        return {};
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Custom pictures

int CPictureDatabase::CountCustom() const
{
    int count = 0;
    for (int i = kFirstCustomPicture; i <= kLastCustomPicture; ++i)
        count += m_Entries[i].IsValid() ? 1 : 0;
    return count;
}

int CPictureDatabase::CountCustomOfSize(int width, int height) const
{
    int count = 0;
    for (int i = kFirstCustomPicture; i <= kLastCustomPicture; ++i)
        count += m_Entries[i].IsOfSize(width, height) ? 1 : 0;
    return count;
}

int CPictureDatabase::CountUnshownCustom(int width, int height) const
{
    int count = 0;
    for (int i = kFirstCustomPicture; i <= kLastCustomPicture; ++i)
        count += m_Entries[i].IsOfSize(width, height) && m_Entries[i].m_nUseCount == 0 ? 1 : 0;
    return count;
}

int CPictureDatabase::FirstFreeCustomIndex() const
{
    for (int i = kFirstCustomPicture; i <= kLastCustomPicture; ++i)
        if (!m_Entries[i].IsValid())
            return i;
    // 0 means that all 2000 places are taken. It must not be handed on to AddPicture, where 0 asks
    // for the index after the highest.
    return 0;
}

// Clears the entries in memory only; the file keeps its records until WriteIndex.
int CPictureDatabase::RemoveAllCustom()
{
    int removed = 0;
    for (int i = kFirstCustomPicture; i <= kLastCustomPicture; ++i) {
        if (m_Entries[i].IsValid()) {
            m_Entries[i].Clear();
            ++removed;
        }
    }
    m_nCurrentCustom = 0;
    return removed;
}

int CPictureDatabase::ResetCustomUse()
{
    int count = 0;
    for (int i = kFirstCustomPicture; i <= kLastCustomPicture; ++i) {
        if (m_Entries[i].IsValid()) {
            m_Entries[i].m_nUseCount = 0;
            ++count;
        }
    }
    return count;
}

int CPictureDatabase::FlagBuiltInShown()
{
    int count = 0;
    for (int i = kFirstSharedPicture; i <= LastUsedIndex(); ++i) {
        if (m_Entries[i].IsValid() && m_Entries[i].m_nUseCount == 0) {
            m_Entries[i].m_nUseCount = 1;
            ++count;
        }
    }
    return count;
}

int CPictureDatabase::FirstCustom() const
{
    for (int i = kFirstCustomPicture; i <= kLastCustomPicture; ++i)
        if (m_Entries[i].IsValid())
            return i;
    return 0;
}

int CPictureDatabase::LastCustom() const
{
    for (int i = kLastCustomPicture; i >= kFirstCustomPicture; --i)
        if (m_Entries[i].IsValid())
            return i;
    return 0;
}

int CPictureDatabase::NextCustom(int index, bool wrap) const
{
    int i = index;
    // 2000 steps make one full lap. With wrap, a lone picture at 7 is found again from 7 itself: 8
    // to 2000, then 1 to 7. An index of 0 starts the search at 1.
    for (int step = 0; step < kLastCustomPicture; ++step) {
        ++i;
        if (i > kLastCustomPicture) {
            if (!wrap)
                return 0;
            i = kFirstCustomPicture;
        }
        if (i >= kFirstCustomPicture && m_Entries[i].IsValid())
            return i;
    }
    return 0;
}

int CPictureDatabase::PrevCustom(int index, bool wrap) const
{
    if (index < 2 && !wrap)
        return 0;
    // Starts one past the end so that the first step lands on 2000; an index above 2001 is cut
    // back to the same start.
    int i = index < 2 ? kLastCustomPicture + 1 : std::min(index, kLastCustomPicture + 1);
    for (int step = 0; step < kLastCustomPicture; ++step) {
        --i;
        if (i < kFirstCustomPicture) {
            if (!wrap)
                return 0;
            i = kLastCustomPicture;
        }
        if (m_Entries[i].IsValid())
            return i;
    }
    return 0;
}

int CPictureDatabase::SelectCustom(int index)
{
    if (IsCustomIndex(index) && m_Entries[index].IsValid())
        m_nCurrentCustom = index;
    // The index comes back even when it was not selected, so the result does not tell success;
    // GetCurrentCustom does.
    return index;
}

bool CPictureDatabase::RemoveCustom()
{
    const int index = m_nCurrentCustom;
    // The selection is dropped first, so a second call returns false until another picture becomes
    // current.
    m_nCurrentCustom = 0;
    if (!IsCustomIndex(index))
        return false;
    if (m_Entries[index].IsValid())
        m_Entries[index].Clear();
    return true;
}

// Counts from 1: with pictures at 1, 4 and 9, index 9 gives 1 + 2 = 3. The entry at the index
// itself is not looked at, so a free index 5 gives 3 too.
int CPictureDatabase::CustomPosition(int index) const
{
    if (index <= 0 || index > kLastCustomPicture)
        return 0;
    int position = 1;
    for (int i = kFirstCustomPicture; i < index; ++i)
        position += m_Entries[i].IsValid() ? 1 : 0;
    return position;
}

// ---------------------------------------------------------------------------------------------
// Picking a picture for a car

template <class Test>
PictureEntry* CPictureDatabase::Search(int first, int last, int width, int height, Test test)
{
    // An empty range has no index to draw (rand() % 0).
    if (last < first)
        return nullptr;
    // Leaving out the last pick keeps a picture from coming twice in a row, but it also means a
    // null result when that picture is the only match.
    auto fits = [&](int i) {
        const PictureEntry& e = m_Entries[i];
        return i != m_nLastPick && e.IsOfSize(width, height) && test(e);
    };
    for (int attempt = 0; attempt < 999; ++attempt) {
        const int i = RandomIn(first, last);
        if (fits(i))
            return Take(m_Entries[i]);
    }
    // When matches are rare the draws may all miss, so the whole range is walked once from a
    // random start. For 2001 to 2010 and start 7 the order is 2008, 2009, 2010, then 2001 to 2007.
    const int count = last - first + 1;
    const int start = RandomIn(first, last) - first;
    for (int n = 0; n < count; ++n) {
        const int i = first + (start + n) % count;
        if (fits(i))
            return Take(m_Entries[i]);
    }
    return nullptr;
}

template <class Test>
int CPictureDatabase::LowestUse(int first, int last, int width, int height, Test test) const
{
    // Stays at 99999 when nothing matches, so callers can compare an empty group like a heavily
    // used one.
    int lowest = kNoPictureUse;
    for (int i = first; i <= last; ++i) {
        const PictureEntry& e = m_Entries[i];
        if (e.IsOfSize(width, height) && test(e))
            lowest = std::min(lowest, static_cast<int>(e.m_nUseCount));
    }
    return lowest;
}

PictureEntry* CPictureDatabase::Take(PictureEntry& entry)
{
    ++entry.m_nUseCount;
    m_nLastPick = entry.m_nIndex;
    return &entry;
}

int CPictureDatabase::LowestGenericUse(int width, int height) const
{
    return LowestUse(kFirstSharedPicture, LastUsedIndex(), width, height,
                     [](const PictureEntry& e) { return e.m_nCity == 0 && e.m_nTerrain == 0; });
}

PictureEntry* CPictureDatabase::PickCustom(int width, int height)
{
    // The lowest count is 0 only while an unshown custom picture of this size exists; 99999 means
    // there is none of the size. A custom picture is thus preferred until it is first shown, then
    // competes by use count in PickAnyOfSize.
    const int lowest = LowestUse(kFirstCustomPicture, kLastCustomPicture, width, height, [](const PictureEntry&) { return true; });
    if (lowest != 0)
        return nullptr;
    return Search(kFirstCustomPicture, kLastCustomPicture, width, height,
                  [](const PictureEntry& e) { return e.m_nUseCount <= 0; });
}

// A city's or a terrain's pictures take part only while they are not more used than the
// least-used generic picture.
template <class Belongs>
PictureEntry* CPictureDatabase::PickPictureOf(int width, int height, Belongs belongs)
{
    const int last = LastUsedIndex();
    const int lowest = LowestUse(kFirstSharedPicture, last, width, height, belongs);
    // At a lowest use of 2 in the group and 2 among the generic pictures the group is searched; at
    // 3 against 2 it is passed over. Without generic pictures the right side is 99999, which lets
    // the group in.
    if (lowest > LowestGenericUse(width, height))
        return nullptr;
    return Search(kFirstSharedPicture, last, width, height,
                  [&](const PictureEntry& e) { return belongs(e) && e.m_nUseCount <= lowest; });
}

PictureEntry* CPictureDatabase::PickCityPicture(int width, int height, int city)
{
    return PickPictureOf(width, height, [city](const PictureEntry& e) { return e.m_nCity == city; });
}

PictureEntry* CPictureDatabase::PickTerrainPicture(int width, int height, int terrain)
{
    return PickPictureOf(width, height, [terrain](const PictureEntry& e) { return e.m_nTerrain == terrain; });
}

PictureEntry* CPictureDatabase::PickGenericPicture(int width, int height)
{
    const int lowest = LowestGenericUse(width, height);
    return Search(kFirstSharedPicture, LastUsedIndex(), width, height, [lowest](const PictureEntry& e) {
        return e.m_nCity == 0 && e.m_nTerrain == 0 && e.m_nUseCount <= lowest;
    });
}

PictureEntry* CPictureDatabase::PickAnyOfSize(int width, int height, bool showCustom)
{
    // City and terrain are not looked at, so a picture of another city can come up. The closing
    // loop also ignores use counts and the last pick, so a lone picture of the size can repeat.
    const int first = showCustom ? kFirstCustomPicture : kFirstSharedPicture;
    const int last = LastUsedIndex();
    const int lowest = LowestUse(first, last, width, height, [](const PictureEntry&) { return true; });
    if (PictureEntry* found =
            Search(first, last, width, height, [lowest](const PictureEntry& e) { return e.m_nUseCount <= lowest; }))
        return found;
    // The last resort: a car always gets a picture while one of its size exists.
    for (int i = 0; i <= last; ++i)
        if (m_Entries[i].IsOfSize(width, height))
            return Take(m_Entries[i]);
    return nullptr;
}

PictureEntry* CPictureDatabase::PickPicture(int width, int height, int city, int terrain)
{
    const bool showCustom = !g_pGameApp || g_pGameApp->m_Settings.m_bShowCustom;
    return PickPicture(width, height, city, terrain, showCustom);
}

PictureEntry* CPictureDatabase::PickPicture(int width, int height, int city, int terrain, bool showCustom)
{
    if (showCustom)
        if (PictureEntry* custom = PickCustom(width, height))
            return custom;
    // Worked out before the pick, since Take changes the counts.
    const int floor = LowestGenericUse(width, height) + 1;
    PictureEntry* picked = city != 0 ? PickCityPicture(width, height, city) : nullptr;
    if (!picked && terrain != 0)
        picked = PickTerrainPicture(width, height, terrain);
    if (!picked)
        picked = PickGenericPicture(width, height);
    if (!picked)
        picked = PickAnyOfSize(width, height, showCustom);
    // A new city picture with 0 uses would otherwise win until it had caught up. With the lowest
    // generic use at 5 the floor is 6: the count goes from 0 to 1 in Take and is lifted to 6, so a
    // lone city picture then yields to the generic ones.
    if (picked && picked->m_nUseCount < floor)
        picked->m_nUseCount = floor;
    return picked;
}
