#pragma once
// The numbered frames of one archive folder (FRAME01 at index 1, FRAME02 at 2, ...).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/DDrawMgr/FrameworkObject.h"
#include "libs/DDrawMgr/SpriteFrame.h"

class CImageSet : public CFrameworkObject {
public:
    static constexpr std::int32_t kEmptyLowest = 99999;
    // Frame numbers come from entry names; a name such as PIC20240101 must not size the
    // index array, so numbers above this are refused.
    static constexpr std::int32_t kMaxFrameIndex = 9999;
    static constexpr std::size_t kMaxNameLength = 63;

    explicit CImageSet(CFramework* owner = nullptr, std::int32_t id = -1) : CFrameworkObject(owner, id, 0) {}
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
    void Clear();
    bool IsEmpty() const { return m_nLowest > m_nHighest; }

    std::vector<std::unique_ptr<CSpriteFrame>> m_Frames;  // indexed by frame number
    std::string m_sName;
    std::int32_t m_nLowest = kEmptyLowest;
    std::int32_t m_nHighest = 0;
    bool m_bSkipped = false;  // a folder load skipped an entry named for loading on demand

private:
    static bool IsStorable(std::int32_t index) { return index >= 0 && index <= kMaxFrameIndex; }
};

// The decimal number that starts at the first digit of an entry name (0 without digits);
// saturates instead of overflowing.
std::int32_t FrameNumberOf(const char* name);
