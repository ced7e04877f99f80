/*
 * Queues images and single bytes and draws them in list order, dropping each one when it has been
 * burnt in or its frames are used up. The add calls build an item, let its Init decide whether
 * there is an image to draw, and hand it to the list, which owns it. Image items hold plain
 * pointers to frames owned by their set, so ForgetImageSet must run before a set goes away.
 */
#include "sprites/EffectsList.h"

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "sprites/ImageSetMgr.h"

bool CImageEffect::Init(std::int32_t x, std::int32_t y, CSpriteFrame* frame)
{
    CEffectItem::Init(x, y);
    m_pFrame = frame;
    return m_pFrame != nullptr;
}

// A missing set or image ends as a null frame in Init, whose false result keeps the item out of
// the list.
bool CImageEffect::InitFromSet(std::int32_t x, std::int32_t y, const CImageSet* set, std::int32_t index)
{
    return Init(x, y, set ? set->GetImage(index) : nullptr);
}

bool CImageEffect::InitByName(std::int32_t x, std::int32_t y, const CImageSetMgr* sets, const std::string& setName, std::int32_t index)
{
    return InitFromSet(x, y, sets ? sets->Find(setName) : nullptr, index);
}

void CImageEffect::Draw(CDirSurf* target, CDirSurf* background, bool burnIn)
{
    if (!m_pFrame)
        return;
    m_pFrame->Draw(*this, target, 0);
    if (burnIn)
        m_pFrame->Draw(*this, background, 0);
}

namespace {

// The surface and its mirror are locked separately, so a failed lock on one does not keep the byte
// from the other.
void WriteByte(CDirSurf* surface, std::int32_t x, std::int32_t y, std::uint8_t value)
{
    if (!surface)
        return;
    const RECT pixel{x, y, x + 1, y + 1};
    if (BYTE* p = surface->Lock(&pixel)) {
        *p = value;
        surface->Unlock();
    }
    if (surface->DrawsOnMirror()) {
        if (BYTE* p = surface->LockMirror(&pixel)) {
            *p = value;
            surface->UnlockMirror();
        }
    }
}

}  // namespace

void CPixelEffect::Draw(CDirSurf* target, CDirSurf* background, bool burnIn)
{
    if (burnIn)
        WriteByte(background, m_nX, m_nY, m_nValue);
    WriteByte(target, m_nX, m_nY, m_nValue);
}

CPixelEffect* CEffectsList::AddPixel(std::int32_t x, std::int32_t y, std::uint8_t value)
{
    auto item = std::make_unique<CPixelEffect>();
    item->Init(x, y, value);
    CPixelEffect* queued = item.get();
    m_Items.push_back(std::move(item));
    return queued;
}

// The plain pointer is taken first because the move empties `item`. It stays valid until the list
// drops the item. Adding A and then B at the head draws B before A.
CImageEffect* CEffectsList::Queue(std::unique_ptr<CImageEffect> item, std::uint32_t flags)
{
    CImageEffect* queued = item.get();
    if (flags & kAddAtHead)
        m_Items.push_front(std::move(item));
    else
        m_Items.push_back(std::move(item));
    return queued;
}

CImageEffect* CEffectsList::AddImage(std::int32_t x, std::int32_t y, CSpriteFrame* frame, std::uint32_t flags)
{
    auto item = std::make_unique<CImageEffect>();
    return item->Init(x, y, frame) ? Queue(std::move(item), flags) : nullptr;
}

CImageEffect* CEffectsList::AddImageFromSet(std::int32_t x, std::int32_t y, const CImageSet* set, std::int32_t index, std::uint32_t flags)
{
    auto item = std::make_unique<CImageEffect>();
    return item->InitFromSet(x, y, set, index) ? Queue(std::move(item), flags) : nullptr;
}

// Needs SetImageSets first; without it nothing is queued.
CImageEffect* CEffectsList::AddImageByName(std::int32_t x, std::int32_t y, const std::string& setName, std::int32_t index, std::uint32_t flags)
{
    auto item = std::make_unique<CImageEffect>();
    return item->InitByName(x, y, m_pImageSets, setName, index) ? Queue(std::move(item), flags) : nullptr;
}

// Must be called while the set still exists, since it is asked about each frame. The cast gives
// null for pixels, so they stay queued.
void CEffectsList::ForgetImageSet(const CImageSet& set)
{
    std::erase_if(m_Items, [&set](const std::unique_ptr<CEffectItem>& item) {
        const auto* image = dynamic_cast<const CImageEffect*>(item.get());
        return image && set.Holds(image->m_pFrame);
    });
}

// Without burn-in an item starts at 2, is drawn and kept at 1, then drawn again and erased at 0.
// With burn-in the background holds it after one draw. erase returns the following item, so the
// loop advances only when nothing was removed.
void CEffectsList::DrawAll(CDirSurf* target, CDirSurf* background, std::int32_t backgroundFlags)
{
    const bool burnIn = background != nullptr && (backgroundFlags & kPageKeepsNoItems) == 0;
    for (auto it = m_Items.begin(); it != m_Items.end();) {
        CEffectItem& item = **it;
        item.Draw(target, background, burnIn);
        --item.m_nFramesToLive;
        if (burnIn || item.m_nFramesToLive <= 0)
            it = m_Items.erase(it);
        else
            ++it;
    }
}
