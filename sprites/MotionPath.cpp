/*
 * Computes positions from a time for three kinds of path. A path has to be set up by Init or Setup
 * first; until then Evaluate returns false and leaves the outputs alone, as it does for a keyed
 * path without keys. The float and int forms go through the virtual double form. Arc and cruise
 * results depend just on the time passed in, while the keyed path keeps a cursor and a loop offset
 * between calls. The arc takes milliseconds and computes in seconds; the other two keep the
 * caller's unit.
 */
#include "sprites/MotionPath.h"

#include <climits>
#include <cmath>

// NaN is tested first because it fails both comparisons, and casting it or an out-of-range value
// to int is undefined. 2.9 gives 2 and -2.9 gives -2.
int PathToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// A float no longer holds every whole number above 16,777,216, so long times in milliseconds are
// more exact through the int form.
bool CMotionPath::Evaluate(float time, float& x, float& y)
{
    double dx = 0, dy = 0;
    if (!Evaluate(static_cast<double>(time), dx, dy))
        return false;
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
    return true;
}

bool CMotionPath::Evaluate(int time, int& x, int& y)
{
    double dx = 0, dy = 0;
    if (!Evaluate(static_cast<double>(time), dx, dy))
        return false;
    x = PathToInt(dx);
    y = PathToInt(dy);
    return true;
}

// ---- arc

void CArcPath::Init(int startMs, int x0, int y0, int x1, int y1, int durationMs, int rise, int referenceX,
                    bool clampBefore, bool clampAfter)
{
    m_bClampBefore = clampBefore;
    m_bClampAfter = clampAfter;
    m_dStart = startMs * 0.001;
    m_dDuration = durationMs * 0.001;
    m_dRise = std::fabs(static_cast<double>(rise));
    m_dX0 = x0;
    m_dY0 = y0;
    m_dX1 = x1;
    m_dY1 = y1;
    m_dDx = m_dX1 - m_dX0;

    // `top` is the time to the peak at y0 + rise. The fall from there lasts sqrt(fall / rise)
    // times as long, which splits the duration. With y0 0, y1 -300, rise 100 and 3 s, fall is 400,
    // the ratio 2 and top 1 s. Gravity and starting speed are then 200, and at 3 s y is 600 - 900
    // = -300. This meets y1 as long as y1 is not greater than y0 + rise.
    const double fall = std::fabs(m_dY0 + m_dRise - m_dY1);
    double top;
    // Handled apart so that a rise of 0 between equal heights does not lead to 0 / 0.
    if (y0 == y1)
        top = m_dDuration / 2;
    else if (fall > 0)
        top = m_dDuration / (std::sqrt(fall / m_dRise) + 1);
    else
        top = m_dDuration;
    // A zero duration or a zero top time has no parabola: the object stands at its start
    // until it jumps to the end.
    m_dGravity = top > 0 ? 2 * m_dRise / (top * top) : 0;
    m_dVy = m_dGravity * top;
    m_dVx = m_dDuration > 0 ? m_dDx / m_dDuration : 0;
    m_dSpeed = std::fabs(m_dVx);

    // A vertical arc has no horizontal way to the reference point.
    double referenceTime = 0;
    // Moves the origin back so that the object is at referenceX at the start time. From x 0 to 100
    // in 1 s with reference 50, the way is 50 and the time 0.5 s: the path begins half flown, with
    // 0.5 s remaining.
    if (m_dSpeed > 0) {
        const double distance = referenceX < x1 ? referenceX - m_dX0 : m_dX0 - referenceX;
        referenceTime = distance / m_dSpeed;
    }
    m_dOrigin = m_dStart - referenceTime;
    m_dRemaining = m_dDuration - referenceTime;
    m_bValid = true;
}

bool CArcPath::Evaluate(double timeMs, double& x, double& y)
{
    if (!m_bValid)
        return false;
    const double s = timeMs * 0.001 - m_dOrigin;
    if (s < 0 && m_bClampBefore) {
        x = m_dX0;
        y = m_dY0;
    } else if (s >= m_dDuration && (m_bClampAfter || m_dDuration <= 0)) {
        // Gives the exact end point, free of rounding. A zero duration ends here even without
        // clamping, since its speeds are 0 and the formula would stay at the start.
        x = m_dX1;
        y = m_dY1;
    } else {
        // Without clamping this also serves times outside the flight and extends the curve beyond
        // its ends.
        x = s * m_dVx + m_dX0;
        y = m_dVy * s - m_dGravity * s * s / 2 + m_dY0;
    }
    return true;
}

// ---- keys

bool CKeyframePath::Init(double startTime, double keyTimeOrigin, bool loop, int capacity)
{
    // The old keys go before the capacity is tested, so a failed Init leaves the path empty and
    // invalid.
    m_pKeys.reset();
    m_nCapacity = m_nCount = m_nCurrent = 0;
    m_bValid = false;
    if (capacity <= 0)
        return false;
    m_pKeys = std::make_unique<Key[]>(static_cast<std::size_t>(capacity));
    m_nCapacity = capacity;
    m_dStart = startTime;
    m_dKeyOrigin = keyTimeOrigin;
    m_bLoop = loop;
    m_bEnded = false;
    m_dLoopOffset = 0;
    m_bValid = true;
    return true;
}

bool CKeyframePath::AddKey(double time, double x, double y)
{
    if (!m_bValid || m_nCount >= m_nCapacity)
        return false;
    const double keyTime = time - m_dKeyOrigin;
    int at = 0;
    while (at < m_nCount && m_pKeys[at].time < keyTime)
        ++at;
    // Two keys at one time are refused, because Evaluate divides by the difference between
    // neighbouring key times.
    if (at < m_nCount && m_pKeys[at].time == keyTime)
        return false;
    // Shifts later keys up from the back to keep the order by time: adding 50 to 0 and 100 moves
    // 100 first.
    for (int i = m_nCount; i > at; --i)
        m_pKeys[i] = m_pKeys[i - 1];
    m_pKeys[at] = {keyTime, x, y};
    ++m_nCount;
    return true;
}

bool CKeyframePath::Evaluate(double time, double& x, double& y)
{
    if (!m_bValid || m_nCount == 0)
        return false;
    const double span = m_pKeys[m_nCount - 1].time - m_pKeys[0].time;
    // A loop over no time would never advance: such a path plays once.
    const bool loop = m_bLoop && span > 0;
    double e = time - (m_dStart + m_dLoopOffset);
    // Moves the cursor to the first key not earlier than `e`. Looping over keys 0, 100 and 300
    // from start 0, time 350 passes the last key, the offset grows by 300, `e` becomes 50 and the
    // cursor stops at key 100, halfway from key 0.
    while (e > m_pKeys[m_nCurrent].time) {
        if (m_nCurrent + 1 < m_nCount) {
            ++m_nCurrent;
        } else if (loop) {
            m_dLoopOffset += span;
            m_nCurrent = 0;
            e = time - (m_dStart + m_dLoopOffset);
        } else {
            // Stays set until the next Init. A time exactly on the last key does not count as
            // ended.
            m_bEnded = true;
            x = m_pKeys[m_nCurrent].x;
            y = m_pKeys[m_nCurrent].y;
            return true;
        }
    }
    // Follows a time that runs backwards, but the loop offset is not taken back.
    while (m_nCurrent > 0 && e < m_pKeys[m_nCurrent - 1].time)
        --m_nCurrent;
    const Key& current = m_pKeys[m_nCurrent];
    // Before the first key there is nothing to interpolate from, so its position is held.
    if (e != current.time && m_nCurrent >= 1) {
        const Key& previous = m_pKeys[m_nCurrent - 1];
        const double f = (e - previous.time) / (current.time - previous.time);
        x = previous.x + (current.x - previous.x) * f;
        y = previous.y + (current.y - previous.y) * f;
    } else {
        x = current.x;
        y = current.y;
    }
    return true;
}

// ---- cruise

void CCruisePath::Setup(double t0, double p0, double vs, double a, double vc, double p1, double ve, double d)
{
    m_dT0 = t0;
    m_dP0 = p0;
    m_dVs = vs;
    m_dA = a;
    m_dVc = vc;
    m_dP1 = p1;
    m_dVe = ve;
    m_dD = d;
    // With t0, p0 and vs 0, a 2, vc 10, p1 200, ve 0 and d -5, speeding up takes 5 and covers 25,
    // braking takes 2 and covers 10. The remaining 165 take 16.5 at cruising speed, so the profile
    // ends at 23.5.
    m_dT1 = a != 0 ? t0 + (vc - vs) / a : t0;
    m_dDt1 = m_dT1 - t0;
    m_dPA = a * m_dDt1 * m_dDt1 / 2 + vs * m_dDt1 + p0;
    m_dS1 = m_dPA - p0;
    m_dDt3 = d != 0 ? (ve - vc) / d : 0;
    m_dS3 = d * m_dDt3 * m_dDt3 / 2 + vc * m_dDt3;
    // Has to have the sign of vc, or the cruise time is negative and the phases are out of order.
    m_dS2 = p1 - p0 - m_dS1 - m_dS3;
    m_dDt2 = vc != 0 ? m_dS2 / vc : 0;
    m_dT2 = t0 + m_dDt1 + m_dDt2;
    m_dPB = m_dPA + m_dS2;
    m_dT3 = t0 + m_dDt1 + m_dDt2 + m_dDt3;
    m_bValid = true;
}

double CCruisePath::Value(double t) const
{
    if (!m_bValid)
        return 0;
    // Times outside the profile are not clamped: motion goes on at vs before the start and at ve
    // after the end.
    if (t < m_dT0)
        return m_dP0 + m_dVs * (t - m_dT0);
    if (t < m_dT1)
        return (t - m_dT0) * (t - m_dT0) * m_dA / 2 + (t - m_dT0) * m_dVs + m_dP0;
    if (t < m_dT2)
        return m_dVc * (t - m_dT1) + m_dPA;
    if (t < m_dT3) {
        const double s = t - m_dT2;
        return s * s * m_dD / 2 + s * m_dVc + m_dPB;
    }
    return (t - m_dT3) * m_dVe + m_dP1;
}

bool CCruisePath::Reset()
{
    const bool was = m_bValid;
    // The numbers stay, so State and EndTime still give the last profile.
    m_bValid = false;
    return was;
}

bool CCruisePath::Evaluate(double time, double& x, double& y)
{
    if (!m_bValid)
        return false;
    x = Value(time);
    y = 0;
    return true;
}

