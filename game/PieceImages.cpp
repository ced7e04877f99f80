/*
 * Resolves a piece's kind, rotation and variant to a loaded image set and frame, handing null on
 * when the piece, the name, the manager or the set is missing. The rotation serves directly as the
 * frame index, so a turned piece needs its image set again.
 */
#include "game/PieceImages.h"

#include "game/GameServices.h"
#include "game/Piece.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Sprite.h"

CImageSet* GetPieceImageSet(int kind, int variant)
{
    const std::string name = GetPieceImageSetName(kind, variant);
    CImageSetMgr* sets = GameImageSets();
    return name.empty() || !sets ? nullptr : sets->Find(name);
}

CImageSet* GetPieceImageSetOf(const CPiece* piece, int variant) { return piece ? GetPieceImageSet(piece->m_nKind, variant) : nullptr; }

CSpriteFrame* GetPieceFrame(int kind, int rotation, int variant)
{
    CImageSet* set = GetPieceImageSet(kind, variant);
    return set ? set->GetImage(rotation) : nullptr;
}

CSpriteFrame* GetPieceFrameOf(const CPiece* piece, int variant)
{
    return piece ? GetPieceFrame(piece->m_nKind, piece->m_nRotation, variant) : nullptr;
}

void SetSpriteImage(CSprite* sprite, CImageSet* set, std::int32_t index)
{
    if (!sprite)
        return;
    sprite->m_pImageSet = set;
    sprite->SelectFrame(index);
}

// On false the sprite keeps the image it had, since nothing is written before both checks have
// passed.
bool SetPieceSpriteImage(CSprite* sprite, const CPiece* piece, int variant)
{
    CImageSet* set = GetPieceImageSetOf(piece, variant);
    if (!sprite || !set)
        return false;
    SetSpriteImage(sprite, set, piece->m_nRotation);
    return true;
}
