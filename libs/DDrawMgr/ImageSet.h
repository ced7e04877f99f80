#pragma once
// The numbered frames of one archive folder (FRAME01 at index 1, FRAME02 at 2, ...).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/DDrawMgr/FrameworkObject.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/win32types.h"

class CRezArchive;
class CRezEntry;
class CRezFolder;
class DirectDrawMgr;

// Framework flags that steer folder loads.
enum : std::uint32_t {
    kLoadFirstFrameOnly = 0x100,  // a folder load stops after the first frame added
    kLoadAllImages = 0x800,       // load entries named for loading on demand ("_IL") at once
};

class CImageSet : public CFrameworkObject {
public:
    static constexpr std::int32_t kEmptyLowest = 99999;
    // Frame numbers come from entry names; a name such as PIC20240101 must not size the
    // index array, so numbers above this are refused.
    static constexpr std::int32_t kMaxFrameIndex = 9999;
    static constexpr std::size_t kMaxNameLength = 63;

    explicit CImageSet(CFramework* owner = nullptr, std::int32_t id = -1, DirectDrawMgr* display = nullptr)
        : CFrameworkObject(owner, id, 0), m_pDisplay(display)
    {
    }
    ~CImageSet() override { Clear(); }

    void Release() override { Clear(); }
    int GetType() const override { return kTypeImageSet; }
    using CFrameworkObject::Init;
    bool Init(const std::string& name);

    // The frame at the index when it lies within lowest..highest, else null.
    CSpriteFrame* GetImage(std::int32_t index) const;
    bool IsFree(std::int32_t index) const
    {
        return IsStorable(index) && (static_cast<std::size_t>(index) >= m_Frames.size() || !m_Frames[static_cast<std::size_t>(index)]);
    }
    // Stores a made frame at its index; null (the frame dropped) when the index is taken or
    // outside 0..kMaxFrameIndex.
    CSpriteFrame* StoreFrame(std::unique_ptr<CSpriteFrame> frame, std::int32_t index);
    bool RemoveImage(std::int32_t index);

    // Adds; each fails (null) when the index is taken or out of range, or the frame does not
    // load. Without a display nothing loads.
    CSpriteFrame* AddBlank(int width, int height, std::int32_t index, bool transparent);
    CSpriteFrame* AddFromMemory(const BYTE* data, int imageType, std::int32_t index, DWORD size);
    CSpriteFrame* AddFromMemoryEx(const BYTE* data, int imageType, DWORD size, std::int32_t index, bool transparent, bool systemMemory);
    CSpriteFrame* AddFromFile(const char* fileName, std::int32_t index, bool transparent);
    CSpriteFrame* AddImageFromRez(CRezEntry* entry, std::int32_t index, bool transparent);

    // The folder's image entries as frames, numbered by their names; the number of frames
    // added. Entries are taken in the order of their frame numbers and, for one number, of
    // their names, so of two entries with one number the first name wins.
    int LoadFolder(const CRezFolder* folder, std::uint32_t loadFlags);
    // The image entries LoadFolder takes from the folder with these flags, in its order (one
    // may still be skipped when its frame number is taken).
    static std::vector<CRezEntry*> EntriesToLoad(const CRezFolder& folder, std::uint32_t loadFlags);
    // The frame at the index, loaded on demand from the folder at `folderPath` when missing.
    CSpriteFrame* LoadIndexFromFolder(std::int32_t index, const CRezArchive* archive, const char* folderPath);
    // After a lost display / a display-mode switch: the number of frames handled, or -1 on
    // the first failure or when a present frame has no entry.
    int RestoreFromRez(const CRezFolder* folder);
    int RecreateFromRez(const CRezFolder* folder);
    int RestoreFrame(CRezEntry* entry, std::int32_t index);
    int RecreateFrame(CRezEntry* entry, std::int32_t index);
    void Clear();
    // Whether any frame is present (the bounds may hold empty slots after removals).
    bool HasImages() const;
    bool Holds(const CSpriteFrame* frame) const;

    std::vector<std::unique_ptr<CSpriteFrame>> m_Frames;  // indexed by frame number
    std::string m_sName;
    std::int32_t m_nLowest = kEmptyLowest;
    std::int32_t m_nHighest = 0;
    bool m_bSkipped = false;  // a folder load skipped an entry named for loading on demand

    DirectDrawMgr* m_pDisplay = nullptr;

private:
    template <typename Create>
    CSpriteFrame* Add(std::int32_t index, Create create);
    int RenewFrames(const CRezFolder* folder, bool recreate);
    static bool IsStorable(std::int32_t index) { return index >= 0 && index <= kMaxFrameIndex; }
};

// The decimal number that starts at the first digit of an entry name (0 without digits);
// saturates instead of overflowing.
std::int32_t FrameNumberOf(const char* name);
