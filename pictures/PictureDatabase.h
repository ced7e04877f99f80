#pragma once
// The car pictures: one file, "Brakkel.dat", with an index of 5001 fixed records followed by
// the encoded pictures (PNG, JPEG or JPEG 2000). The database holds the index in memory,
// appends new pictures to the file, loads a picture's bytes on demand, manages the player's
// custom pictures (indices 1 to 2000; built-in and downloaded ones are 2001 and up) and picks
// a picture for each new car.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File layout: a 16-byte header, then records 0 to 5000 of 28 bytes, then the pictures.
constexpr int kPictureTableSize = 5000;         // entries 0 to 4999
constexpr int kPictureRecordCount = 5001;       // record 5000 is written as zeros
constexpr std::uint32_t kPictureHeaderSize = 16;
constexpr std::uint32_t kPictureFileFormat = 4;
constexpr std::size_t kPictureRecordSize = 28;
constexpr std::size_t kPictureIndexBytes = kPictureHeaderSize + kPictureRecordCount * kPictureRecordSize;  // 140044
// The largest encoded picture the file may hold: an 800x600 picture stays far below it, and a
// damaged record cannot make a load take more.
constexpr std::uint32_t kMaxPictureBytes = 8u << 20;

constexpr int kFirstCustomPicture = 1;
constexpr int kLastCustomPicture = 2000;
constexpr int kFirstSharedPicture = 2001;  // built-in and downloaded pictures
constexpr int kMaxPictureWidth = 800;
constexpr int kMaxPictureHeight = 600;
constexpr int kNoPictureUse = 99999;       // the lowest use count of an empty selection

// Picture formats of the file (the image type codes of the surface loaders).
constexpr int kPictureJpeg = 5;
constexpr int kPicturePng = 6;
constexpr int kPictureJpeg2000 = 7;

struct PictureEntry {
    std::int32_t m_nIndex = -1;  // -1: free
    std::int32_t m_nUseCount = 0;
    std::vector<std::uint8_t> m_Data;  // the encoded picture while loaded, else empty
    std::int32_t m_nFormat = 0;
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nOffset = 0;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nCity = 0;     // 0 none, 1 to 30
    std::int32_t m_nTerrain = 0;  // 0 none, 1 to 6
    std::uint16_t m_nFlag = 0;

    bool IsValid() const { return m_nIndex != -1 && m_nSize != 0 && m_nOffset != 0; }
    bool IsOfSize(int width, int height) const { return IsValid() && m_nWidth == width && m_nHeight == height; }
    bool Set(int index, int width, int height, int format, std::uint32_t size, std::uint32_t offset, int city,
             int terrain, std::uint16_t flag);
    // Reads the picture's bytes from the file once; false (and no data) when the entry is not
    // valid or its bytes cannot be read, so that a later call tries again.
    bool LoadData(const char* path);
    bool HasData() const { return !m_Data.empty(); }
    void FreeData();
    void Clear();  // free: index -1, every other field 0, no data
};

class CPictureDatabase {
public:
    bool Init();
    void Term();
    void Reset();

    int CountPictures() const;
    // Writes the header and the records in front of the file's pictures. The file is replaced
    // as a whole (a copy with the new index, then a rename), so a failed write keeps the old
    // file and its pictures. False when the file does not exist or cannot be replaced.
    bool WriteIndex(const char* path) const;
    // The pictures of an existing file (the table is emptied first); 0 when the file is
    // missing, its header is wrong or no record is usable.
    int ReadIndex(const char* path);

    PictureEntry* SetEntry(int index, int width, int height, int format, std::uint32_t size, std::uint32_t offset,
                           int city, int terrain, std::uint16_t flag);
    // Appends an encoded picture to the file and enters it at `index` (0: after the highest).
    // `format` 0 takes it from the name's extension. The caller writes the index afterwards.
    bool AddPicture(const char* path, const char* name, int format, std::uint32_t size, const std::uint8_t* bytes,
                    int index);

    PictureEntry* GetEntry(int index);
    const PictureEntry* GetEntry(int index) const;
    int HighestIndex() const { return static_cast<int>(m_nHighest); }
    int LastPick() const { return m_nLastPick; }

    // Custom pictures.
    int CountCustom() const;
    int CountCustomOfSize(int width, int height) const;
    int CountUnshownCustom(int width, int height) const;
    int FirstFreeCustomIndex() const;
    int RemoveAllCustom();
    int ResetCustomUse();
    int FlagBuiltInShown();
    int GetCurrentCustom() const { return m_nCurrentCustom; }
    int FirstCustom() const;
    int LastCustom() const;
    int NextCustom(int index, bool wrap) const;
    int PrevCustom(int index, bool wrap) const;
    int SelectCustom(int index);
    bool RemoveCustom();
    int CustomPosition(int index) const;

    // The save-game chains' link: the database stores nothing in a saved game.
    std::uint8_t* SkipGameBlock(std::uint8_t* cursor) const { return cursor; }
    const std::uint8_t* SkipGameBlock(const std::uint8_t* cursor) const { return cursor; }

    // A picture for a new car of that size, or none. The first form asks the ShowCustom
    // setting whether custom pictures take part.
    PictureEntry* PickPicture(int width, int height, int city, int terrain);
    PictureEntry* PickPicture(int width, int height, int city, int terrain, bool showCustom);
    PictureEntry* PickCustom(int width, int height);
    PictureEntry* PickCityPicture(int width, int height, int city);
    PictureEntry* PickTerrainPicture(int width, int height, int terrain);
    PictureEntry* PickGenericPicture(int width, int height);
    PictureEntry* PickAnyOfSize(int width, int height, bool showCustom);
    int LowestGenericUse(int width, int height) const;

private:
    template <class Test>
    PictureEntry* Search(int first, int last, int width, int height, Test test);
    template <class Test>
    int LowestUse(int first, int last, int width, int height, Test test) const;
    template <class Belongs>
    PictureEntry* PickPictureOf(int width, int height, Belongs belongs);
    PictureEntry* Take(PictureEntry& entry);
    // The last index that loops may visit: the highest index, never past the table.
    int LastUsedIndex() const;

    std::uint32_t m_nHighest = 0;
    PictureEntry m_Entries[kPictureTableSize];
    int m_nLastPick = 0;
    int m_nCurrentCustom = 0;
};

// The program's one picture database.
extern CPictureDatabase g_PictureDatabase;

// The city (1 to 30) or terrain (1 to 6) a picture's name gives, 0 for none.
int CityFromPictureName(const char* name);
int TerrainFromPictureName(const char* name);

// The picture file's format from a file name's extension (".PNG", ".JPG", ".JP2", any case),
// 0 for none.
int PictureFormatFromName(const char* name);
// The imaging kit's format number of a picture format, 0 for none.
int KitFormatOfPicture(int format);

// A file that exists but gave no pictures is renamed beside itself (".damaged", then
// ".damaged2" and on) so that writing a fresh copy loses none of its pictures. The new name,
// or empty when the file is missing or cannot be moved.
std::string MovePictureFileAside(const char* path);
