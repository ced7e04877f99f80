#pragma once
// The two conveyor belts: the main belt brings random pieces from the right edge, the singles
// belt holds the single-cell pieces awarded by the meter, power-ups and level starts. A belt
// is a queue of piece sprites kept by unique id; it decides how far its pieces move in a frame
// and, for the main belt, when the next piece enters.
#include <array>
#include <cstdint>

class CSprite;

enum BeltKind { BELT_MAIN = 0, BELT_SINGLES = 1 };

class CPieceBelt {
public:
    static constexpr int kMaxIds = 50;
    static constexpr int kMaxMainPieces = 20;
    static constexpr float kFastSpeed = 0.06f;  // px per ms
    static constexpr float kSlowSpeed = 0.02f;
    static constexpr int kHeaderValues = 12;
    static constexpr int kPieceValues = 9;

    void Init(int kind);
    // Stopped flag, kind, count, countdown, movement and speeds all 0 (the PLAY screen's Exit).
    void Clear();
    bool Add(std::int32_t uid);
    bool Remove(std::int32_t uid);
    int IndexOf(std::int32_t uid) const;
    // A new piece sprite at the back, its piece already made; false when the belt is full or
    // the sprite cannot be made.
    bool SpawnPiece();
    // Once a frame (both belts).
    void Update();
    // Bursts the first `maximum` pieces one after another, the first at startTime.
    void Bomb(std::int64_t startTime, int interval, int maximum);

    // The belt record with its pieces; Save fails (null) for a piece it cannot find, Load for
    // a record it cannot rebuild (the pieces made so far are removed again).
    std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const;
    const std::uint8_t* Load(const std::uint8_t* pos, const std::uint8_t* end);
    // The record read and checked as Load checks it, nothing built; the position after it.
    static const std::uint8_t* Check(const std::uint8_t* pos, const std::uint8_t* end);

    int Kind() const { return m_nKind; }
    int Count() const { return m_nCount; }
    std::int32_t IdAt(int index) const { return m_anIds[static_cast<std::size_t>(index)]; }
    int Move() const { return m_nMove; }
    bool IsStopped() const { return m_bStopped; }
    void SetStopped(bool stopped) { m_bStopped = stopped; }
    bool IsFast() const { return m_fSpeed == kFastSpeed; }
    int SpawnCountdown() const { return m_nSpawnCountdown; }
    void SetSpawnCountdown(int ms) { m_nSpawnCountdown = ms; }

private:
    int Limit() const { return m_nKind == BELT_MAIN ? kMaxMainPieces : kMaxIds; }
    int NextSpawnCountdown() const;

    std::uint8_t m_nKind = BELT_MAIN;
    std::array<std::int32_t, kMaxIds> m_anIds{};
    std::int32_t m_nCount = 0;
    std::int32_t m_nSpawnCountdown = 0;  // ms
    bool m_bStopped = false;
    std::int32_t m_nMove = 0;  // px every piece may move this frame
    std::int32_t m_nStartTime = 0;
    std::int32_t m_nStartTimeLater = 0;
    std::int32_t m_nHundred = 0;
    float m_fSpeedA = 0;
    float m_fSpeedB = 0;
    float m_fSpeed = 0;
    float m_fFraction = 0;
};

extern CPieceBelt g_MainBelt;
extern CPieceBelt g_SinglesBelt;

// The belt of a belt kind.
CPieceBelt& BeltOfKind(int kind);
// Where a piece on a belt moves to: behind the piece ahead of it, or at the belt's front.
int MainBeltSlotX(const CSprite* sprite);
int SinglesBeltSlotX(const CSprite* sprite);
