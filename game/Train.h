#pragma once
// One train on one track: engine, cars (with boxes between them on horizontal trains) and
// caboose. It rolls in, stops with one car at a time in front of the player, waits until that
// car is full, moves on to the next one and finally departs. The state machine runs on the game
// clock; its movements follow accelerate-cruise-decelerate profiles.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/TrainCar.h"
#include "game/TrainPart.h"
#include "sprites/MotionPath.h"

class CPiece;

enum TrainState {
    TRAINSTATE_IDLE = 0,
    TRAINSTATE_ARRIVING = 1,
    TRAINSTATE_ATSTATION = 2,
    TRAINSTATE_PAUSE = 3,
    TRAINSTATE_ADVANCING = 4,
    TRAINSTATE_LOADINGDONE = 5,
    TRAINSTATE_DEPARTING = 6,
    TRAINSTATE_GONE = 7,
};

constexpr int kMaxTrainParts = 24;
constexpr int kCmdCarComplete = 43064;  // posted to the main window when a car is full
constexpr std::int32_t kRowFlashSpriteId = 1801;

// Percent chance that a car of a Scenic train becomes a bonus picture car, once the cool-down
// allows one; `unshownCustom` counts the custom pictures of the bonus size not yet shown.
int BonusCarChance(int level, int layoutType, int unshownCustom);

// A train's saved fields, read and checked before anything is built from them.
struct TrainRecord {
    static constexpr int kMotionValues = 19;
    std::int32_t nTrackId = 0, nStyle = 0, nDirection = 0, nOrientation = 0, nX = 0, nY = 0;
    std::int32_t nPartCount = 0, nCurrentPart = 0, nState = 0, nTarget = 0;
    std::array<bool, 3> abCueDone{};
    std::uint32_t nWaitUntil = 0;
    bool bMotionActive = false;
    std::array<double, kMotionValues> adMotion{};
    struct Part {
        std::int32_t nType = 0;
        TrainPartRecord part;
        std::optional<TrainCarRecord> car;  // for cars
    };
    std::vector<Part> parts;

    const std::uint8_t* Read(const std::uint8_t* pos, const std::uint8_t* end);
};

class CTrain {
public:
    explicit CTrain(int slot = -1) : m_nSlot(slot) {}
    ~CTrain() { DeleteParts(); }
    CTrain(const CTrain&) = delete;
    CTrain& operator=(const CTrain&) = delete;

    // Part count n counts engine and caboose (3..24), not the boxes. False on a bad count or on
    // the first part that cannot be made; the parts made so far stay.
    bool Build(int trackId, int style, int direction, int x, int y, int partCount);
    void SetState(int state);
    void Update();

    CTrainPart* GetPart(int index) const;
    // The part at the current index when it is a car.
    CTrainCar* CurrentCar() const;
    bool PlacePiece(std::unique_ptr<CPiece>& piece, int x, int y, bool check);
    bool CanPlacePiece(const CPiece* piece, int x, int y) const;
    bool CompleteCurrentCar();
    bool FillCurrentCar();
    int CheckRows(bool redraw);
    bool IsNextPartCar() const;
    bool IsPartAfterNextCar() const;
    void RecreateParts();
    void RestoreParts();
    std::uint32_t MinCarTime() const;
    std::uint32_t TotalCarTime() const;
    int CountCars() const;

    std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const;
    // Builds the train from a checked record; false (parts deleted) when a part cannot be made.
    bool Load(const TrainRecord& record);
    // Releases and deletes every part and zeroes the train's fields.
    void Clear();

    int Slot() const { return m_nSlot; }
    int TrackId() const { return m_nTrackId; }
    int Direction() const { return m_nDirection; }
    int Orientation() const { return m_nOrientation; }
    int X() const { return m_nX; }
    int Y() const { return m_nY; }
    int PartCount() const { return m_nPartCount; }
    int CurrentPart() const { return m_nCurrentPart; }
    int State() const { return m_nState; }
    int Target() const { return m_nTarget; }

private:
    bool Append(std::unique_ptr<CTrainPart> part);
    // Creates a plain part and appends it; false (part deleted) when either fails.
    bool AddPart(int type, int frame);
    bool AddCar(int frame, int kind, int number);
    void DeleteParts();
    // The moving coordinate: y on vertical trains, x on horizontal ones.
    int& Moving() { return m_nOrientation == TRAIN_VERTICAL ? m_nY : m_nX; }
    int Moving() const { return m_nOrientation == TRAIN_VERTICAL ? m_nY : m_nX; }
    bool TargetReached() const;
    void StartProfile(double acceleration, double cruise, double deceleration);
    void Move();
    void UpdateArriving();
    void UpdateAdvancing();
    void UpdateDeparting();
    bool LastPartGone() const;

    int m_nSlot;  // the train's place in the track layout, which the Logics find it by
    std::int32_t m_nTrackId = 0;
    std::int32_t m_nStyle = 0;
    std::int32_t m_nDirection = 0;
    std::int32_t m_nOrientation = 0;
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;
    std::int32_t m_nPartCount = 0;
    std::int32_t m_nCurrentPart = 0;
    std::array<std::unique_ptr<CTrainPart>, kMaxTrainParts> m_apParts;
    std::int32_t m_nState = TRAINSTATE_IDLE;
    std::int32_t m_nTarget = 0;
    bool m_bWhistleDone = false;
    bool m_bStoppingDone = false;
    bool m_bArrivingDone = false;
    std::uint32_t m_nWaitUntil = 0;
    CCruisePath m_Motion;
};
