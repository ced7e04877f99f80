#pragma once
// The image sets and frames in which pieces are drawn: "GAME_PIECES_<kind>[variant]", one
// frame per rotation.
#include <cstdint>

class CImageSet;
class CPiece;
class CSprite;
class CSpriteFrame;

// Null for a kind outside 1..22, an unknown variant or a set that is not loaded.
CImageSet* GetPieceImageSet(int kind, int variant);
CImageSet* GetPieceImageSetOf(const CPiece* piece, int variant);
CSpriteFrame* GetPieceFrame(int kind, int rotation, int variant);
CSpriteFrame* GetPieceFrameOf(const CPiece* piece, int variant);
// The piece's set of that variant with its rotation as the frame; false without the set.
bool SetPieceSpriteImage(CSprite* sprite, const CPiece* piece, int variant);
// A set, a frame index and the frame of that index (none when out of range).
void SetSpriteImage(CSprite* sprite, CImageSet* set, std::int32_t index);
