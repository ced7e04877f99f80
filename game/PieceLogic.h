#pragma once
// The pieces in play: PieceLogic moves a piece along its belt, lets the player pick it up,
// drag it, turn it and drop it into the current car of the train under the cursor (scoring
// the placement) or into the return bin (costing a penalty). Its shadow, the cargo door over
// the bin, the break-up flashes and the save of the held piece live here too.
#include <cstdint>
#include <memory>

#include "game/Piece.h"
#include "sprites/Logic.h"

class CSprite;

constexpr std::int32_t kPieceSpriteId = 1401;
constexpr std::int32_t kPieceShadowId = 1402;
constexpr std::int32_t kPowerupIconId = 1403;
constexpr std::int32_t kCargoDoorId = 1601;
constexpr std::int32_t kPlacementSplashId = 1701;
// The power-up icon's state once its piece is placed: it sinks and fades out.
constexpr std::int32_t kPowerupIconFlyOff = 21112;

// States of PieceLogic; belt records store them, so the numbers are fixed.
enum PieceState : std::int32_t {
    PIECESTATE_NEW = 0,
    PIECESTATE_ENTERING = 20001,
    PIECESTATE_ONBELT = 20002,
    PIECESTATE_PICKED = 20003,
    PIECESTATE_HELD = 20004,
    PIECESTATE_EXPLODING = 20005,
    PIECESTATE_REMOVING = 20006,
    PIECESTATE_REFRESH = 21111,
    PIECESTATE_RESTORE = 90016,
};

// The typed state of a piece sprite, beside its Logic: the piece it owns and what follows it.
// The belt and held-piece records save what is needed, so the sprite save carries none of it.
class CPieceState : public CLogicExtension {
public:
    bool Serialize(CSpriteStream*, int, int, int) override { return true; }

    std::unique_ptr<CPiece> pPiece;  // null once a car took it
    std::int32_t nBeltKind = 0;
    std::int32_t nHighlight = 0;     // image variant shown: 0 plain, 1 "_SEL"
    bool bMoving = false;            // moved with the belt in the last frame
    std::int32_t nLastStopX = 0;     // x at which the belt-stop sound last played
    std::int32_t nRestoreKind = 0;   // carried into state 90016
    std::int32_t nRestoreRotation = 0;
    std::int32_t nPowerup = 0;       // 0..15
    std::int32_t nPowerupUid = 0;
    std::int32_t nShadowUid = 0;
};

// The sprite's piece state, made on first use; null for a sprite without a Logic.
CPieceState* PieceStateOf(CSprite* sprite);
CPiece* PieceOf(CSprite* sprite);

int PieceLogic(CSprite* sprite);
int PieceShadowLogic(CSprite* sprite);
int CargoDoorLogic(CSprite* sprite);

void CreatePieceShadow(CSprite* sprite);
void RemovePieceFromBelt(CSprite* sprite);
bool IsFrontOfMainBelt(CSprite* sprite);
void OpenCargoDoorAt(std::int64_t time);
void CloseCargoDoorAt(std::int64_t time);
void ReopenCargoDoor();
void ApplyReturnPenalty(bool isSingle);
void ShowPlacementSplash(const CPiece* piece, int x, int y);
void ExplodePieceCells(CSprite* sprite, const CPiece* piece);

// The return bin at the lower left: for a drop and for the hover preview.
bool InReturnBin(int x, int y);
bool InReturnBinPreview(int x, int y);

// The held piece: kind, rotation and power-up (three zeros when none is held).
constexpr int kHeldPieceSaveSize = 12;
std::uint8_t* SavePieces(std::uint8_t* pos, const std::uint8_t* end);
// A held piece is in the hand again at the next frame; a record no piece can have fails.
const std::uint8_t* LoadPieces(const std::uint8_t* pos, const std::uint8_t* end);
