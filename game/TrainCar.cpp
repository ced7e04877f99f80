#include "game/TrainCar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/AppGlobals.h"
#include "app/GameApp.h"
#include "app/SaveGames.h"
#include "game/BlockerLayouts.h"
#include "game/GameGlobals.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/Train.h"
#include "game/TrainLogics.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "libs/DSndMgr/SoundSet.h"
#include "pictures/PictureDatabase.h"
#include "platform/bytes.h"
#include "platform/datadir.h"
#include "platform/random.h"
#include "platform/trace.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/NumberFormat.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

CarPictureSource g_CarPictureSource;

namespace {

// Indexed by kind - 1. In each entry the third number is 24 times the first and the fourth 24
// times the second (6 * 24 = 144, 12 * 24 = 288), so the picture covers the grid exactly; change
// them together.
constexpr CarKindInfo kCarKinds[4] = {
    {6, 12, 144, 288},
    {10, 12, 240, 288},
    {12, 6, 288, 144},
    {12, 10, 288, 240},
};

constexpr int kNumberDigitsFlags = 8;  // centred
constexpr std::int32_t kNumberClipRight = 799;
constexpr std::int32_t kNumberClipBottom = 453;
constexpr int kRowFlashZ = 98;
constexpr int kFillRandomPercent = 70;

// Cover alpha: 0 opaque .. 255 invisible; the cover thins as rows complete.
constexpr int kCoverAlphaNone = 64;
constexpr int kCoverAlphaAll = 250;
// The distance from kCoverAlphaNone to kCoverAlphaAll, 250 - 64 = 186; it has to follow when
// either end changes.
constexpr int kCoverAlphaRange = 186;

// Process-wide counters behind the car's own image-set names, so that no two cars share one.
int s_nCarSetNumber = 1;
int s_nPictureSetNumber = 1;
int s_nDumpNumber = 1;

// The picture file the database was read from (the program may have fallen back to the
// player's folder); without the program, the data folder's.
std::string PictureFilePath()
{
    return g_pGameApp ? std::string(g_pGameApp->PictureDatabasePath()) : platform::DataFilePath("Brakkel.dat");
}

// Advances the caller's counter, so two calls with one counter give different names. Both formats
// used here stay below 32 characters for any int.
std::string NumberedName(const char* format, int& counter)
{
    char name[32];
    std::snprintf(name, sizeof name, format, counter++);
    return name;
}

// The words are picked by direction - 1, so the direction constants must run north, east, west
// without a gap. An east car of a bonus kind gets "GAME_TRAINS_EAST_BONUS"; a direction out of
// range gives an empty name.
std::string BaseSetNameFor(int kind, int direction)
{
    static constexpr const char* kWords[] = {"NORTH", "EAST", "WEST"};
    if (direction < TRAIN_NORTH || direction > TRAIN_WEST)
        return {};
    return std::string("GAME_TRAINS_") + kWords[direction - 1] + (IsBonusCarKind(kind) ? "_BONUS" : "_CARS");
}

// Writes exactly `size` bytes: the text, cut to size - 1 characters if longer, then zeros. The
// last byte thus stays NUL, which GetFixedName insists on. `size` must not exceed kBaseNameSize,
// the length of the local buffer.
std::uint8_t* PutFixedName(std::uint8_t* pos, const std::uint8_t* end, const std::string& text, std::size_t size)
{
    std::uint8_t field[TrainCarRecord::kBaseNameSize] = {};
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
    return bytes::PutBytes(pos, end, field, size);
}

// A fixed name field; null when it holds no terminating NUL.
const std::uint8_t* GetFixedName(const std::uint8_t* pos, const std::uint8_t* end, std::string& text, std::size_t size)
{
    char field[TrainCarRecord::kBaseNameSize] = {};
    pos = bytes::GetBytes(pos, end, field, size);
    if (!pos)
        return nullptr;
    // No NUL within `size` bytes makes strnlen return `size` itself; the field is then refused and
    // `text` keeps its old value.
    const std::size_t length = strnlen(field, size);
    if (length == size)
        return nullptr;
    text.assign(field, length);
    return pos;
}

// Serves both InitGrid and the check of a saved grid. Changing the geometry here makes
// TrainCarRecord::Read refuse cars saved with the old one.
CargoGridLayout GridLayoutOf(const CarKindInfo& info)
{
    return CargoGridLayout{kCarCell, kCarCell, info.nRows, info.nColumns, 0, 0,
                           RECT{0, 0, info.nColumns * kCarCell, info.nRows * kCarCell}};
}

// Compares the shape alone; what the cells hold may differ.
bool SameGeometry(const CCargoGrid& a, const CCargoGrid& b)
{
    return a.Rows() == b.Rows() && a.Columns() == b.Columns() && a.PitchX() == b.PitchX() &&
           a.PitchY() == b.PitchY() && a.OriginX() == b.OriginX() && a.OriginY() == b.OriginY() &&
           a.CellWidth() == b.CellWidth() && a.CellHeight() == b.CellHeight() && a.AreaWidth() == b.AreaWidth() &&
           a.AreaHeight() == b.AreaHeight();
}

bool RowFull(const CCargoGrid& grid, int row)
{
    for (int c = 0; c < grid.Columns(); ++c)
        if (grid.Get(c, row) == 0)
            return false;
    return true;
}

}  // namespace

// Null for a kind outside the table, including the 0 of a car that has been reset. InitGrid and
// TakePicture use the result unchecked, so Create tests the kind first and Load depends on the
// test in TrainCarRecord::Read.
const CarKindInfo* FindCarKind(int kind)
{
    return kind >= CAR_VERTICAL && kind <= CAR_HORIZONTAL_BONUS ? &kCarKinds[kind - 1] : nullptr;
}

bool IsBonusCarKind(int kind) { return kind == CAR_VERTICAL_BONUS || kind == CAR_HORIZONTAL_BONUS; }

PictureEntry* PickCarPicture(int width, int height)
{
    // In this play mode the stored city is ignored and 0 passed instead; the terrain applies in
    // either case.
    const int city = g_nPlayMode == PLAYMODE_QUORVIK ? 0 : g_CarPictureSource.nCity;
    return g_PictureDatabase.PickPicture(width, height, city, g_CarPictureSource.nTerrain);
}

// ---------------------------------------------------------------------------------------------
// Life

CTrainCar::CTrainCar()
{
    // Reset leaves the grid alone, so the constructor has to clear its header itself.
    m_Grid.ClearHeader();
    CTrainCar::Reset();
}

CTrainCar::~CTrainCar() { CTrainCar::Release(); }

void CTrainCar::Reset()
{
    CTrainPart::Reset();
    m_nKind = 0;
    m_abRowDone.fill(false);
    m_Pieces.clear();
    m_sCarSet.clear();
    m_sBaseSet.clear();
    m_sPictureSet.clear();
    m_nPictureId = 0;
    m_bUseCounted = m_bTimerRunning = false;
    m_nCarTime = 0;
    m_nCarNumber = 0;
    m_nNumberUid = 0;
}

// Reset comes last: it wipes the set names and the picture id that the steps before it need to
// find what they give back.
void CTrainCar::Release()
{
    RemoveAllPieces();
    DeleteImageSets();
    if (PictureEntry* picture = Picture())
        picture->FreeData();
    Reset();
}

void CTrainCar::DiscardSprites()
{
    if (CSprite* number = NumberSprite())
        number->SetFlag(kSpriteDelete);
    // With the id cleared, NumberSprite returns null and Update no longer moves the sprite that is
    // about to be deleted.
    m_nNumberUid = 0;
    CTrainPart::DiscardSprites();
}

// The base set is left in place: its name depends on nothing but direction and kind, so other cars
// may be drawing from it.
void CTrainCar::DeleteImageSets()
{
    if (CImageSetMgr* sets = GameImageSets()) {
        for (const std::string& name : {m_sCarSet, m_sPictureSet})
            if (!name.empty())
                sets->RemoveSet(name);
    }
}

void CTrainCar::RemoveAllPieces() { m_Pieces.clear(); }

// Pieces, cells and row marks go together. A mark left behind would make CheckRow pass over that
// row when it is filled again. The frame is not repainted here; the callers do that once the new
// cargo is in.
void CTrainCar::EmptyCargo()
{
    RemoveAllPieces();
    m_Grid.Fill(0);
    m_abRowDone.fill(false);
}

// A layout covers the left half; the right half mirrors it.
void CTrainCar::PlaceBlockerLayout(const BlockerLayout& layout)
{
    // i is the row and j the column, while PlaceBlocker takes the column first. With 6 columns, j
    // = 1 also fills column 4. Blockers that cannot be placed are skipped.
    for (int i = 0; i < layout.nRows; ++i)
        for (int j = 0; j < layout.nHalfColumns; ++j)
            if (layout.IsBlocker(i, j))
                PlaceBlocker(j, i, true, false);
}

// Builds a new car. On false the car stays half built, with whatever was made up to the failing
// step, and the caller has to dispose of it.
bool CTrainCar::Create(CTrain* train, int index, int frame, int direction, int kind, int carNumber)
{
    const CarKindInfo* info = FindCarKind(kind);
    if (!info || !CTrainPart::Create(train, index, frame, direction))
        return false;
    m_nKind = kind;
    m_nCarNumber = carNumber;
    // In a bonus round the time starts at the limit and Update counts it down; otherwise it starts
    // at 0 and counts up. Either way it stands still until PlacePiece sets m_bTimerRunning.
    if (g_LevelParams.m_nBonusRound)
        m_nCarTime = static_cast<std::uint32_t>(g_LevelParams.GetBonusTimeMs());
    m_sBaseSet = BaseSetNameFor(kind, direction);
    // Bonus cars use frame 1 whatever the caller passed; TrainCarRecord::Read refuses a saved
    // bonus car with another frame.
    if (IsBonusCarKind(kind))
        m_nFrame = 1;
    // These come before MakeImageSets, which takes the car frame's size from the base frame and
    // the picture's data from the entry chosen in TakePicture. The grid must exist before blockers
    // go in.
    if (!CreateNumberSprite() || !TakePicture(0) || !InitGrid() || !BaseFrame())
        return false;
    MakeImageSets();
    // Building a level's cars takes a while; keep running fades smooth.
    if (CSoundSetMgr* sounds = GameSoundSet(); sounds && sounds->GetSoundSystem())
        sounds->GetSoundSystem()->UpdateEffects();
    if (const std::optional<BlockerLayout> layout = DrawBlockerLayout(kind))
        PlaceBlockerLayout(*layout);
    Redraw();
    return true;
}

// Takes new names without removing sets made under the old ones, so call it once in a car's life,
// after base set and picture are known. Failures are not reported: a car without a frame draws
// nothing, one without a picture set shows no strips.
void CTrainCar::MakeImageSets()
{
    m_sCarSet = NumberedName("TRAIN_GRIDCAR%i", s_nCarSetNumber);
    m_sPictureSet = NumberedName("PICTURE_GRIDCAR%i", s_nPictureSetNumber);
    MakeCarFrame();
    MakePictureFrame();
}

bool CTrainCar::InitGrid()
{
    const CargoGridLayout layout = GridLayoutOf(*FindCarKind(m_nKind));
    return m_Grid.Init(&layout, 0);
}

bool CTrainCar::CreateNumberSprite()
{
    CSpriteMgr* sprites = GameSprites();
    if (!sprites)
        return false;
    // The sprite starts at -99, -99, and Update moves it to the car. The car keeps its id rather
    // than a pointer, and NumberSprite looks it up afresh each time.
    CSpriteNum* number = CSpriteNum::Create(*sprites, kCarNumberSpriteId, m_nCarNumber, "GAME_NUMBERS_TRAINCARS", -99, -99,
                                            m_nIndex + 51, CountDigits(m_nCarNumber, false), 1, kNumberDigitsFlags);
    if (!number)
        return false;
    number->m_rcClip = RECT{0, 0, kNumberClipRight, kNumberClipBottom};
    m_nNumberUid = number->m_nUid;
    return true;
}

CSprite* CTrainCar::NumberSprite() const
{
    CSpriteMgr* sprites = GameSprites();
    return sprites && m_nNumberUid ? sprites->FindRegistered(m_nNumberUid) : nullptr;
}

PictureEntry* CTrainCar::Picture() const { return m_nPictureId ? g_PictureDatabase.GetEntry(m_nPictureId) : nullptr; }

// A savedId of 0 asks for a new picture. A saved one is kept if it exists, has the size this kind
// needs and loads; otherwise a replacement is picked, so a changed picture database does not by
// itself make a saved car fail. False means that no picture could be loaded.
bool CTrainCar::TakePicture(int savedId)
{
    const CarKindInfo* info = FindCarKind(m_nKind);
    const std::string path = PictureFilePath();
    PictureEntry* picture = savedId > 0 ? g_PictureDatabase.GetEntry(savedId) : nullptr;
    if (!picture || !picture->IsOfSize(info->nPictureWidth, info->nPictureHeight))
        picture = PickCarPicture(info->nPictureWidth, info->nPictureHeight);
    // This second pick is for saved cars alone; a new car whose picked picture does not load fails
    // at the next test.
    if (picture && !picture->LoadData(path.c_str()) && savedId > 0)
        picture = PickCarPicture(info->nPictureWidth, info->nPictureHeight);
    if (!picture || !picture->LoadData(path.c_str())) {
        Trace("WARNING - No picture of %d x %d for a car\n", info->nPictureWidth, info->nPictureHeight);
        return false;
    }
    m_nPictureId = picture->m_nIndex;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Images

CSpriteFrame* CTrainCar::BaseFrame() const
{
    CImageSetMgr* sets = GameImageSets();
    CImageSet* set = sets ? sets->Find(m_sBaseSet) : nullptr;
    return set ? set->GetImage(m_nFrame) : nullptr;
}

// The frame Redraw paints into. Null when the set has no name yet or MakeCarFrame failed; Redraw
// and Recreate then do nothing.
CSpriteFrame* CTrainCar::CarFrame() const
{
    CImageSetMgr* sets = GameImageSets();
    CImageSet* set = sets && !m_sCarSet.empty() ? sets->Find(m_sCarSet) : nullptr;
    return set ? set->GetImage(set->m_nLowest) : nullptr;
}

CSpriteFrame* CTrainCar::PictureFrame() const
{
    CImageSetMgr* sets = GameImageSets();
    CImageSet* set = sets && !m_sPictureSet.empty() ? sets->Find(m_sPictureSet) : nullptr;
    return set ? set->GetImage(set->m_nLowest) : nullptr;
}

CImageSet* CTrainCar::GetImageSet() const
{
    CImageSetMgr* sets = GameImageSets();
    return sets && !m_sCarSet.empty() ? sets->Find(m_sCarSet) : nullptr;
}

bool CTrainCar::SetSpriteFrame(CSprite* sprite) const
{
    CImageSet* set = GetImageSet();
    return sprite && set && sprite->SetImageSetFrame(m_sCarSet, set->m_nLowest);
}

// A fresh blank car frame of the base frame's size, handed to the car's sprite; a set whose
// frame cannot be made is deleted, and the car draws nothing.
bool CTrainCar::MakeCarFrame()
{
    CImageSetMgr* sets = GameImageSets();
    const CSpriteFrame* base = BaseFrame();
    if (!sets || m_sCarSet.empty())
        return false;
    sets->RemoveSet(m_sCarSet);
    if (!base || !sets->AddBlank(m_sCarSet, base->m_nWidth, base->m_nHeight, 1, true)) {
        sets->RemoveSet(m_sCarSet);
        return false;
    }
    // The new surface replaces the one the sprite was showing, so the sprite is pointed at it
    // again. One whose logic still holds the new event is left alone.
    if (CSprite* sprite = Sprite(); sprite && sprite->m_pLogic->m_nEvent != kLogicEventNew)
        SetSpriteFrame(sprite);
    return true;
}

// Rebuilds the picture set under its present name. On failure the set is removed and PictureFrame
// returns null, so Redraw leaves out the strips but still draws the covers.
bool CTrainCar::MakePictureFrame()
{
    CImageSetMgr* sets = GameImageSets();
    PictureEntry* picture = Picture();
    if (!sets || m_sPictureSet.empty())
        return false;
    sets->RemoveSet(m_sPictureSet);
    const std::string path = PictureFilePath();
    if (!picture || !picture->LoadData(path.c_str()) ||
        !sets->AddFromMemory(m_sPictureSet, picture->m_Data.data(), picture->m_nFormat, 1,
                             static_cast<DWORD>(picture->m_Data.size()))) {
        sets->RemoveSet(m_sPictureSet);
        return false;
    }
    return true;
}

// The new car frame is blank, so Redraw has to follow, and it needs the picture set rebuilt before
// it. A car that has no frame counts as success.
bool CTrainCar::Recreate()
{
    if (!CarFrame())
        return true;
    MakePictureFrame();
    MakeCarFrame();
    Redraw();
    return true;
}

bool CTrainCar::Restore()
{
    // The picture set is rebuilt in either case, because Redraw copies its strips from there. The
    // car frame is made anew just when its surface is missing or lost; otherwise repainting is
    // enough.
    MakePictureFrame();
    const CSpriteFrame* frame = CarFrame();
    if (frame && (!frame->Surface() || frame->Surface()->IsLost()))
        return Recreate();
    Redraw();
    return true;
}

// With GridOffsetY, the place of the cargo area inside the car frame: (12, 44) for north, (36, 12)
// for east and (44, 12) for west.
int CTrainCar::GridOffsetX() const
{
    return m_nDirection == TRAIN_NORTH ? 12 : m_nDirection == TRAIN_EAST ? 36 : 44;
}

int CTrainCar::GridOffsetY() const { return m_nDirection == TRAIN_NORTH ? 44 : 12; }

// Paints the whole frame from the current state, back to front: empty car, pieces, picture strips,
// covers. The strips must come after the pieces, which they hide in finished rows.
void CTrainCar::Redraw()
{
    CSpriteFrame* frame = CarFrame();
    CSpriteFrame* base = BaseFrame();
    if (!frame || !base)
        return;
    CDirSurf* target = frame->Surface();
    CopySurface(target, base->Surface());
    const int left = GridOffsetX() + m_Grid.OriginX();
    const int top = GridOffsetY() + m_Grid.OriginY();

    // Needs no null test: CarFrame above has already found its frame through the same manager.
    CImageSetMgr* sets = GameImageSets();
    for (const std::unique_ptr<CPiece>& piece : m_Pieces) {
        const CImageSet* set = sets->Find(GetPieceImageSetName(piece->m_nKind, PIECEIMG_PLAIN));
        const CSpriteFrame* image = set ? set->GetImage(piece->m_nRotation) : nullptr;
        if (image)
            DrawFrameAtHotSpot(target, image, left + piece->m_nColumn * m_Grid.PitchX() + image->m_nHotX,
                               top + piece->m_nRow * m_Grid.PitchY() + image->m_nHotY);
    }

    const CSpriteFrame* picture = PictureFrame();
    const int rows = std::min(m_Grid.Rows(), kMaxCarRows);
    // Complete goes by the cells, the strips below by the row marks. Between placing the last
    // piece and the next CheckRows the car is complete while a row is still unmarked.
    const bool complete = IsComplete();
    const int done = CountCompletedRows();
    const int percent = rows > 0 ? done * 100 / rows : 0;
    // With 3 of 12 rows done, percent is 25, 25 * 186 / 100 gives 46, and the alpha is 46 + 64 =
    // 110.
    const int alpha = done == 0 ? kCoverAlphaNone : done == rows ? kCoverAlphaAll : percent * kCoverAlphaRange / 100 + kCoverAlphaNone;
    const CImageSet* covers = sets->Find("GAME_PICTURES_COVERS");
    const CSpriteFrame* cover = covers ? covers->GetImage(m_nKind) : nullptr;
    for (int r = 0; r < rows; ++r) {
        if (!m_abRowDone[static_cast<std::size_t>(r)])
            continue;
        if (picture) {
            // Row r shows the part of the picture at the same height, so finished rows join into
            // one image without a seam.
            const int strip = r * m_Grid.PitchY();
            const RECT dest{left, top + strip, left + picture->m_nWidth, top + strip + m_Grid.PitchY()};
            const RECT source{0, strip, picture->m_nWidth, strip + m_Grid.PitchY()};
            BlitRect(target, dest, picture->Surface(), source);
        }
        // A complete car drops the covers and shows the bare picture. The cover is aimed at the
        // middle of the row, half the columns across and half a cell down.
        if (!complete && cover)
            AlphaBlendFrame(target, cover, left + (m_Grid.Columns() / 2) * m_Grid.CellWidth(),
                            top + r * m_Grid.CellHeight() + m_Grid.CellHeight() / 2, alpha);
    }
    if (complete && m_bTimerRunning) {
        m_bTimerRunning = false;
        ++g_nCarsCompleted;
        g_nCarTimeTotal += static_cast<std::int32_t>(m_nCarTime);
    }
}

// ---------------------------------------------------------------------------------------------
// Pieces

int CTrainCar::AreaX(int screenX) const { return m_Grid.AreaWidth() / 2 + screenX - GetX(); }
// The car's position is the centre of its cargo area. With an area 288 high and the car at y 300,
// screen y 200 becomes 144 + 200 - 300 = 44.
int CTrainCar::AreaY(int screenY) const { return m_Grid.AreaHeight() / 2 + screenY - GetY(); }

bool CTrainCar::CanPlacePiece(const CPiece* piece, int x, int y) const
{
    // The half pitch added here must match the one in PlacePiece; otherwise a piece could be
    // tested at one spot and placed at another.
    return piece && m_Grid.CanPlace(piece, AreaX(x) + m_Grid.PitchX() / 2, AreaY(y) + m_Grid.PitchY() / 2);
}

// The car takes the piece over on success, leaving the caller's pointer null; on false the caller
// still owns it. Rows that become full are not marked here but by the next CheckRows. Without
// `check`, the grid's own Place can still refuse.
bool CTrainCar::PlacePiece(std::unique_ptr<CPiece>& piece, int x, int y, bool check)
{
    if (!piece || PieceCount() >= kMaxCarPieces)
        return false;
    if (check && !CanPlacePiece(piece.get(), x, y))
        return false;
    const int cx = AreaX(x) + m_Grid.PitchX() / 2;
    const int cy = AreaY(y) + m_Grid.PitchY() / 2;
    if (!m_Grid.Place(piece.get(), cx, cy))
        return false;
    // Redraw positions the image by this top left cell, so it is worked out from the same point
    // that Place was given.
    piece->m_nColumn = m_Grid.LeftColumnFor(piece->CurrentShape(), cx);
    piece->m_nRow = m_Grid.TopRowFor(piece->CurrentShape(), cy);
    m_Pieces.push_back(std::move(piece));
    Redraw();
    CountPictureUse();
    m_bTimerRunning = true;
    return true;
}

// Adds no half pitch, unlike PlacePiece: it names the cell under the point itself.
int CTrainCar::CellAtScreen(int x, int y) const { return m_Grid.CellAt(AreaX(x), AreaY(y)); }

// Puts a new piece on a cell given by column and row. It neither marks rows nor repaints, so that
// callers can place many and do both once. A piece that does not fit is destroyed on return.
bool CTrainCar::PlaceCellPiece(int kind, int column, int row)
{
    if (PieceCount() >= kMaxCarPieces)
        return false;
    std::unique_ptr<CPiece> piece = CPiece::Create(kind);
    if (!piece)
        return false;
    piece->m_nColumn = column;
    piece->m_nRow = row;
    // Aims at the middle of the cell: with 24-pixel cells and origin 0, column 3 gives 3 * 24 + 12
    // = 84.
    const int x = m_Grid.OriginX() + column * m_Grid.PitchX() + m_Grid.CellWidth() / 2;
    const int y = m_Grid.OriginY() + row * m_Grid.PitchY() + m_Grid.CellHeight() / 2;
    if (column < 0 || column >= m_Grid.Columns() || row < 0 || row >= m_Grid.Rows() || !m_Grid.Place(piece.get(), x, y))
        return false;
    m_Pieces.push_back(std::move(piece));
    return true;
}

// mirrorY includes the left-right mirror and so makes up to four blockers: in a grid of 6 columns
// and 12 rows, (1, 2) adds (4, 2), (1, 9) and (4, 9). The inner calls pass false twice, which ends
// the recursion. The result tells about the first blocker alone.
bool CTrainCar::PlaceBlocker(int column, int row, bool mirrorX, bool mirrorY)
{
    if (!PlaceCellPiece(PIECE_BLOCKER, column, row))
        return false;
    const int mirroredColumn = m_Grid.Columns() - 1 - column;
    const int mirroredRow = m_Grid.Rows() - 1 - row;
    if (mirrorX || mirrorY)
        PlaceBlocker(mirroredColumn, row, false, false);
    if (mirrorY) {
        PlaceBlocker(column, mirroredRow, false, false);
        PlaceBlocker(mirroredColumn, mirroredRow, false, false);
    }
    return true;
}

// Counts the picture as used once per car, as soon as two rows are finished. The flag is saved
// with the car, so loading it does not count the picture again.
void CTrainCar::CountPictureUse()
{
    if (m_bUseCounted || CountCompletedRows() <= 1)
        return;
    if (PictureEntry* picture = Picture())
        ++picture->m_nUseCount;
    m_bUseCounted = true;
}

// Marks a row the first time it is found full; a row already marked returns false, so it gets no
// second flash. The flash is decoration: the row counts even if its sprite cannot be made.
bool CTrainCar::CheckRow(int row)
{
    if (row < 0 || row >= std::min(m_Grid.Rows(), kMaxCarRows) || m_abRowDone[static_cast<std::size_t>(row)] ||
        !RowFull(m_Grid, row))
        return false;
    m_abRowDone[static_cast<std::size_t>(row)] = true;
    // Aims at the centre of the row. With 24-pixel cells, 6 columns and 12 rows, row 0 gives x =
    // GetX() - 72 + 72 and, on a vertical train, y = GetY() - 144 + 12 + 4.
    const int x = GetX() - m_Grid.AreaWidth() / 2 + (m_Grid.Columns() / 2) * m_Grid.PitchX();
    const int y = GetY() - m_Grid.AreaHeight() / 2 + row * m_Grid.PitchY() + m_Grid.PitchY() / 2 +
                  (m_nOrientation == TRAIN_VERTICAL ? 4 : 0);
    if (CSpriteMgr* sprites = GameSprites()) {
        if (CSprite* flash = sprites->CreateSprite(kRowFlashSpriteId, x, y, kRowFlashZ, "TrainRowPackLogic", 0)) {
            flash->m_pLogic->m_anData[kRowPackRow] = row;
            flash->m_pLogic->m_anData[kRowPackKind] = m_nKind;
        }
    }
    return true;
}

// Returns the number of rows finished since they were last checked, not the total. It repaints
// only if there were some, so a caller passing false has to call Redraw itself.
int CTrainCar::CheckRows(bool redraw)
{
    int completed = 0;
    for (int r = 0; r < m_Grid.Rows(); ++r)
        completed += CheckRow(r);
    if (completed > 0) {
        CountPictureUse();
        if (redraw)
            Redraw();
    }
    return completed;
}

// The row test keeps a car whose grid is not set up, and which has no empty cells either, from
// passing as complete.
bool CTrainCar::IsComplete() const { return m_Grid.Rows() > 0 && m_Grid.CountEqual(0) == 0; }

int CTrainCar::GetFillPercent() const
{
    const int cells = m_Grid.Columns() * m_Grid.Rows();
    const int filled = m_Grid.CountNotEqual(0);
    if (filled <= 0 || cells <= 0)
        return 0;
    // Rounds down, so 100 means really full: 71 of 72 cells give 98.
    return filled >= cells ? 100 : filled * 100 / cells;
}

int CTrainCar::CountCompletedRows() const
{
    return static_cast<int>(std::count(m_abRowDone.begin(), m_abRowDone.end(), true));
}

int CTrainCar::CountHoles() const
{
    int holes = 0;
    for (int c = 0; c < m_Grid.Columns(); ++c)
        for (int r = 0; r < m_Grid.Rows(); ++r)
            holes += m_Grid.IsHole(c, r);
    return holes;
}

int CTrainCar::CountEmptyCells() const { return m_Grid.CountEqual(0); }

// Fills the gaps with single-cell pieces and sets the marks directly instead of through CheckRows,
// so no row flashes. It returns true even when the piece limit leaves gaps.
bool CTrainCar::FillAll()
{
    for (int r = 0; r < m_Grid.Rows(); ++r)
        for (int c = 0; c < m_Grid.Columns(); ++c)
            if (m_Grid.Get(c, r) == 0)
                PlaceCellPiece(PIECE_SINGLE, c, r);
    // Only rows that are really full count; a car out of piece slots keeps its gaps.
    for (int r = 0; r < std::min(m_Grid.Rows(), kMaxCarRows); ++r)
        m_abRowDone[static_cast<std::size_t>(r)] = RowFull(m_Grid, r);
    Redraw();
    CountPictureUse();
    return true;
}

bool CTrainCar::FillRandom()
{
    bool first = true;
    for (int r = 0; r < m_Grid.Rows(); ++r)
        for (int c = 0; c < m_Grid.Columns(); ++c)
            if (m_Grid.Get(c, r) == 0 && Rand() % 100 < kFillRandomPercent) {
                // The first cell drawn is left empty, so a car that had a gap before keeps at
                // least one, even if the draw picks every empty cell.
                if (!first)
                    PlaceCellPiece(PIECE_SINGLE, c, r);
                first = false;
            }
    CheckRows(true);
    return true;
}

// Repaints but marks no rows; a row finished by this column waits for the next CheckRows.
bool CTrainCar::FillColumn(int column)
{
    if (column < 0 || column >= m_Grid.Columns())
        return false;
    for (int r = 0; r < m_Grid.Rows(); ++r)
        if (m_Grid.Get(column, r) == 0)
            PlaceCellPiece(PIECE_SINGLE, column, r);
    Redraw();
    return true;
}

bool CTrainCar::FillRow(int row)
{
    if (row < 0 || row >= m_Grid.Rows())
        return false;
    for (int c = 0; c < m_Grid.Columns(); ++c)
        if (m_Grid.Get(c, row) == 0)
            PlaceCellPiece(PIECE_SINGLE, c, row);
    CheckRows(true);
    return true;
}

bool CTrainCar::FillCross(int column, int row)
{
    // Both calls are made before the results are combined, so a bad row does not keep the column
    // from being filled.
    const bool rowFilled = FillRow(row);
    const bool columnFilled = FillColumn(column);
    return rowFilled && columnFilled;
}

void CTrainCar::Update()
{
    if (CSprite* number = NumberSprite()) {
        // The number is placed anew on each call, timer or not, because the car moves. It sits
        // beside the car on east and west trains and above it on north ones.
        number->m_nX = m_nDirection == TRAIN_EAST ? GetX() + 151 : m_nDirection == TRAIN_WEST ? GetX() - 150 : GetX();
        number->m_nY = m_nDirection == TRAIN_NORTH ? GetY() - 150 : GetY();
    }
    if (!m_bTimerRunning)
        return;
    // Takes off no more than is left, because the time is unsigned and would wrap round below
    // zero: 10 ms left and a 16 ms frame give 0.
    if (g_LevelParams.m_nBonusRound)
        m_nCarTime -= std::min(m_nCarTime, g_nFrameTime);
    else
        m_nCarTime += g_nFrameTime;
}

// ---------------------------------------------------------------------------------------------
// Developer operations

bool CTrainCar::ApplyBlockerLayout(int index)
{
    // Looked up before the car is emptied, so an unknown index leaves the cargo as it was.
    const std::optional<BlockerLayout> layout = GetBlockerLayout(m_nKind, index);
    if (!layout)
        return false;
    EmptyCargo();
    PlaceBlockerLayout(*layout);
    Redraw();
    return true;
}

bool CTrainCar::RandomBlockers()
{
    EmptyCargo();
    // One to nine groups of up to four mirrored blockers each, so 36 at most; groups may fall on
    // the same cells. The max calls below avoid a division by zero when the grid has no size.
    const int groups = Rand() % 9 + 1;
    for (int i = 0; i < groups; ++i) {
        const int column = Rand() % std::max(m_Grid.Columns(), 1);
        const int row = Rand() % std::max(m_Grid.Rows(), 1);
        PlaceBlocker(column, row, false, true);
    }
    Redraw();
    return true;
}

// Prints the left half of the columns, the half that PlaceBlockerLayout mirrors, as rows of a C
// array. These are the cells' present values, pieces included.
void CTrainCar::DumpLayout() const
{
    Trace("\nint aLayout%i[] =\n{\n", s_nDumpNumber++);
    for (int r = 0; r < m_Grid.Rows(); ++r) {
        char line[256] = "\t";
        std::size_t used = 1;
        for (int c = 0; c < m_Grid.Columns() / 2; ++c)
            used += static_cast<std::size_t>(std::snprintf(line + used, sizeof line - used, "%i, ", m_Grid.Get(c, r)));
        Trace("%s\n", line);
    }
    Trace("};\n");
}

// ---------------------------------------------------------------------------------------------
// Save and load

std::uint8_t* CTrainCar::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    pos = CTrainPart::Save(pos, end);
    const bool complete = IsComplete();
    // The piece count is written even for a complete car, though no pieces follow it then; Read
    // goes by the complete flag, not by the count.
    for (std::int32_t value : {m_nKind, PieceCount(), static_cast<std::int32_t>(m_bUseCounted),
                               static_cast<std::int32_t>(m_bTimerRunning)})
        pos = bytes::PutI32(pos, end, value);
    pos = bytes::PutU32(pos, end, m_nCarTime);
    pos = bytes::PutI32(pos, end, m_nCarNumber);
    for (bool done : m_abRowDone)
        pos = bytes::PutI32(pos, end, done ? 1 : 0);
    pos = m_Grid.Save(pos, end);
    pos = bytes::PutI32(pos, end, complete ? 1 : 0);
    if (!complete)
        for (const std::unique_ptr<CPiece>& piece : m_Pieces)
            pos = piece->Save(pos, end);
    pos = PutFixedName(pos, end, m_sBaseSet, TrainCarRecord::kBaseNameSize);
    // Load makes fresh set names, so this one and the picture set's serve just to keep the
    // record's layout; Read checks that they end in a NUL and drops them.
    pos = PutFixedName(pos, end, m_sCarSet, TrainCarRecord::kSetNameSize);
    const CSpriteFrame* frame = CarFrame();
    pos = bytes::PutI32(pos, end, frame ? frame->m_nWidth : 0);
    pos = bytes::PutI32(pos, end, frame ? frame->m_nHeight : 0);
    pos = PutFixedName(pos, end, m_sPictureSet, TrainCarRecord::kSetNameSize);
    const CarKindInfo* info = FindCarKind(m_nKind);
    pos = bytes::PutI32(pos, end, m_nPictureId);
    pos = bytes::PutI32(pos, end, info ? info->nPictureWidth : 0);
    pos = bytes::PutI32(pos, end, info ? info->nPictureHeight : 0);
    return pos;
}

const std::uint8_t* TrainCarRecord::Read(const std::uint8_t* pos, const std::uint8_t* end, const TrainPartRecord& part)
{
    std::int32_t pieceCount = 0, useCounted = 0, timerRunning = 0, complete = 0;
    for (std::int32_t* field : {&nKind, &pieceCount, &useCounted, &timerRunning})
        pos = bytes::GetI32(pos, end, *field);
    pos = bytes::GetU32(pos, end, nCarTime);
    pos = bytes::GetI32(pos, end, nCarNumber);
    std::array<std::int32_t, kMaxCarRows> rows{};
    for (std::int32_t& row : rows)
        pos = bytes::GetI32(pos, end, row);
    pos = grid.Load(pos, end);
    pos = bytes::GetI32(pos, end, complete);
    if (!pos)
        return nullptr;

    const CarKindInfo* info = FindCarKind(nKind);
    CCargoGrid expected;
    bool sound = info && OrientationOf(part.nDirection) == (nKind <= CAR_VERTICAL_BONUS ? TRAIN_VERTICAL : TRAIN_HORIZONTAL) &&
                 (!IsBonusCarKind(nKind) || part.nFrame == 1) && pieceCount >= 0 && pieceCount <= kMaxCarPieces &&
                 (useCounted == 0 || useCounted == 1) && (timerRunning == 0 || timerRunning == 1) &&
                 nCarNumber >= 1 && nCarNumber <= kMaxTrainParts && (complete == 0 || complete == 1);
    if (sound) {
        const CargoGridLayout layout = GridLayoutOf(*info);
        sound = expected.Init(&layout, 0) && SameGeometry(grid, expected) &&
                (complete == 1) == (grid.CountEqual(0) == 0);
    }
    for (int r = 0; sound && r < kMaxCarRows; ++r) {
        sound = rows[static_cast<std::size_t>(r)] == 0 || (rows[static_cast<std::size_t>(r)] == 1 && r < info->nRows && RowFull(grid, r));
        abRowDone[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r)] == 1;
    }
    if (!sound) {
        Trace("WARNING - Saved car refused (kind %d, %d pieces)\n", static_cast<int>(nKind), static_cast<int>(pieceCount));
        return nullptr;
    }
    bUseCounted = useCounted != 0;
    bTimerRunning = timerRunning != 0;

    // A complete car keeps its grid, not its pieces. Each saved piece must land inside the
    // grid again when it is placed at its saved centre, and its cell (where it is drawn) must
    // be one of the grid's.
    pieces.clear();
    CCargoGrid scratch = grid;
    for (int i = 0; complete == 0 && i < pieceCount; ++i) {
        CPiece& piece = pieces.emplace_back();
        pos = piece.Load(pos, end);
        if (!pos)
            return nullptr;
        if (!scratch.Place(&piece, piece.m_nCentreX, piece.m_nCentreY) || piece.m_nColumn < 0 ||
            piece.m_nColumn >= grid.Columns() || piece.m_nRow < 0 || piece.m_nRow >= grid.Rows()) {
            Trace("WARNING - Saved car piece %d lies outside its grid\n", i);
            return nullptr;
        }
    }

    std::string carSet, pictureSet;
    std::int32_t frameWidth = 0, frameHeight = 0, pictureWidth = 0, pictureHeight = 0;
    pos = GetFixedName(pos, end, sBaseSet, kBaseNameSize);
    pos = GetFixedName(pos, end, carSet, kSetNameSize);
    pos = bytes::GetI32(pos, end, frameWidth);
    pos = bytes::GetI32(pos, end, frameHeight);
    pos = GetFixedName(pos, end, pictureSet, kSetNameSize);
    pos = bytes::GetI32(pos, end, nPictureId);
    pos = bytes::GetI32(pos, end, pictureWidth);
    pos = bytes::GetI32(pos, end, pictureHeight);
    if (!pos || sBaseSet != BaseSetNameFor(nKind, part.nDirection) || frameWidth < 0 || frameWidth > 800 ||
        frameHeight < 0 || frameHeight > 600 || pictureWidth != info->nPictureWidth ||
        pictureHeight != info->nPictureHeight) {
        Trace("WARNING - Saved car images refused (base \"%s\", picture %d x %d)\n", sBaseSet.c_str(),
              static_cast<int>(pictureWidth), static_cast<int>(pictureHeight));
        return nullptr;
    }
    return pos;
}

// Expects a record that Read has accepted. On false the car is left partly loaded for the caller
// to dispose of.
bool CTrainCar::Load(CTrain* train, const TrainPartRecord& part, const TrainCarRecord& record)
{
    if (!CTrainPart::Load(train, part))
        return false;
    m_nKind = record.nKind;
    m_bUseCounted = record.bUseCounted;
    m_bTimerRunning = record.bTimerRunning;
    m_nCarTime = record.nCarTime;
    m_nCarNumber = record.nCarNumber;
    m_abRowDone = record.abRowDone;
    m_Grid = record.grid;
    m_sBaseSet = record.sBaseSet;
    for (const CPiece& saved : record.pieces) {
        auto piece = std::make_unique<CPiece>(saved);
        // The result can be ignored: Read placed the same piece at the same centre in a copy of
        // this grid. The car gets its own copy of the piece, so the record stays unchanged.
        m_Grid.Place(piece.get(), saved.m_nCentreX, saved.m_nCentreY);
        m_Pieces.push_back(std::move(piece));
    }
    if (!TakePicture(record.nPictureId) || !BaseFrame())
        return false;
    // Fresh names: a loaded car never shares a set with a car made since the program started.
    MakeImageSets();
    // Comes after pieces, marks and image sets are in place, since it paints from them. A complete
    // car has no pieces to draw and shows its picture through the row marks.
    Redraw();
    return CreateNumberSprite();
}
