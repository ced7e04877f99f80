#pragma once
// The grid car: the train part the player packs pieces into. It owns a cargo grid, the pieces
// placed in it (at most 128), a picture from the picture database that shows through the rows
// the player completes, the composed car image its sprite shows, its car number and its timer.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/CargoGrid.h"
#include "game/Piece.h"
#include "game/TrainPart.h"

class CImageSet;
class CSpriteFrame;
struct BlockerLayout;
struct PictureEntry;

enum CarKind { CAR_VERTICAL = 1, CAR_VERTICAL_BONUS = 2, CAR_HORIZONTAL = 3, CAR_HORIZONTAL_BONUS = 4 };

constexpr int kMaxCarPieces = 128;
constexpr int kMaxCarRows = 32;
constexpr int kCarCell = 24;
constexpr std::int32_t kCarNumberSpriteId = 1501;

struct CarKindInfo {
    int nColumns;
    int nRows;
    int nPictureWidth;
    int nPictureHeight;
};
// The table row of a kind 1..4, or null.
const CarKindInfo* FindCarKind(int kind);
bool IsBonusCarKind(int kind);

// The city and terrain whose pictures new cars prefer; the PLAY screen sets them at every
// level start (city 0 in the Quorvik mode).
struct CarPictureSource {
    int nCity = 0;
    int nTerrain = 0;
};
extern CarPictureSource g_CarPictureSource;
// A picture database entry of that size for a new car, or null.
PictureEntry* PickCarPicture(int width, int height);

// A car's saved fields after the part's, read and checked before anything is built from them.
struct TrainCarRecord {
    static constexpr std::size_t kBaseNameSize = 64;
    static constexpr std::size_t kSetNameSize = 32;
    std::int32_t nKind = 0;
    bool bUseCounted = false;
    bool bTimerRunning = false;
    std::uint32_t nCarTime = 0;
    std::int32_t nCarNumber = 0;
    std::array<bool, kMaxCarRows> abRowDone{};
    CCargoGrid grid;
    std::vector<CPiece> pieces;
    std::string sBaseSet;
    std::int32_t nPictureId = 0;

    // `part` is the part record read just before, whose direction the car must fit.
    const std::uint8_t* Read(const std::uint8_t* pos, const std::uint8_t* end, const TrainPartRecord& part);
};

class CTrainCar : public CTrainPart {
public:
    CTrainCar();
    ~CTrainCar() override;

    using CTrainPart::Create;
    bool Create(CTrain* train, int index, int frame, int direction, int kind, int carNumber);
    void Release() override;
    void Reset() override;
    void DiscardSprites() override;
    int GetType() const override { return PART_CAR; }
    CImageSet* GetImageSet() const override;
    CSpriteFrame* GetImageFrame() const override { return CarFrame(); }
    bool SetSpriteFrame(CSprite* sprite) const override;
    void Update() override;
    bool Recreate() override;
    bool Restore() override;
    std::uint8_t* Save(std::uint8_t* pos, const std::uint8_t* end) const override;
    // Builds the car from checked records; false when its sprite, images or picture cannot
    // be made.
    bool Load(CTrain* train, const TrainPartRecord& part, const TrainCarRecord& record);

    // Takes the piece when it is placed; leaves it with the caller otherwise.
    bool PlacePiece(std::unique_ptr<CPiece>& piece, int x, int y, bool check);
    bool CanPlacePiece(const CPiece* piece, int x, int y) const;
    int CellAtScreen(int x, int y) const;
    int CheckRows(bool redraw);
    bool CheckRow(int row);
    bool IsComplete() const;
    int GetFillPercent() const;
    int CountCompletedRows() const;
    int CountHoles() const;
    int CountEmptyCells() const;
    bool FillAll();
    bool FillRandom();
    bool FillColumn(int column);
    bool FillRow(int row);
    bool FillCross(int column, int row);
    void Redraw();
    bool PlaceBlocker(int column, int row, bool mirrorX, bool mirrorY);
    bool ApplyBlockerLayout(int index);
    bool RandomBlockers();
    void DumpLayout() const;

    int Kind() const { return m_nKind; }
    const CCargoGrid& Grid() const { return m_Grid; }
    int PieceCount() const { return static_cast<int>(m_Pieces.size()); }
    const CPiece* Piece(int i) const { return m_Pieces[static_cast<std::size_t>(i)].get(); }
    bool RowDone(int row) const { return row >= 0 && row < kMaxCarRows && m_abRowDone[static_cast<std::size_t>(row)]; }
    bool UseCounted() const { return m_bUseCounted; }
    bool TimerRunning() const { return m_bTimerRunning; }
    void StartTimer() { m_bTimerRunning = true; }
    std::uint32_t CarTime() const { return m_nCarTime; }
    void SetCarTime(std::uint32_t ms) { m_nCarTime = ms; }
    int CarNumber() const { return m_nCarNumber; }
    int PictureId() const { return m_nPictureId; }
    const std::string& CarSetName() const { return m_sCarSet; }
    const std::string& PictureSetName() const { return m_sPictureSet; }
    // The car's number sprite, looked up by its unique id; null once it is gone.
    CSprite* NumberSprite() const;
private:
    // The top-left corner of the grid inside the car image.
    int GridOffsetX() const;
    int GridOffsetY() const;
    // Creates a one-cell piece of the kind at (column, row) and keeps it; false (nothing kept)
    // when it cannot be made or placed, or the car is full.
    bool PlaceCellPiece(int kind, int column, int row);
    void RemoveAllPieces();
    // No pieces, no filled cells, no completed rows.
    void EmptyCargo();
    void PlaceBlockerLayout(const BlockerLayout& layout);
    // New numbered names for the car's two sets, and their frames.
    void MakeImageSets();
    void CountPictureUse();
    bool InitGrid();
    bool CreateNumberSprite();
    // The base frame the car image is composed on, and the car's two frames (null when absent).
    CSpriteFrame* BaseFrame() const;
    CSpriteFrame* CarFrame() const;
    CSpriteFrame* PictureFrame() const;
    // Looks up or picks the picture and loads its bytes; false without one.
    bool TakePicture(int savedId);
    bool MakePictureFrame();
    bool MakeCarFrame();
    PictureEntry* Picture() const;
    void DeleteImageSets();
    int AreaX(int screenX) const;
    int AreaY(int screenY) const;

    std::int32_t m_nKind = 0;
    CCargoGrid m_Grid;
    std::array<bool, kMaxCarRows> m_abRowDone{};
    std::vector<std::unique_ptr<CPiece>> m_Pieces;
    // The car's own sets are looked up by name whenever they are used, so a set unloaded
    // elsewhere (a screen's prefix unload) leaves nothing dangling.
    std::string m_sCarSet;        // "TRAIN_GRIDCAR%i": one frame, the composed car image
    std::string m_sBaseSet;       // the empty car drawn under the pieces
    std::string m_sPictureSet;    // "PICTURE_GRIDCAR%i": one frame, the decoded picture
    std::int32_t m_nPictureId = 0;  // picture database index, 0 none; its data is freed with the car
    bool m_bUseCounted = false;
    bool m_bTimerRunning = false;
    std::uint32_t m_nCarTime = 0;
    std::int32_t m_nCarNumber = 0;
    std::int32_t m_nNumberUid = 0;
};
