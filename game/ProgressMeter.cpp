/*
 * Tracks a point total against a maximum and shows it as a bar that lags behind the total. Add and
 * the resetting methods change only the counters and raise the dirty flag; Update does the
 * drawing, moving the drawn segment count one step per frame toward the target that Draw works
 * out. When the bar has caught up with a full total, Update posts the full-meter command and
 * starts a countdown, whose end empties the meter for the next round.
 */
#include "game/ProgressMeter.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameServices.h"
#include "platform/bytes.h"
#include "platform/messages.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"

CProgressMeter g_ProgressMeter;

namespace {
constexpr int kFrameBackground = 0;
constexpr int kFrameSegment = 1;
constexpr int kFrameLight = 2;
constexpr int kSegmentOffsetX = -16;
constexpr int kLightOffsetX = 18;
}  // namespace

void CProgressMeter::Clear() { *this = CProgressMeter(); }

bool CProgressMeter::Init(int x, int y, int maximum, int kind)
{
    Clear();
    m_nX = x;
    m_nY = y;
    m_nKind = kind;
    m_nMaximum = maximum;
    // A negative maximum starts with current equal to it, so Add sees a full meter and returns at
    // once.
    m_nCurrent = maximum < 0 ? maximum : 0;
    m_bDirty = true;
    if (kind == kKindSingle)
        if (CImageSetMgr* sets = GameImageSets())
            m_pImageSet = sets->Find("GAME_METERS_SINGLE");
    return m_pImageSet != nullptr;
}

void CProgressMeter::Add(int points)
{
    if (m_nCurrent >= m_nMaximum)
        return;
    // The sum is made in 64 bits so that large points cannot overflow before the cap: 95 + 10 with
    // a maximum of 100 gives 100, and the surplus 5 is lost.
    m_nCurrent = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(m_nCurrent) + points, m_nMaximum));
    m_bDirty = true;
}

void CProgressMeter::SetMaximum(int maximum)
{
    m_nMaximum = maximum;
    m_nCurrent = m_nTargetSegments = m_nDrawnSegments = m_nEmptyCountdown = 0;
    m_bDirty = true;
}

void CProgressMeter::Empty()
{
    m_nCurrent = m_nTargetSegments = m_nDrawnSegments = m_nEmptyCountdown = 0;
    m_bDirty = true;
}

int CProgressMeter::Percent() const
{
    if (m_nMaximum == 0 || m_nCurrent == 0)
        return 0;
    int percent = static_cast<int>(static_cast<double>(m_nCurrent) / m_nMaximum * 100.0 + 0.5);
    // Rounding alone would call 199 of 200 full (99.5 + 0.5 = 100), so anything short of the
    // maximum is held at 99.
    if (percent >= 100)
        percent = m_nCurrent < m_nMaximum ? 99 : 100;
    return percent;
}

void CProgressMeter::Draw(bool incremental)
{
    if (!m_pImageSet)
        return;
    // Cleared only past the image set test: without images the flag stays up, and Update, which
    // wants it down, posts nothing.
    m_bDirty = false;
    CEffectsList* effects = GameEffects();
    const auto queue = [&](int x, int frame) {
        if (effects)
            effects->AddImageFromSet(x, m_nY, m_pImageSet, frame, 0);
    };
    if (m_nMaximum == 0 || m_nCurrent == 0) {
        queue(m_nX, kFrameBackground);
        m_nTargetSegments = m_nDrawnSegments = 0;
        return;
    }
    const int percent = Percent();
    if (percent <= 0)
        return;
    // Truncation keeps the last segment for a full meter: 50 % gives 16, 99 % gives 32, 100 %
    // gives 33.
    m_nTargetSegments = static_cast<int>(percent * 0.33);
    // Queued segments only add to the picture, so a bar that must shrink is rebuilt from the
    // background.
    if (!incremental || m_nDrawnSegments > m_nTargetSegments) {
        queue(m_nX, kFrameBackground);
        for (int i = 1; i <= m_nTargetSegments; ++i)
            queue(m_nX + kSegmentOffsetX + i, kFrameSegment);
        m_nDrawnSegments = m_nTargetSegments;
    } else if (m_nDrawnSegments < m_nTargetSegments) {
        ++m_nDrawnSegments;
        queue(m_nX + kSegmentOffsetX + m_nDrawnSegments, kFrameSegment);
    }
    if (percent == 100 && m_nDrawnSegments == m_nTargetSegments)
        queue(m_nX + kLightOffsetX, kFrameLight);
}

void CProgressMeter::Update()
{
    if (m_bDirty || m_nDrawnSegments != m_nTargetSegments)
        Draw(true);
    if (m_nEmptyCountdown > 0) {
        if (--m_nEmptyCountdown == 0)
            Empty();
        // Leaving here keeps the command from being posted again while the total is still full.
        return;
    }
    // The total can be full long before the bar is, so this also waits for the last segment to be
    // drawn. A maximum of 0 is ruled out because 0 of 0 would pass as full.
    if (m_nMaximum != 0 && !m_bDirty && g_pPlayScreen && g_nPlayPhase == PHASE_PLAYING && m_nDrawnSegments == m_nTargetSegments &&
        m_nCurrent == m_nMaximum && m_nKind == kKindSingle) {
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_METERFULL, 0);
        m_nEmptyCountdown = kEmptyFrames;
    }
}

std::uint8_t* CProgressMeter::Save(std::uint8_t* pos, const std::uint8_t* end) const
{
    pos = bytes::PutI32(pos, end, m_nMaximum);
    return bytes::PutI32(pos, end, m_nCurrent);
}

const std::uint8_t* CProgressMeter::Load(const std::uint8_t* pos, const std::uint8_t* end)
{
    std::int32_t maximum = 0, current = 0;
    pos = bytes::GetI32(pos, end, maximum);
    pos = bytes::GetI32(pos, end, current);
    if (!pos || maximum < 0 || current < 0 || current > maximum)
        return nullptr;
    m_nMaximum = maximum;
    m_nCurrent = current;
    // The bar regrows from nothing to the loaded total. The countdown is not saved, so a meter
    // saved while full posts its command again after loading.
    m_nTargetSegments = m_nDrawnSegments = m_nEmptyCountdown = 0;
    m_bDirty = true;
    return pos;
}
