#pragma once
// The single-piece meter at the lower left: fills with the points of every placement, drawn
// as a background and up to 33 segments (one more per frame while it fills); when full it
// asks for a single piece, waits 45 frames and empties.
#include <cstdint>

class CImageSet;

class CProgressMeter {
public:
    static constexpr int kSegments = 33;
    static constexpr int kEmptyFrames = 45;
    static constexpr int kKindSingle = 1;
    static constexpr int kSaveSize = 8;

    // Every field cleared, then placed; true when the kind's image set exists.
    bool Init(int x, int y, int maximum, int kind);
    void Clear();
    // Nothing once full; else current = min(current + points, maximum).
    void Add(int points);
    void SetMaximum(int maximum);
    // Empties at once (the Scenic return penalty).
    void Empty();
    // Once a frame: draws what changed, counts the full meter down, asks for its single.
    void Update();
    // Queues the meter on the effects list; incremental adds one segment per call.
    void Draw(bool incremental);

    // Maximum and current; Load refuses (null, meter unchanged) values no meter can hold.
    std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const;
    const std::uint8_t* Load(const std::uint8_t* pos, const std::uint8_t* end);

    // Percent of the fill as drawn: 100 only when full.
    int Percent() const;

    std::int32_t m_nKind = 0;
    std::int32_t m_nMaximum = 0;
    std::int32_t m_nCurrent = 0;
    std::int32_t m_nTargetSegments = 0;
    std::int32_t m_nDrawnSegments = 0;
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;
    CImageSet* m_pImageSet = nullptr;  // "GAME_METERS_SINGLE": 0 background, 1 segment, 2 light
    bool m_bDirty = false;
    std::int32_t m_nEmptyCountdown = 0;  // frames
};

extern CProgressMeter g_ProgressMeter;
