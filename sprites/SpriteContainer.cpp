/*
 * Groups sprites under one parent that owns, draws and runs them, and builds on that a number
 * shown by a fixed row of glyph sprites. Children are not entered in the manager, so drawing,
 * Logic calls and the clearing of unloaded images reach them through the container. CSpriteNum
 * makes its glyphs once, hidden. Each run of its parent Logic then turns the current value into
 * text, places and shows the glyphs needed, and calls their Logics, so a changed value or format
 * appears at the next run.
 */
#include "sprites/SpriteContainer.h"

#include <cstdio>

#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/trace.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/NumberFormat.h"
#include "sprites/SpriteMgr.h"

// ---- CSpriteContainer ----

CSpriteContainer::~CSpriteContainer() = default;

// Children go first, while the container's own state is still complete.
void CSpriteContainer::Release()
{
    DeleteChildren();
    CSprite::Release();
}

// Initialising again starts with no children. CSprite::Init is passed over, so the container's own
// animation player is not bound here; the sound is cleared in its place.
bool CSpriteContainer::Init(std::int32_t x, std::int32_t y, std::int32_t z, const CLogic& prototype)
{
    DeleteChildren();
    m_pSound = nullptr;
    return CSpriteBase::Init(x, y, z, prototype);
}

// The container's own frame image is not drawn. Children appear in the order they were created,
// later ones on top, and their z values play no part.
void CSpriteContainer::Draw(CDirSurf* target)
{
    for (const auto& child : m_Children)
        child->Draw(target);
}

CSprite* CSpriteContainer::CreateChild(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const CLogic& prototype, std::uint32_t flags)
{
    auto child = std::make_unique<CSprite>(Manager(), id, static_cast<std::int32_t>(flags));
    if (!child->Init(x, y, z, prototype))
        return nullptr;
    // The plain pointer is taken first, because the move empties `child`. The child is in the list
    // before its Logic runs, so the callback finds it among the container's children.
    CSprite* made = child.get();
    m_Children.push_back(std::move(child));
    if (flags & kSpriteRunAtCreation) {
        CSpriteMgr::WalkGuard call(Manager());
        made->m_pLogic->Call(made);
    }
    return made;
}

CSprite* CSpriteContainer::CreateChildByName(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const std::string& logicName, std::uint32_t flags)
{
    const CLogicRegistry* logics = Manager() ? Manager()->Logics() : nullptr;
    const CLogic* prototype = logics ? logics->Find(logicName) : nullptr;
    return prototype ? CreateChild(id, x, y, z, *prototype, flags) : nullptr;
}

// Handles the children's images only; the container's own image pointer is not touched here.
void CSpriteContainer::ForgetFrame(const CSpriteFrame* frame)
{
    for (const auto& child : m_Children)
        if (child->m_pFrameImage == frame)
            child->m_pFrameImage = nullptr;
}

// The set must still be alive, as it is asked which images it holds.
void CSpriteContainer::ForgetImageSet(const CImageSet& set)
{
    for (const auto& child : m_Children) {
        if (child->m_pImageSet == &set)
            child->m_pImageSet = nullptr;
        // Tested apart from the set pointer, because a sprite can still show an image of this set
        // after a failed SetImageSetFrame has cleared its m_pImageSet.
        if (child->m_pFrameImage && set.Holds(child->m_pFrameImage))
            child->m_pFrameImage = nullptr;
    }
}

int CSpriteContainer::RunChildLogics()
{
    // A child's Logic may delete this container: it stays in memory until the loop is done.
    CSpriteMgr::WalkGuard calls(Manager());
    int count = 0;
    for (const auto& child : m_Children) {
        child->m_pLogic->Call(child.get());
        ++count;
    }
    return count;
}

CSpriteContainer* CreateContainer(CSpriteMgr& sprites, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const std::string& logicName, std::uint32_t flags)
{
    const CLogic* prototype = sprites.Logics() ? sprites.Logics()->Find(logicName) : nullptr;
    if (!prototype) {
        Trace("CreateContainer - Logic %s is not registered\n", logicName.c_str());
        return nullptr;
    }
    return CreateContainerFromLogic(sprites, id, x, y, z, prototype, flags);
}

// The container is initialised before it is added, so a failure destroys it here and the manager
// never sees it.
CSpriteContainer* CreateContainerFromLogic(CSpriteMgr& sprites, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t z, const CLogic* prototype,
                                           std::uint32_t flags)
{
    if (!prototype)
        return nullptr;
    auto container = std::make_unique<CSpriteContainer>(&sprites, id, static_cast<std::int32_t>(flags));
    if (!container->Init(x, y, z, *prototype))
        return nullptr;
    CSpriteContainer* made = container.get();
    if (!sprites.AddSprite(std::move(container)))
        return nullptr;
    // When the Logic runs at creation, the caller gets the result of that run and not `made`,
    // since the callback may already have deleted the container.
    return (flags & kSpriteRunAtCreation) ? static_cast<CSpriteContainer*>(sprites.RunAtCreation(made)) : made;
}

// ---- CSpriteNum ----

namespace {

int SpriteNumParentLogic(CSprite* sprite)
{
    auto* number = dynamic_cast<CSpriteNum*>(sprite);
    if (!number)
        return 1;
    CLogic& logic = *number->m_pLogic;
    // The first call changes the event to kRunning and goes on into the next test, so the number
    // is laid out at once. Other events, such as those for saving, lay out nothing.
    if (logic.m_nEvent == kLogicEventNew) {
        logic.m_nEvent = CSpriteNum::kRunning;
        number->m_nFormat |= CSpriteNum::kStarted;
    }
    if (logic.m_nEvent == CSpriteNum::kRunning) {
        number->Layout();
        number->RunChildLogics();
    }
    return 1;
}

}  // namespace

void CSpriteNum::Release()
{
    CSpriteContainer::Release();
    m_nSGlyph = 10;
    m_nCommaGlyph = 11;
    m_nWidth = 0;
    m_nSpacing = 0;
    m_nFormat = 0;
}

// `flags` are the number's format bits, not sprite flags. The result is null when the name is
// empty, the set is missing or a step fails, and the manager then owns nothing new.
CSpriteNum* CSpriteNum::Create(CSpriteMgr& sprites, std::int32_t id, std::int32_t value, const std::string& setName, std::int32_t x, std::int32_t y,
                               std::int32_t z, std::int32_t width, std::int32_t spacing, std::uint32_t flags)
{
    CLogicRegistry* logics = sprites.Logics();
    if (setName.empty() || !logics)
        return nullptr;
    auto number = std::make_unique<CSpriteNum>(&sprites);
    number->m_nValue = value;
    number->m_nWidth = width;
    number->m_nSpacing = spacing;
    number->m_nFormat = flags;
    // Both Logics are registered at first use, and later numbers find them. The digits' one does
    // nothing, since the parent places the glyphs.
    if (!logics->Find(kParentLogic))
        logics->Register(SpriteNumParentLogic, kParentLogic, 0);
    if (!logics->Find(kDigitLogic))
        logics->Register(DoNothing, kDigitLogic, 0);
    const CImageSetMgr* sets = sprites.ImageSets();
    CImageSet* set = sets ? sets->Find(setName) : nullptr;
    if (!set) {
        Trace("CSpriteNum::Create - image set %s not found\n", setName.c_str());
        return nullptr;
    }
    const CLogic* prototype = logics->Find(kParentLogic);
    if (!prototype || !number->Init(x, y, z, *prototype))
        return nullptr;
    number->m_pImageSet = set;
    number->SelectFrame(set->m_nLowest);
    number->m_nId = id;
    // Complete before it is entered: a creation that fails leaves nothing in the manager.
    for (int i = 0; i < kGlyphs; ++i) {
        CSprite* glyph = number->CreateChildByName(kDigitId, x, y, z, kDigitLogic, 0);
        if (!glyph)
            return nullptr;
        glyph->m_nRenderFlags |= kRenderHidden;
    }
    // Places the glyphs now, so that the number is right even if it is drawn before its Logic
    // first runs.
    number->Layout();
    CSpriteNum* made = number.get();
    return sprites.AddSprite(std::move(number)) ? made : nullptr;
}

// CharWidth relies on this before it uses the set: frame 0 gives the width of characters without a
// glyph of their own.
bool CSpriteNum::HasGlyphs() const
{
    return m_pImageSet && m_pImageSet->m_nLowest <= 0 && m_pImageSet->m_nHighest >= 0 && m_pImageSet->GetImage(0);
}

// A space comes from padding and counts as digit 0. A character without a glyph, such as '-',
// gives -1 and still takes the width of a 0.
std::int32_t CSpriteNum::GlyphOf(char c) const
{
    if (c == ' ')
        return 0;
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c == ',')
        return m_nCommaGlyph;
    if (c == 'S')
        return m_nSGlyph;
    return -1;
}

std::int32_t CSpriteNum::CharWidth(char c) const
{
    if (!HasGlyphs())
        return 0;
    const std::int32_t glyph = GlyphOf(c);
    const CSpriteFrame* image = m_pImageSet->GetImage(glyph < 0 ? 0 : glyph);
    return (image ? image->m_nWidth : 0) + m_nSpacing;
}

std::int32_t CSpriteNum::TextWidth(const std::string& text) const
{
    std::int32_t total = 0;
    for (char c : text)
        total += CharWidth(c);
    return total;
}

// Commas win over zero padding when both bits are set. Padding is written as spaces, which Layout
// shows as zeros: 42 in a width of 5 becomes three spaces and 42, shown as 00042.
std::string CSpriteNum::FormatValue() const
{
    char text[32];
    if (m_nFormat & kThousands)
        FormatThousands(text, m_nValue);
    else if ((m_nFormat & kZeroPadded) && m_nWidth > 0)
        // Only 16 glyphs show; a wider field cannot show more.
        std::snprintf(text, sizeof text, "%*i", static_cast<int>(m_nWidth > kGlyphs ? kGlyphs : m_nWidth), m_nValue);
    else
        std::snprintf(text, sizeof text, "%i", m_nValue);
    std::string formatted = text;
    if (m_nFormat & kTrailingS)
        formatted += 'S';
    return formatted;
}

void CSpriteNum::Layout()
{
    // Hiding every glyph first removes those left over when the text gets shorter.
    for (const auto& child : m_Children)
        child->m_nRenderFlags |= kRenderHidden;
    std::string text = FormatValue();
    const std::int32_t total = TextWidth(text);
    std::int32_t x = m_nX;
    // x is the position of the first glyph. With m_nX at 100 and three characters 10 wide,
    // centring gives 100 + 5 - 15 = 90, so glyphs stand at 90, 100 and 110. Right alignment gives
    // 100 - 30 + 10 = 80, so the last stands at 100. Otherwise the first stands at 100.
    if (m_nFormat & kCentred) {
        x = x + (text.empty() ? 0 : CharWidth(text.front()) / 2) - total / 2;
    } else if (m_nFormat & kRightAligned) {
        x -= total;
        if (!text.empty())
            x += CharWidth(text.back());
    }
    bool leadingZeros = true;
    auto child = m_Children.begin();
    // Text longer than the row of glyphs is cut off, and glyphs beyond the text stay hidden.
    for (std::size_t i = 0; i < text.size() && child != m_Children.end(); ++i, ++child) {
        CSprite& glyph = **child;
        glyph.m_nX = x;
        glyph.m_nY = m_nY;
        // Positions are glyph centres, so the step is half of this width plus half of the next; a
        // narrow comma then sits close to its neighbours.
        if (i + 1 < text.size())
            x += CharWidth(text[i]) / 2 + CharWidth(text[i + 1]) / 2;
        glyph.m_rcClip = m_rcClip;
        const char c = text[i] == ' ' ? '0' : text[i];
        if (c != '0')
            leadingZeros = false;
        // The set must be given before SelectFrame, which looks the image up in the glyph's own
        // set.
        glyph.m_pImageSet = m_pImageSet;
        glyph.SelectFrame(GlyphOf(c));
        // The test of m_nValue keeps the single zero of the value 0 visible.
        const bool hidden = (m_nFormat & kHidden) || (leadingZeros && !(m_nFormat & kZeroPadded) && m_nValue != 0);
        if (hidden)
            glyph.m_nRenderFlags |= kRenderHidden;
        else
            glyph.m_nRenderFlags &= ~kRenderHidden;
    }
}

// Layout changes only the hidden bit of the render flags, so the setting lasts through later
// values. Switching it off leaves the stored alpha as it was.
void CSpriteNum::SetAlpha(bool enable, std::uint8_t alpha)
{
    for (const auto& child : m_Children) {
        if (enable) {
            child->m_nRenderFlags |= kRenderTranslucent;
            child->m_nAlpha = alpha;
        } else {
            child->m_nRenderFlags &= ~kRenderTranslucent;
        }
    }
}
