/*
 * Runs the callback behind a sprite's behaviour and carries its state through save and load. The
 * registry holds named prototypes, and CallWithEvent puts an event code in place around one call.
 * Serialize handles the Logic's own part of a phase, a fixed-size record followed by the buffer
 * bytes, and then hands the phase to the extension. Relinking has a phase of its own after
 * loading, because a linked sprite can be looked up only once it is registered.
 */
#include "sprites/Logic.h"

#include <array>

#include "platform/bytes.h"
#include "platform/trace.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteStream.h"

// A real function instead of null, because Init refuses a null callback and IsValid reports one as
// invalid. CLogic::Call ignores the result.
int DoNothing(CSprite*)
{
    return 1;
}

CLogic::CLogic(CFramework* owner, std::int32_t id, std::int32_t logicFlags) : CFrameworkObject(owner, id, logicFlags) {}

CLogic::~CLogic() = default;

void CLogic::Release()
{
    m_Buffer.clear();
    // clear keeps the capacity; this asks for the memory to be given back.
    m_Buffer.shrink_to_fit();
    m_pExtension.reset();
    m_pfnCallback = nullptr;
    m_nLinkedSpriteUid = 0;
}

bool CLogic::Init(LogicCallback callback, std::int32_t logicFlags)
{
    if (!callback)
        return false;
    m_pfnCallback = callback;
    m_Buffer.clear();
    m_pExtension.reset();
    m_nDelay = 0;
    m_nSkip = 0;
    // Zeroes the first five of the 42 data words. The others keep their values, as do the event,
    // rectangles, times and linked sprite id.
    for (int i = 0; i < 5; ++i)
        m_anData[i] = 0;
    m_pPath = nullptr;
    m_pPath2 = nullptr;
    m_nFlags = logicFlags;
    return true;
}

// With event 5 and code 80, a callback that leaves the event alone gets 5 back afterwards; one
// that sets 7 keeps 7. Setting 80 itself cannot be told from leaving it, so 5 returns then too.
void CLogic::CallWithEvent(CSprite* sprite, std::int32_t code)
{
    const std::int32_t previous = m_nEvent;
    m_nEvent = code;
    Call(sprite);
    if (m_nEvent == code)
        m_nEvent = previous;
}

bool CLogic::WriteState(CSpriteStream& stream) const
{
    // The fields fill the record exactly: 12 bytes for event, delay and skip, 168 for the data
    // words, 96 for the rectangles, 56 for the times and 8 for link and buffer size make 340. A
    // new field needs a larger kStateRecordSize.
    std::array<std::uint8_t, kStateRecordSize> record{};
    const std::uint8_t* end = record.data() + record.size();
    std::uint8_t* p = record.data();
    p = bytes::PutI32(p, end, m_nEvent);
    p = bytes::PutU32(p, end, m_nDelay);
    p = bytes::PutU32(p, end, m_nSkip);
    for (std::int32_t word : m_anData)
        p = bytes::PutI32(p, end, word);
    for (const RECT& rc : m_arcRects) {
        p = bytes::PutI32(p, end, rc.left);
        p = bytes::PutI32(p, end, rc.top);
        p = bytes::PutI32(p, end, rc.right);
        p = bytes::PutI32(p, end, rc.bottom);
    }
    for (std::int32_t word : m_anTimes)
        p = bytes::PutI32(p, end, word);
    p = bytes::PutI32(p, end, m_nLinkedSpriteUid);
    p = bytes::PutU32(p, end, static_cast<std::uint32_t>(m_Buffer.size()));
    // One test stands for the whole chain of puts, before anything goes to the stream.
    if (!p || !stream.Write(record.data(), record.size()))
        return false;
    // Callbacks have to keep the buffer within kMaxBufferSize: a larger one is written here but
    // refused by ReadState.
    return m_Buffer.empty() || stream.Write(m_Buffer.data(), m_Buffer.size());
}

// Reads the fields in the order WriteState puts them, so the two must change together. Callback,
// flags and motion paths are not in the record and keep their present values.
bool CLogic::ReadState(CSpriteStream& stream)
{
    std::array<std::uint8_t, kStateRecordSize> record{};
    if (!stream.Read(record.data(), record.size()))
        return false;
    const std::uint8_t* end = record.data() + record.size();
    const std::uint8_t* p = record.data();
    std::int32_t event = 0, linked = 0;
    std::uint32_t delay = 0, skip = 0, bufferSize = 0;
    std::int32_t data[kDataWords];
    RECT rects[kRects];
    std::int32_t times[kTimeWords];
    p = bytes::GetI32(p, end, event);
    p = bytes::GetU32(p, end, delay);
    p = bytes::GetU32(p, end, skip);
    for (std::int32_t& word : data)
        p = bytes::GetI32(p, end, word);
    for (RECT& rc : rects) {
        p = bytes::GetI32(p, end, rc.left);
        p = bytes::GetI32(p, end, rc.top);
        p = bytes::GetI32(p, end, rc.right);
        p = bytes::GetI32(p, end, rc.bottom);
    }
    for (std::int32_t& word : times)
        p = bytes::GetI32(p, end, word);
    p = bytes::GetI32(p, end, linked);
    p = bytes::GetU32(p, end, bufferSize);
    if (!p)
        return false;
    // The size comes from the stream, so it is checked before that much memory is allocated.
    if (bufferSize > kMaxBufferSize) {
        Trace("CLogic::Serialize - buffer of %u bytes refused\n", bufferSize);
        return false;
    }
    std::vector<std::uint8_t> buffer(bufferSize);
    if (bufferSize != 0 && !stream.Read(buffer.data(), buffer.size()))
        return false;
    // Only a complete record changes the Logic.
    m_nEvent = event;
    m_nDelay = delay;
    m_nSkip = skip;
    std::copy(std::begin(data), std::end(data), m_anData);
    std::copy(std::begin(rects), std::end(rects), m_arcRects);
    std::copy(std::begin(times), std::end(times), m_anTimes);
    m_nLinkedSpriteUid = linked;
    m_Buffer = std::move(buffer);
    return true;
}

bool CLogic::Serialize(CSpriteStream* stream, int phase, int a, int b, const CSpriteMgr& sprites)
{
    if (!stream)
        return false;
    switch (phase) {
    case kPhaseSave:
        if (!WriteState(*stream))
            return false;
        break;
    case kPhaseLoad:
        if (!ReadState(*stream))
            return false;
        break;
    case kPhaseRelink:
        if (m_nLinkedSpriteUid != 0) {
            // A sprite that cannot be found turns the link into 0, which means no link.
            const CSprite* linked = sprites.FindRegistered(m_nLinkedSpriteUid);
            m_nLinkedSpriteUid = linked ? linked->m_nUid : 0;
        }
        break;
    default:  // phase 3 has nothing to do: the link is already a unique id
        break;
    }
    // The extension's data follows the Logic's own in both directions. The record does not say
    // whether there was an extension, so it must be attached before a load that expects its data.
    return !m_pExtension || m_pExtension->Serialize(stream, phase, a, b);
}

CLogic* CLogicRegistry::Register(LogicCallback callback, const std::string& name, std::int32_t logicFlags)
{
    auto prototype = std::make_unique<CLogic>(m_pFramework, static_cast<std::int32_t>(m_Prototypes.size()), 0);
    if (!prototype->Init(callback, logicFlags))
        return nullptr;
    CLogic* result = prototype.get();
    // Destroys an older prototype of this name, so earlier pointers to it from Register or Find
    // become invalid. After a refused callback the old entry is still there, as this line is not
    // reached.
    m_Prototypes[name] = std::move(prototype);
    return result;
}

const CLogic* CLogicRegistry::Find(const std::string& name) const
{
    const auto it = m_Prototypes.find(name);
    return it == m_Prototypes.end() ? nullptr : it->second.get();
}

std::string CLogicRegistry::NameOf(const CLogic& logic) const
{
    // Compares callbacks and not flags: if "Blank" and "Idle" both use DoNothing, a Logic of
    // either gives "Blank".
    for (const auto& [name, prototype] : m_Prototypes)
        if (prototype->m_pfnCallback == logic.m_pfnCallback)
            return name;
    return {};
}

void CLogicRegistry::Clear()
{
    m_Prototypes.clear();
}
