/*
 * Parses the bytes of an ANI entry into frame records and runs them on a sprite, one Step at a
 * time. The manager shares parsed animations by name; a player is bound to its sprite, started
 * with an animation and then stepped. When the running time is used up, Step applies the record at
 * the index and picks the index for the next round in the same call, so the index can already be
 * past the record on show. Two event values are kept for that reason: m_nPrevEvent for the record
 * on show, m_nEvent for the one the index points at.
 */
#include "sprites/Ani.h"

#include <array>
#include <cstring>
#include <limits>

#include "libs/DDrawMgr/ImageSet.h"
#include "platform/bytes.h"
#include "platform/timer.h"
#include "platform/trace.h"
#include "rez/RezArchive.h"
#include "sprites/AssetNames.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteSounds.h"
#include "sprites/SpriteStream.h"

namespace {

// Sign-extends a 16-bit field: a stored 0xFFFF gives -1, not 65535.
std::int32_t Signed16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(bytes::ReadU16(p));
}

// The generator that picks one of a record's sounds, seeded from the timer at first use. It is
// not the game's seeded generator, so sounds do not disturb a replay.
int NextSoundRandom()
{
    static bool seeded = false;
    static std::uint32_t state = 0;
    if (!seeded) {
        state = timeGetTime();
        seeded = true;
    }
    // The unsigned state wraps at 32 bits by definition. The result is bits 16 to 30, so 0 to
    // 32767 and never negative, which the caller's modulo relies on; the low bits are left out
    // because they repeat after short periods.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
}

// Appends one slot for each name in a zero-terminated list. A byte below 34, which takes in space,
// '!' and the control codes, ends a name, and a run of them makes no empty slots. Without `sounds`
// each name still gets a slot, a null one. The loop has no bound but the zero, so the caller must
// have checked that there is one.
void SplitSoundNames(const char* list, const CSpriteSounds* sounds, std::vector<CSoundItem*>& slots)
{
    std::string name;
    for (const char* c = list;; ++c) {
        // Unsigned, so that bytes from 128 up belong to a name instead of comparing as negative,
        // below 34.
        const auto ch = static_cast<unsigned char>(*c);
        if (ch < 34) {
            if (!name.empty())
                slots.push_back(sounds ? sounds->FindSound(name) : nullptr);
            name.clear();
            if (ch == 0)
                return;
        } else {
            name.push_back(static_cast<char>(ch));
        }
    }
}

}  // namespace

// The flags are read at byte 8, the record count at 12 and the name length at 16; the name starts
// at 32 and the records follow it without padding. A name of 5 characters puts the first record at
// byte 37, so fields are read bytewise and not through a struct. pos never passes size, which
// keeps each `size - pos` from wrapping.
std::shared_ptr<CAnimation> CAnimation::Parse(const std::uint8_t* data, std::size_t size, const CSpriteSounds* sounds)
{
    if (!data || size < kHeaderSize) {
        Trace("CAnimation::Parse - entry of %zu bytes has no header\n", size);
        return nullptr;
    }
    auto animation = std::make_shared<CAnimation>();
    animation->m_nFlags = bytes::ReadU32(data + 8);
    const auto count = static_cast<std::int32_t>(bytes::ReadU32(data + 12));
    const std::uint32_t nameLength = bytes::ReadU32(data + 16);
    if (nameLength > size - kHeaderSize) {
        Trace("CAnimation::Parse - name of %u bytes passes the entry's end\n", nameLength);
        return nullptr;
    }
    animation->m_sImageSetName.assign(reinterpret_cast<const char*>(data + kHeaderSize), nameLength);
    std::size_t pos = kHeaderSize + nameLength;
    // An early test of the least space needed: 50 bytes left hold 2 records at most. Sound lists
    // take more room, so the loop tests again before each record. A negative count passes and
    // gives an animation without records.
    if (count > 0 && static_cast<std::size_t>(count) > (size - pos) / kRecordSize) {
        Trace("CAnimation::Parse - %d records do not fit in %zu bytes\n", count, size - pos);
        return nullptr;
    }
    std::int64_t total = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (size - pos < kRecordSize) {
            Trace("CAnimation::Parse - record %d passes the entry's end\n", i);
            return nullptr;
        }
        const std::uint8_t* r = data + pos;
        CAnimFrame frame;
        frame.nFlags = bytes::ReadU16(r);
        frame.nImageAction = Signed16(r + 2);
        frame.nNextRule = Signed16(r + 4);
        frame.nMoveKind = Signed16(r + 6);
        frame.nN = Signed16(r + 8);
        // A negative duration would count as weeks of milliseconds: it lasts no time at all.
        frame.nDuration = std::max(0, Signed16(r + 10));
        frame.nEvent = Signed16(r + 12);
        frame.nX = Signed16(r + 14);
        frame.nY = Signed16(r + 16);
        frame.nReserved = bytes::ReadU16(r + 18);
        pos += kRecordSize;
        if (frame.nFlags & kAniFrameSounds) {
            // Finding the zero inside the entry first keeps SplitSoundNames from reading past its
            // end; the next record starts one byte after it.
            const void* terminator = std::memchr(data + pos, 0, size - pos);
            if (!terminator) {
                Trace("CAnimation::Parse - sound list of record %d has no end\n", i);
                return nullptr;
            }
            SplitSoundNames(reinterpret_cast<const char*>(data + pos), sounds, frame.sounds);
            pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(terminator) - data) + 1;
        }
        // Step durations count 22 ms a step and empty ones 22 ms in all: records of 0 ms, 100 ms
        // and 3 steps add up to 22 + 100 + 66 = 188. The sum is 64-bit because about 2,979 records
        // of 32767 steps would pass the 32-bit range.
        if (frame.nDuration <= 0)
            total += kShortestFrameMs;
        else if (frame.nFlags & kAniFrameSteps)
            total += static_cast<std::int64_t>(frame.nDuration) * kShortestFrameMs;
        else
            total += frame.nDuration;
        animation->m_Frames.push_back(std::move(frame));
    }
    animation->m_nTotalDuration = static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
    return animation;
}

// ---- player ----

void CAniPlayer::Bind(CSprite* sprite, bool eventOnce)
{
    m_pSprite = sprite;
    m_pAnimation = nullptr;
    m_bStopped = 1;
    m_bMilliseconds = 1;
    m_fSpeed = 1.0f;
    m_bEventOnce = eventOnce ? 1 : 0;
}

// Starts at record 0, also when the same animation is already running. With no time left, the next
// Step applies that record at once, whatever its elapsed time. A null animation leaves the other
// fields as they were, and Step then answers -1.
void CAniPlayer::Start(std::shared_ptr<const CAnimation> animation)
{
    m_pAnimation = std::move(animation);
    if (!m_pAnimation)
        return;
    m_nIndex = 0;
    m_nTimeLeft = 0;
    m_bStopped = 0;
    m_nEvent = m_nPrevEvent = m_pAnimation->m_Frames.empty() ? 0 : m_pAnimation->m_Frames[0].nEvent;
    m_fSpeed = m_pAnimation->m_fSpeed;
}

const CAnimFrame* CAniPlayer::Current() const
{
    if (!m_pAnimation || m_nIndex < 0 || static_cast<std::size_t>(m_nIndex) >= m_pAnimation->m_Frames.size())
        return nullptr;
    return &m_pAnimation->m_Frames[static_cast<std::size_t>(m_nIndex)];
}

// With m_bEventOnce the value is cleared as it is read, so an event is seen in one Step and the
// following ones get 0 until a new value is set. The field comes by reference because Step reports
// from either event value.
std::int32_t CAniPlayer::Report(std::int32_t& field)
{
    const std::int32_t value = field;
    if (m_bEventOnce)
        field = 0;
    return value;
}

std::int32_t CAniPlayer::Step(std::uint32_t elapsed)
{
    if (!m_pAnimation)
        return -1;
    // While time is left the record on show stays and its event is reported. With 100 ms left, an
    // elapsed 30 leaves 70 and returns; an elapsed 100 or more falls through to the next record.
    if (m_nTimeLeft != 0) {
        if (m_bMilliseconds) {
            if (elapsed < m_nTimeLeft) {
                m_nTimeLeft -= elapsed;
                return Report(m_nPrevEvent);
            }
            m_nTimeLeft = 0;  // the rest of elapsed is dropped
        } else {
            // Steps count calls and ignore elapsed. With a time of 3, one call applies the record,
            // three count down and the fifth applies again.
            --m_nTimeLeft;
            return Report(m_nPrevEvent);
        }
    }
    // The record at the index is about to be shown, so its event becomes the current one before
    // ApplyNextRule can move m_nEvent on.
    m_nPrevEvent = m_nEvent;
    const CAnimFrame* frame = Current();
    if (m_bStopped || !frame)  // an animation without records does nothing
        return Report(m_nEvent);
    Apply(*frame);
    m_nTimeLeft = static_cast<std::uint32_t>(frame->nDuration);
    m_bMilliseconds = (frame->nFlags & kAniFrameSteps) ? 0 : 1;
    // The speed multiplies the time, so 0.5 turns 100 into 50 and runs faster. Step counts are
    // scaled too, and fractions are cut: 1 step at 0.5 becomes 0.
    if (m_fSpeed != 1.0f)
        m_nTimeLeft = static_cast<std::uint32_t>(static_cast<double>(m_nTimeLeft) * m_fSpeed);
    ApplyNextRule(*frame);
    // With a time of 0 nothing holds the record on show, so the event of the record now at the
    // index is reported.
    return m_nTimeLeft != 0 ? Report(m_nPrevEvent) : Report(m_nEvent);
}

// Works in a fixed order: image, then position, then sound, so the sound gets the x after the
// move. Without an image set the image action is skipped, but the move and the sound still happen.
void CAniPlayer::Apply(const CAnimFrame& frame)
{
    CSprite& sprite = *m_pSprite;
    if (const CImageSet* set = sprite.m_pImageSet) {
        const std::int32_t current = sprite.m_nFrame;
        const auto has = [set](std::int32_t index) { return set->GetImage(index) != nullptr; };
        switch (frame.nImageAction) {
        // Counting up wraps to the lowest image when the next index has none, so a gap in the set
        // ends the run just as the highest image does.
        case 1: sprite.SelectFrame(has(current + 1) ? current + 1 : set->m_nLowest); break;
        case 2: sprite.SelectFrame(current == set->m_nLowest ? set->m_nHighest : current - 1); break;
        case 3: sprite.SelectFrame(frame.nN); break;
        case 4: sprite.SelectFrame(set->m_nLowest); break;
        case 5: sprite.SelectFrame(set->m_nHighest); break;
        // Jumps by nN stop at the end instead of wrapping: in a set of 1 to 10, image 8 plus 5
        // gives 10.
        case 6: sprite.SelectFrame(has(current + frame.nN) ? current + frame.nN : set->m_nHighest); break;
        case 7: sprite.SelectFrame(has(current - frame.nN) ? current - frame.nN : set->m_nLowest); break;
        default: break;
        }
    }

    // Cleared for each record, so an offset from move kind 1 lasts until the next record is
    // applied, while kinds 2 and 3 change the position itself.
    sprite.m_nOffsetX = 0;
    sprite.m_nOffsetY = 0;
    switch (frame.nMoveKind) {
    case 1:
        sprite.m_nOffsetX = frame.nX;
        sprite.m_nOffsetY = frame.nY;
        break;
    case 2:
        // Relative x is negated on a mirrored sprite, so the same record moves it the way it
        // faces.
        sprite.m_nX += (sprite.m_nRenderFlags & kRenderMirrorX) ? -frame.nX : frame.nX;
        sprite.m_nY += frame.nY;
        break;
    case 3:
        sprite.m_nX = frame.nX;
        sprite.m_nY = frame.nY;
        break;
    default:
        break;
    }

    if (frame.sounds.empty())
        return;
    // Either the sprite's flag or the record's own is enough to demand that the sprite was drawn.
    const bool drawRequired = (static_cast<std::uint32_t>(sprite.m_nFlags) & kSpriteSoundsWhenDrawn) || (frame.nFlags & kAniFrameWhenDrawn);
    if (drawRequired && sprite.m_Drawn.nState != 0)
        return;
    // The list is not empty here, so the modulo is valid. Null slots take part in the draw: with
    // one unknown name among three, about one pick in three stays silent.
    CSoundItem* item = frame.sounds[static_cast<std::size_t>(NextSoundRandom()) % frame.sounds.size()];
    CSpriteSounds* sounds = sprite.Manager() ? sprite.Manager()->Sounds() : nullptr;
    if (item && sounds)
        sounds->PlayFrameSound(item, (frame.nFlags & kAniFramePanned) != 0, sprite.m_nX);
}

// `index` must lie inside m_Frames. The old m_nEvent belongs to the record just applied and moves
// to m_nPrevEvent, which Step reports while that record's time runs.
void CAniPlayer::ChangeTo(std::int32_t index)
{
    m_nIndex = index;
    m_nPrevEvent = m_nEvent;
    m_nEvent = m_pAnimation->m_Frames[static_cast<std::size_t>(index)].nEvent;
}

// Runs after Apply, so the rules compare with the image just selected. In a set of 1 to 5, a
// record with image action 1 and rule 3 that starts from image 1 repeats through 2, 3, 4 and 5,
// and then gives way to the next record. The last record is followed by record 0.
void CAniPlayer::ApplyNextRule(const CAnimFrame& frame)
{
    const auto count = static_cast<std::int32_t>(m_pAnimation->m_Frames.size());
    const std::int32_t next = m_nIndex + 1 < count ? m_nIndex + 1 : 0;
    const CSprite& sprite = *m_pSprite;
    const CImageSet* set = sprite.m_pImageSet;
    // Rules 2 to 5 compare with the set's bounds; without a set they keep the record.
    const auto frameIs = [&](std::int32_t index) { return set && sprite.m_nFrame == index; };
    switch (frame.nNextRule) {
    case 0: ChangeTo(next); break;
    case 1: if (sprite.m_nFrame == frame.nN) ChangeTo(next); break;
    case 2: if (frameIs(set ? set->m_nLowest : 0)) ChangeTo(next); break;
    case 3: if (frameIs(set ? set->m_nHighest : 0)) ChangeTo(next); break;
    case 4: if (frameIs(set ? set->m_nLowest + 1 : 0)) ChangeTo(next); break;
    case 5: if (frameIs(set ? set->m_nHighest - 1 : 0)) ChangeTo(next); break;
    // Goes to the second record, or the first if there is just one, and clears the time, so the
    // next Step applies it without waiting out this record's duration.
    case 7:
        ChangeTo(count > 1 ? 1 : 0);
        m_bStopped = 0;
        m_nTimeLeft = 0;
        break;
    // Unlike rule 7 this keeps the time left, so record 0 is applied after this record's duration.
    // Both events take its value, so it is reported from this Step on.
    case 8:
        m_nIndex = 0;
        m_bStopped = 0;
        m_nEvent = m_nPrevEvent = m_pAnimation->m_Frames[0].nEvent;
        m_fSpeed = 1.0f;
        break;
    // The time already set still runs down; after that Step finds the flag and applies nothing
    // more.
    case 9: m_bStopped = 1; break;
    default: break;  // 6 and unknown rules keep the record
    }
}

// kRecordSize is the player's 160 here, not the 20 of CAnimation. The order of the fields must
// match LoadRecord. The speed goes out as its bit pattern, so it comes back exactly, and bytes
// left over stay zero.
bool CAniPlayer::Save(CSpriteStream& stream, const std::string& name) const
{
    std::array<std::uint8_t, kRecordSize> record{};
    const std::uint8_t* end = record.data() + record.size();
    std::uint32_t speedBits = 0;
    std::memcpy(&speedBits, &m_fSpeed, sizeof speedBits);
    std::uint8_t* p = record.data();
    p = bytes::PutI32(p, end, m_nIndex);
    p = bytes::PutU32(p, end, m_nTimeLeft);
    p = bytes::PutI32(p, end, m_bMilliseconds);
    p = bytes::PutI32(p, end, m_bStopped);
    p = bytes::PutI32(p, end, m_bEventOnce);
    p = bytes::PutI32(p, end, m_nEvent);
    p = bytes::PutI32(p, end, m_nPrevEvent);
    p = bytes::PutU32(p, end, speedBits);
    p = PutNameField(p, end, m_pAnimation ? name : std::string());
    return p && stream.Write(record.data(), record.size());
}

// Reads into locals first, so a short or malformed record leaves the player's fields unchanged.
// The index and event are set aside because they can be checked only once Restore has the
// animation.
bool CAniPlayer::LoadRecord(CSpriteStream& stream, std::string& name)
{
    std::array<std::uint8_t, kRecordSize> record{};
    if (!stream.Read(record.data(), record.size()))
        return false;
    const std::uint8_t* end = record.data() + record.size();
    const std::uint8_t* p = record.data();
    std::int32_t index = 0, milliseconds = 0, stopped = 0, eventOnce = 0, event = 0, prevEvent = 0;
    std::uint32_t timeLeft = 0, speedBits = 0;
    p = bytes::GetI32(p, end, index);
    p = bytes::GetU32(p, end, timeLeft);
    p = bytes::GetI32(p, end, milliseconds);
    p = bytes::GetI32(p, end, stopped);
    p = bytes::GetI32(p, end, eventOnce);
    p = bytes::GetI32(p, end, event);
    p = bytes::GetI32(p, end, prevEvent);
    p = bytes::GetU32(p, end, speedBits);
    p = GetNameField(p, end, name);
    if (!p)
        return false;
    m_bMilliseconds = milliseconds;
    m_bStopped = stopped;
    m_bEventOnce = eventOnce;
    m_nPrevEvent = prevEvent;
    std::memcpy(&m_fSpeed, &speedBits, sizeof m_fSpeed);
    m_nTimeLeft = timeLeft;
    m_nLoadedIndex = index;
    m_nLoadedEvent = event;
    return true;
}

// Call after LoadRecord, with the animation found by the loaded name. Unlike Start it keeps the
// loaded speed. An index outside the animation falls back to 0, and with the time at 0 the next
// Step applies the record at once.
void CAniPlayer::Restore(std::shared_ptr<const CAnimation> animation)
{
    m_pAnimation = std::move(animation);
    if (!m_pAnimation || m_pAnimation->m_Frames.empty())
        return;
    const CAnimation* loaded = m_pAnimation.get();
    const bool inside = m_nLoadedIndex >= 0 && static_cast<std::size_t>(m_nLoadedIndex) < loaded->m_Frames.size();
    m_nIndex = inside ? m_nLoadedIndex : 0;
    m_nTimeLeft = 0;
    m_bStopped = 0;
    m_nPrevEvent = m_nLoadedEvent;
    m_nEvent = loaded->m_Frames[static_cast<std::size_t>(m_nIndex)].nEvent;
}

// ---- manager ----

int CAniMgr::LoadFolder(const CRezFolder* folder, const std::string& prefix, const std::string& separator)
{
    if (!folder)
        return 0;
    int made = 0;
    for (const CRezFolder* sub = folder->GetFirstFolder(); sub; sub = folder->GetNextFolder(sub))
        made += LoadFolder(sub, MakeAssetName(prefix, separator, sub->GetName()), separator);
    if (const CRezTypeGroup* group = folder->GetTypeGroup(REZ_ANI))
        for (CRezEntry* entry = folder->GetFirstEntry(group); entry; entry = folder->GetNextEntry(entry))
            made += CreateAnimation(MakeAssetName(prefix, separator, entry->GetName()), entry) ? 1 : 0;
    return made;
}

CAnimation* CAniMgr::CreateAnimation(const std::string& name, CRezEntry* entry)
{
    if (!entry || entry->GetType() != REZ_ANI)
        return nullptr;
    const std::uint8_t* data = entry->GetData();
    if (!data)
        return nullptr;
    CAnimation* animation = CreateFromMemory(name, data, entry->GetSize());
    // Parse has copied what it needs, so the entry's bytes can go, whether or not parsing
    // succeeded.
    entry->FreeData();
    return animation;
}

// Sound names are resolved here, once, so SetSounds must come first; a later call does not reach
// animations already made. On a parse failure an animation already held under the name stays. The
// returned pointer is owned by the map and ends with its entry unless a player shares it.
CAnimation* CAniMgr::CreateFromMemory(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    auto animation = CAnimation::Parse(data, size, m_pSounds);
    if (!animation) {
        Trace("CAniMgr - animation %s not loaded\n", name.c_str());
        return nullptr;
    }
    CAnimation* result = animation.get();
    m_Animations[name] = std::move(animation);
    return result;
}

std::shared_ptr<const CAnimation> CAniMgr::Find(const std::string& name) const
{
    const auto it = m_Animations.find(name);
    return it == m_Animations.end() ? nullptr : it->second;
}

// Searches the whole map by address. An animation that was unloaded or replaced has no name any
// more, even while a player still runs it.
std::string CAniMgr::NameOf(const CAnimation* animation) const
{
    for (const auto& [name, entry] : m_Animations)
        if (entry.get() == animation)
            return name;
    return {};
}

// Returns the number removed. With a separator, an empty prefix matches just the names that begin
// with that separator, not the whole map.
int CAniMgr::UnloadPrefix(const std::string& prefix, const std::string& separator)
{
    return static_cast<int>(std::erase_if(m_Animations, [&](const auto& item) { return HasPrefix(item.first, prefix, separator); }));
}
