/*
 * Gives the controls their faces and derives their hit rectangles from the size of an image set's
 * first frame. CreateFromName looks the set up and hands over to CreateWithImageSet, which sets up
 * the plain control and then stores the framework and the set. Draw passes the frame chosen by
 * CurrentFrame, or fixed frames for sliders, to the effects list, the dialog painter or a sprite.
 * Sprites are remembered by unique id and looked up for each use, so no sprite pointer is kept
 * between calls.
 */
#include "gui/GuiImageControls.h"

#include <algorithm>

#include "gui/DialogPainter.h"
#include "gui/GuiHost.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DSndMgr/SoundSet.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"

// The first frame is the one at the set's lowest index. Hit rectangles are sized from it alone, so
// a larger pressed or lit frame does not widen the area that can be clicked.
SIZE FirstFrameSize(const CImageSet* set)
{
    const CSpriteFrame* first = set ? set->GetImage(set->m_nLowest) : nullptr;
    return first ? SIZE{first->m_nWidth, first->m_nHeight} : SIZE{0, 0};
}

CImageSet* FindImageSet(const CGuiHost* framework, const std::string& name)
{
    CImageSetMgr* sets = framework ? framework->GetImageSetMgr() : nullptr;
    return sets ? sets->Find(name) : nullptr;
}

void PlayGuiSound(const CGuiHost* framework, const char* name)
{
    CSoundSetMgr* sounds = framework ? framework->GetSoundSetMgr() : nullptr;
    if (!sounds || sounds->IsNoSound())
        return;
    if (CSoundItem* sound = sounds->Find(name))
        sound->Play(g_nEffectsVolume, 0, 0, 0);
}

namespace {

// The rectangle of a face of the set's first frame centred at the point.
RECT FaceRect(const CImageSet* set, int centreX, int centreY)
{
    // The right and bottom edges are inclusive, hence the -1. A width of 5 centred at 100 gives 98
    // to 102, and a width of 4 gives 98 to 101. An empty size puts the right edge one below the
    // left, so Contains never matches.
    const SIZE size = FirstFrameSize(set);
    const int left = centreX - size.cx / 2, top = centreY - size.cy / 2;
    return {left, top, left + size.cx - 1, top + size.cy - 1};
}

// Without an effects list or a set nothing is queued. The Draw methods that call this still return
// true, so the list counts the control as drawn.
void QueueFace(const CGuiHost* framework, const CImageSet* set, int x, int y, int frame)
{
    CEffectsList* effects = framework ? framework->GetEffectsList() : nullptr;
    if (effects && set)
        effects->AddImageFromSet(x, y, set, frame, 0);
}

void PaintFace(const CImageSet* set, int x, int y, int frame)
{
    // The painter is a global, not part of the control, so a dialog control drawn while none is
    // set leaves no picture.
    if (g_pCurrentDialogPainter)
        g_pCurrentDialogPainter->DrawFrame(x, y, set, frame);
}

}  // namespace

// ---- image buttons

bool CGuiImageButton::CreateWithImageSet(int id, int centreX, int centreY, int command, CGuiHost* framework,
                                         CImageSet* imageSet, int soundId, std::uint32_t flags)
{
    // Refused before Create runs, so a failed call leaves the control as it was.
    if (!framework || !imageSet)
        return false;
    const RECT r = FaceRect(imageSet, centreX, centreY);
    CGuiButton::Create(id, r.left, r.top, r.right, r.bottom, command, soundId, flags);
    // Stored after Create on purpose: Reset is virtual and nulls both pointers, so a Create that
    // goes through Reset would wipe them if they were set earlier.
    m_pFramework = framework;
    m_pImageSet = imageSet;
    return true;
}

bool CGuiImageButton::CreateFromName(int id, int centreX, int centreY, int command, CGuiHost* framework, const char* setName,
                                     int soundId, std::uint32_t flags)
{
    // The null test must come first, because FindImageSet takes a std::string and building one
    // from a null pointer is undefined.
    CImageSet* set = setName ? FindImageSet(framework, setName) : nullptr;
    // CreateWithImageSet is virtual, so a derived class that overrides it is also reached through
    // this call.
    return set && CreateWithImageSet(id, centreX, centreY, command, framework, set, soundId, flags);
}

void CGuiImageButton::Reset()
{
    CGuiButton::Reset();
    m_pFramework = nullptr;
    m_pImageSet = nullptr;
}

bool CGuiImageButton::Draw()
{
    QueueFace(m_pFramework, m_pImageSet, m_nCentreX, m_nCentreY, CurrentFrame());
    return true;
}

bool CDialogButton::Draw()
{
    PaintFace(m_pImageSet, m_nCentreX, m_nCentreY, CurrentFrame());
    return true;
}

// ---- sprite buttons

bool CGuiSpriteButton::CreateWithImageSet(int id, int centreX, int centreY, int z, int command, CGuiHost* framework,
                                          CImageSet* imageSet, std::uint32_t flags)
{
    if (!framework || !imageSet)
        return false;
    // Both managers are checked before Create, so that a button which could get no sprite is not
    // set up at all.
    CSpriteMgr* sprites = framework->GetSpriteMgr();
    CLogicRegistry* logics = framework->GetLogicRegistry();
    if (!sprites || !logics)
        return false;
    // The logic is shared by name: the first sprite button registers it and later ones find it
    // there.
    if (!logics->Find(kLogicName))
        logics->Register(DoNothing, kLogicName, 0);
    const RECT r = FaceRect(imageSet, centreX, centreY);
    CGuiButton::Create(id, r.left, r.top, r.right, r.bottom, command, 0, flags);
    m_pFramework = framework;
    m_pImageSet = imageSet;
    // The control's id doubles as the sprite's id, but the lookup later goes by the unique id
    // stored below.
    CSprite* sprite = sprites->CreateSprite(id, centreX, centreY, z, kLogicName, 0);
    if (!sprite)
        return false;
    sprite->m_pImageSet = imageSet;
    sprite->SelectFrame(imageSet->m_nLowest);
    m_nSpriteUid = sprite->m_nUid;
    return true;
}

bool CGuiSpriteButton::CreateFromName(int id, int centreX, int centreY, int z, int command, CGuiHost* framework,
                                      const char* setName, std::uint32_t flags)
{
    CImageSet* set = setName ? FindImageSet(framework, setName) : nullptr;
    return set && CreateWithImageSet(id, centreX, centreY, z, command, framework, set, flags);
}

CSprite* CGuiSpriteButton::GetSprite() const
{
    // An id of 0 means that no sprite was made. While the display is starting or switching the
    // answer is null as well, so null does not prove that the sprite is gone.
    if (!m_pFramework || !m_pFramework->IsReadyToDraw() || !m_nSpriteUid)
        return nullptr;
    CSpriteMgr* sprites = m_pFramework->GetSpriteMgr();
    return sprites ? sprites->FindByUniqueId(m_nSpriteUid) : nullptr;
}

void CGuiSpriteButton::Destroy()
{
    // Has to come before Reset, which clears the framework pointer and the id that GetSprite
    // needs. The sprite is only flagged here, not deleted directly.
    if (CSprite* sprite = GetSprite())
        sprite->SetFlag(kSpriteDelete);
    // A destroyed control stays owned, so that its list still deletes it.
    const std::uint32_t owned = m_nFlags & GUI_OWNED;
    Reset();
    m_nFlags |= owned;
}

// Forgets the sprite without flagging it for deletion; Destroy does that first.
void CGuiSpriteButton::Reset()
{
    CGuiButton::Reset();
    m_pFramework = nullptr;
    m_pImageSet = nullptr;
    m_nSpriteUid = 0;
}

bool CGuiSpriteButton::Draw()
{
    if (CSprite* sprite = GetSprite()) {
        // The set is assigned again on each draw, so a changed m_pImageSet reaches the sprite at
        // the next redraw.
        sprite->m_pImageSet = m_pImageSet;
        sprite->SelectFrame(CurrentFrame());
    }
    return true;
}

// ---- image check boxes

bool CGuiImageCheckBox::CreateWithImageSet(int id, int centreX, int centreY, int uncheckCommand, int checkCommand,
                                           CGuiHost* framework, CImageSet* imageSet, int soundId, std::uint32_t flags)
{
    if (!framework || !imageSet)
        return false;
    const RECT r = FaceRect(imageSet, centreX, centreY);
    CGuiCheckBox::Create(id, r.left, r.top, r.right, r.bottom, uncheckCommand, checkCommand, soundId, flags);
    // Set after Create for the same reason as in the image button: the virtual Reset nulls both
    // pointers.
    m_pFramework = framework;
    m_pImageSet = imageSet;
    return true;
}

bool CGuiImageCheckBox::CreateFromName(int id, int centreX, int centreY, int uncheckCommand, int checkCommand,
                                       CGuiHost* framework, const char* setName, int soundId, std::uint32_t flags)
{
    CImageSet* set = setName ? FindImageSet(framework, setName) : nullptr;
    return set && CreateWithImageSet(id, centreX, centreY, uncheckCommand, checkCommand, framework, set, soundId, flags);
}

void CGuiImageCheckBox::Reset()
{
    CGuiCheckBox::Reset();
    m_pFramework = nullptr;
    m_pImageSet = nullptr;
}

bool CGuiImageCheckBox::Draw()
{
    // True admits the hover face; the dialog check box passes false.
    QueueFace(m_pFramework, m_pImageSet, m_nCentreX, m_nCentreY, CurrentFrame(true));
    return true;
}

bool CDialogCheckBox::Draw()
{
    PaintFace(m_pImageSet, m_nCentreX, m_nCentreY, CurrentFrame(false));
    return true;
}

// ---- image sliders

bool CGuiImageSlider::CreateWithImageSet(int id, int pressCommand, int moveCommand, int releaseCommand, CGuiHost* framework,
                                         CImageSet* thumbSet, int x0, int y0, int x1, int y1, int minValue, int maxValue,
                                         int value, int barX, int barY, bool showBar, HWND clipWindow, int soundId,
                                         std::uint32_t flags)
{
    if (!framework || !thumbSet)
        return false;
    const SIZE thumb = FirstFrameSize(thumbSet);
    // The rectangle spans the track from its smaller to its larger end, whichever way the
    // track runs, so that a reversed track can be clicked too.
    const int left = std::min(x0, x1) - thumb.cx / 2, right = std::max(x0, x1) + thumb.cx / 2;
    // With a thumb 11 wide and 8 high, a track from 200, 50 back to 100, 50 gives left 95, right
    // 205, top 46 and bottom 54. Half a thumb is added at both ends, so the thumb can still be
    // grabbed at the ends of the track.
    const int top = std::min(y0, y1) - thumb.cy / 2, bottom = std::max(y0, y1) + thumb.cy / 2;
    // The framework and the thumb set are stored only if this succeeds.
    if (!CGuiSlider::Create(id, left, top, right, bottom, pressCommand, moveCommand, releaseCommand, x0, y0, x1, y1,
                            minValue, maxValue, value, thumb.cx, thumb.cy, clipWindow, soundId, flags))
        return false;
    m_pFramework = framework;
    m_pThumbSet = thumbSet;
    m_nBarX = barX;
    m_nBarY = barY;
    m_bShowBar = showBar;
    return true;
}

bool CGuiImageSlider::CreateFromName(int id, int pressCommand, int moveCommand, int releaseCommand, CGuiHost* framework,
                                     const char* thumbSetName, int x0, int y0, int x1, int y1, int minValue, int maxValue,
                                     int value, int barX, int barY, bool showBar, HWND clipWindow, int soundId,
                                     std::uint32_t flags)
{
    CImageSet* set = thumbSetName ? FindImageSet(framework, thumbSetName) : nullptr;
    return set && CreateWithImageSet(id, pressCommand, moveCommand, releaseCommand, framework, set, x0, y0, x1, y1, minValue,
                                     maxValue, value, barX, barY, showBar, clipWindow, soundId, flags);
}

CSprite* CGuiImageSlider::GetThumbSprite() const
{
    if (!m_pFramework || !m_pFramework->IsReadyToDraw() || !m_nThumbSpriteUid)
        return nullptr;
    CSpriteMgr* sprites = m_pFramework->GetSpriteMgr();
    return sprites ? sprites->FindByUniqueId(m_nThumbSpriteUid) : nullptr;
}

void CGuiImageSlider::Destroy()
{
    // The lookup needs the framework pointer and the sprite id, which Reset clears below.
    if (CSprite* sprite = GetThumbSprite())
        sprite->SetFlag(kSpriteDelete);
    // A destroyed control stays owned, so that its list still deletes it.
    const std::uint32_t owned = m_nFlags & GUI_OWNED;
    Reset();
    m_nFlags |= owned;
}

void CGuiImageSlider::Reset()
{
    CGuiSlider::Reset();
    m_pFramework = nullptr;
    m_pThumbSet = nullptr;
    m_nThumbSpriteUid = 0;
    m_nBarX = m_nBarY = 0;
    m_bShowBar = false;
}

bool CGuiImageSlider::Draw()
{
    // With a bar, frame 2 of the thumb set is the bar and frame 1 the thumb, both queued anew on
    // each draw. Without one, the thumb is a lasting sprite that is only moved.
    if (m_bShowBar) {
        QueueFace(m_pFramework, m_pThumbSet, m_nBarX, m_nBarY, 2);
        QueueFace(m_pFramework, m_pThumbSet, m_nThumbX, m_nThumbY, 1);
        return true;
    }
    CSprite* thumb = GetThumbSprite();
    // The sprite is made at the first draw that needs it. The test of the id matters:
    // GetThumbSprite also returns null while the display is switching, and without the test a
    // second sprite would be made beside the first.
    if (!thumb && !m_nThumbSpriteUid && m_pFramework && m_pFramework->GetSpriteMgr()) {
        thumb = m_pFramework->GetSpriteMgr()->CreateSprite(0, m_nThumbX, m_nThumbY, 0, "DoNothing", 0);
        if (thumb) {
            thumb->m_pImageSet = m_pThumbSet;
            thumb->SelectFrame(1);
            m_nThumbSpriteUid = thumb->m_nUid;
        }
    }
    if (thumb) {
        // Runs for a new sprite and an existing one alike, so the sprite follows the thumb
        // whenever the slider is redrawn.
        thumb->m_nX = m_nThumbX;
        thumb->m_nY = m_nThumbY;
    }
    return true;
}

bool CDialogSlider::Draw()
{
    // The bar goes first, so that the thumb is painted over it.
    if (m_bShowBar)
        PaintFace(m_pThumbSet, m_nBarX, m_nBarY, 2);
    PaintFace(m_pThumbSet, m_nThumbX, m_nThumbY, 1);
    return true;
}
