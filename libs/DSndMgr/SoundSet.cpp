/*
 * Keeps named sounds loaded from resource archives and plays them through the sound manager.
 * Loading a folder reads the encoded entries on the calling thread, decodes them on worker
 * threads, then walks the tree again to make and name the sounds, taking the decoded samples where
 * they are ready. Each item borrows its buffer from the sound system and gives it back when
 * destroyed, so items must go before the link to that system is cut. A name belongs to the first
 * item stored under it.
 */
#include "libs/DSndMgr/SoundSet.h"

#include "platform/timer.h"
#include "rez/Decoders.h"
#include "rez/RezArchive.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

// Tested only when a play is requested, so clearing it does not silence sounds already playing.
int g_bSoundEnabled = 1;
// Percent used by PlayAt; Play takes its volume from the caller instead. Bind sets it back to 100.
int g_nEffectsVolume = 100;

namespace {
std::atomic<const std::uint32_t*> g_pTimeStamp{nullptr};

// Prefix "A", separator "_" and name "B" give "A_B"; with a null or empty prefix the separator is
// dropped too, giving "B". Long results are cut, so two long names can become equal, and then the
// first one loaded keeps the name.
std::string JoinName(const char* prefix, const char* separator, const char* name)
{
    std::string joined = (prefix && *prefix) ? std::string(prefix) + (separator ? separator : "") + name : std::string(name);
    if (joined.size() > CSoundSetMgr::kMaxNameLength)
        joined.resize(CSoundSetMgr::kMaxNameLength);  // as long as a name may be
    return joined;
}
}  // namespace

// Keeps the pointer, not the value: the variable must outlive its use here. Null goes back to
// timeGetTime().
void SetSoundTimeStampSource(const std::uint32_t* stamp) { g_pTimeStamp = stamp; }

std::uint32_t SoundTimeStamp()
{
    const std::uint32_t* stamp = g_pTimeStamp;
    return stamp ? *stamp : timeGetTime();
}

// --- items ---

CSoundItem::CSoundItem(CSoundSetMgr* soundSet, std::int32_t id)
    : CFrameworkObject(soundSet ? soundSet->m_pFramework : nullptr, id), m_pSoundSet(soundSet)
{
}

// Erasing an item from the set is enough to unload it, because its sound is handed back here.
CSoundItem::~CSoundItem() { CSoundItem::Release(); }

CSoundMgr* CSoundItem::SoundSystem() const { return m_pSoundSet ? m_pSoundSet->GetSoundSystem() : nullptr; }

void CSoundItem::Release()
{
    if (m_pSound) {
        // Without a sound system there is nobody to hand the buffer to, and the pointer is just
        // forgotten.
        if (CSoundMgr* system = SoundSystem())
            system->DestroyBuffer(m_pSound);
        m_pSound = nullptr;
    }
    m_nCategory = 0;
}

int CSoundItem::Play(int volumePercent, int panPercent, int pitchPercent, int loop)
{
    if (!g_bSoundEnabled || !m_pSound)
        return 0;
    const std::uint32_t now = SoundTimeStamp();
    if (now - m_nLastPlayTime < m_nMinRepeatInterval)  // unsigned: a wrapped timer plays
        return 0;
    // Set only for accepted plays, so refused requests do not extend the wait. With an interval of
    // 100, plays asked for at 0, 60 and 110 start the first and third.
    m_nLastPlayTime = now;
    return m_pSound->PlayVoice(volumePercent, panPercent, pitchPercent, loop);
}

// Turns a horizontal position into a pan: the distance from centre as a percentage of range2, with
// negative values to the left. Arguments below 1 select defaults based on the display width. The
// repeat interval is neither checked nor updated here.
int CSoundItem::PlayAt(int x, int centre, int range1, int range2)
{
    if (!g_bSoundEnabled || !m_pSound)
        return 0;
    const int width = m_pSoundSet ? m_pSoundSet->DisplayWidth() : 800;
    if (centre < 1)
        centre = m_pSoundSet ? m_pSoundSet->DefaultPanCentre() : width / 2;
    if (range1 < 1)
        range1 = 4 * width;
    if (range2 < 1)
        range2 = width / 3;
    // Still below 1 when the width is under 3; leaving here avoids dividing by zero below.
    if (range2 < 1)
        return 0;
    long long d = static_cast<long long>(x) - centre;
    // The distance is held to the smaller range, so pan stays within -100..100. With range1 100
    // and range2 200, a far sound reaches only 100 * 100 / 200 = 50.
    if (std::llabs(d) >= range1 || std::llabs(d) >= range2) {
        const long long nearer = std::min(range1, range2);
        d = d < 0 ? -nearer : nearer;
    }
    const int pan = static_cast<int>(d * 100 / range2);
    return m_pSound->PlayVoice(g_nEffectsVolume, pan, 0, 0);
}

int CSoundItem::CreateWave(const BYTE* data, std::size_t size)
{
    CSoundMgr* system = SoundSystem();
    if (!system || !data)
        return 0;
    m_pSound = system->CreateFromWave(data, size, kSoundItemBufferFlags, 0);
    return m_pSound ? 1 : 0;
}

int CSoundItem::CreateDecoded(const BYTE* data, std::size_t size, CSoundDecoder* decoder)
{
    CSoundMgr* system = SoundSystem();
    if (!system || !data || !decoder)
        return 0;
    WAVEFORMATEX format;
    std::vector<std::uint8_t> pcm;  // freed whether or not a sound is made
    return decoder->Decode(data, size, format, pcm) ? CreateFromPcm(format, pcm) : 0;
}

int CSoundItem::CreateFromPcm(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& pcm)
{
    CSoundMgr* system = SoundSystem();
    // The size is passed on as a DWORD, so anything that would not fit is refused instead of being
    // cut short by the cast.
    if (!system || pcm.empty() || pcm.size() > 0xFFFFFFFFu)
        return 0;
    m_pSound = system->CreateFromFormat(&format, pcm.data(), static_cast<DWORD>(pcm.size()), kSoundItemBufferFlags, 0);
    return m_pSound ? 1 : 0;
}

int CSoundItem::LoadWave(CRezEntry* entry)
{
    if (!entry)
        return 0;
    const BYTE* data = entry->GetData();
    const int made = CreateWave(data, entry->GetSize());
    // Freed only after the sound has been made from it, and on failure as well.
    entry->FreeData();
    return made;
}

int CSoundItem::LoadDecoded(CRezEntry* entry, CSoundDecoder* decoder)
{
    if (!entry)
        return 0;
    const BYTE* data = entry->GetData();
    const int made = CreateDecoded(data, entry->GetSize(), decoder);
    entry->FreeData();
    return made;
}

// --- the manager ---

int CSoundSetMgr::Bind(CSoundMgr* soundSystem, int force)
{
    const bool running = soundSystem && soundSystem->IsRunning();
    if (!running && !force)
        return 0;
    if (force)
        m_bNoSound = soundSystem ? 0 : 1;
    m_pSoundSystem = soundSystem;
    g_nEffectsVolume = 100;
    return 1;
}

int CSoundSetMgr::RegisterDecoder(CSoundDecoder* decoder)
{
    if (!decoder)
        return 0;
    for (CSoundDecoder*& slot : m_apDecoders) {
        if (!slot) {
            slot = decoder;
            return 1;
        }
    }
    return 0;
}

// When several decoders share a type, the one in the earliest slot wins.
CSoundDecoder* CSoundSetMgr::DecoderFor(std::uint32_t type) const
{
    for (CSoundDecoder* decoder : m_apDecoders) {
        if (decoder && decoder->GetType() == type)
            return decoder;
    }
    return nullptr;
}

// Gathers the raw bytes of every entry that has a decoder, subfolders first. Waves are left out
// since they need no decoding. Entries that are empty or fail to read are left out too, and Add
// then tries them directly.
void CSoundSetMgr::CollectDecodable(CRezFolder* folder, std::vector<DecodedAhead>& sounds) const
{
    for (CRezFolder* sub = folder->GetFirstFolder(); sub; sub = folder->GetNextFolder(sub))
        CollectDecodable(sub, sounds);
    for (CRezTypeGroup* group = folder->GetFirstTypeGroup(); group; group = folder->GetNextTypeGroup(group)) {
        CSoundDecoder* decoder = group->GetType() == REZ_WAV ? nullptr : DecoderFor(group->GetType());
        for (CRezEntry* entry = decoder ? folder->GetFirstEntry(group) : nullptr; entry; entry = folder->GetNextEntry(entry)) {
            // Read here, on the loading thread: the archive is never read concurrently.
            DecodedAhead sound;
            sound.entry = entry;
            sound.decoder = decoder;
            sound.bytes.resize(entry->GetSize());
            if (!sound.bytes.empty() && entry->Read(sound.bytes.data(), entry->GetSize(), 0) == entry->GetSize())
                sounds.push_back(std::move(sound));
        }
    }
}

int CSoundSetMgr::LoadFolder(CRezFolder* folder, const char* prefix, const char* separator)
{
    if (m_bNoSound || !folder)
        return 0;
    // The decoders run on every core; the sounds are then made here in the folder's order.
    CollectDecodable(folder, m_Ahead);
    std::atomic<std::size_t> next{0};
    // hardware_concurrency() may return 0, hence the minimum of 1. There are never more workers
    // than sounds: 3 sounds on 8 cores start 3 threads, and no sounds start none.
    std::vector<std::thread> workers(std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), m_Ahead.size()));
    for (std::thread& worker : workers)
        worker = std::thread([&] {
            // The atomic counter gives each index to one worker, so no two touch the same element,
            // and the vector must not change size until the joins. One decoder object can be
            // running Decode on several threads at once, so Decode must allow that.
            for (std::size_t i; (i = next++) < m_Ahead.size();) {
                DecodedAhead& sound = m_Ahead[i];
                sound.decoded = sound.decoder->Decode(sound.bytes.data(), sound.bytes.size(), sound.format, sound.pcm);
                sound.bytes = {};
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    const int added = LoadTree(folder, prefix, separator);
    // Drops samples nobody took, such as those whose name was already in use, so later Add calls
    // load from the entry itself.
    m_Ahead.clear();
    return added;
}

// Names grow with depth: prefix "A", separator "_", folder "B" and entry "C" give "A_B_C". Returns
// how many items were added.
int CSoundSetMgr::LoadTree(CRezFolder* folder, const char* prefix, const char* separator)
{
    int added = 0;
    for (CRezFolder* sub = folder->GetFirstFolder(); sub; sub = folder->GetNextFolder(sub))
        added += LoadTree(sub, JoinName(prefix, separator, sub->GetName()).c_str(), separator);
    for (CRezTypeGroup* group = folder->GetFirstTypeGroup(); group; group = folder->GetNextTypeGroup(group)) {
        for (CRezEntry* entry = folder->GetFirstEntry(group); entry; entry = folder->GetNextEntry(entry)) {
            const std::string name = JoinName(prefix, separator, entry->GetName());
            if (group->GetType() == REZ_WAV && !Find(name.c_str()) && AddWave(name.c_str(), entry))
                ++added;
            // If one decoder fails, the name is still free and the next of the same type gets a
            // try; after a success Find stops the rest.
            for (CSoundDecoder* decoder : m_apDecoders) {
                if (decoder && decoder->GetType() == group->GetType() && !Find(name.c_str()) &&
                    AddDecoded(name.c_str(), entry, decoder))
                    ++added;
            }
        }
    }
    return added;
}

CSoundItem* CSoundSetMgr::Store(const char* name, std::unique_ptr<CSoundItem> item)
{
    item->m_nMinRepeatInterval = m_nDefaultRepeatInterval;
    // A name in use keeps its item: callers and sprites may still hold it.
    auto [it, inserted] = m_Items.try_emplace(name, std::move(item));
    return inserted ? it->second.get() : nullptr;
}

CSoundItem* CSoundSetMgr::Add(const char* name, CRezEntry* entry, CSoundDecoder* decoder)
{
    if (m_bNoSound || !name || !entry || Find(name))
        return nullptr;
    auto item = std::make_unique<CSoundItem>(this, static_cast<std::int32_t>(m_Items.size()));
    // Looks for samples decoded in advance by LoadFolder. Both entry and decoder must match; waves
    // pass a null decoder and so never match.
    const auto ahead = std::find_if(m_Ahead.begin(), m_Ahead.end(), [&](const DecodedAhead& sound) {
        return sound.entry == entry && sound.decoder == decoder && sound.decoder;
    });
    int made = 0;
    if (ahead != m_Ahead.end()) {
        // A failed advance decode counts as final here; the same decoder is not run again on the
        // entry.
        made = ahead->decoded && item->CreateFromPcm(ahead->format, ahead->pcm);
        ahead->entry = nullptr;  // taken: the samples go with the item
        ahead->pcm = {};
    } else {
        made = decoder ? item->LoadDecoded(entry, decoder) : item->LoadWave(entry);
    }
    if (!made)
        return nullptr;
    return Store(name, std::move(item));
}

CSoundItem* CSoundSetMgr::AddWave(const char* name, CRezEntry* entry) { return Add(name, entry, nullptr); }

CSoundItem* CSoundSetMgr::AddDecoded(const char* name, CRezEntry* entry, CSoundDecoder* decoder)
{
    return decoder ? Add(name, entry, decoder) : nullptr;
}

CSoundItem* CSoundSetMgr::AddEntry(const char* name, CRezEntry* entry)
{
    if (!entry)
        return nullptr;
    if (entry->GetType() == REZ_WAV)
        return AddWave(name, entry);
    CSoundDecoder* decoder = DecoderFor(entry->GetType());
    return decoder ? AddDecoded(name, entry, decoder) : nullptr;
}

// Prefix "A" with separator "_" removes "A_B" but keeps "AB_C". If both are null or empty, every
// name matches and the whole set is removed. Pointers to removed items become invalid.
int CSoundSetMgr::UnloadPrefix(const char* prefix, const char* separator)
{
    const std::string start = std::string(prefix ? prefix : "") + (separator ? separator : "");
    int removed = 0;
    for (auto it = m_Items.begin(); it != m_Items.end();) {
        if (it->first.compare(0, start.size(), start) == 0) {
            it = m_Items.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

bool CSoundSetMgr::Remove(const char* name) { return name && m_Items.erase(name) > 0; }

void CSoundSetMgr::Clear()
{
    // Must come before the pointer is cleared: each item asks for the sound system while it is
    // being destroyed.
    DeleteAll();
    m_pSoundSystem = nullptr;
}

void CSoundSetMgr::DeleteAll() { m_Items.clear(); }

CSoundItem* CSoundSetMgr::Find(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = m_Items.find(name);
    return it == m_Items.end() ? nullptr : it->second.get();
}

CSoundItem* CSoundSetMgr::GetFirst() const
{
    return m_bNoSound || m_Items.empty() ? nullptr : m_Items.begin()->second.get();
}

// Searches from the start on each call. The given item must still be in the set, so when removing
// during a walk, fetch the next one first.
CSoundItem* CSoundSetMgr::GetNext(const CSoundItem* item) const
{
    if (m_bNoSound || !item)
        return nullptr;
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it) {
        if (it->second.get() == item)
            return ++it == m_Items.end() ? nullptr : it->second.get();
    }
    return nullptr;
}

std::string CSoundSetMgr::GetName(const CSoundItem* item) const
{
    for (const auto& [name, held] : m_Items) {
        if (held.get() == item)
            return name;
    }
    return {};
}

// With mask 2, items of category 1 or 0 are stopped and one of category 3 plays on. A zero mask
// does nothing instead of stopping everything.
int CSoundSetMgr::StopExcept(std::uint32_t mask)
{
    if (mask == 0 || !m_pSoundSystem || m_Items.empty())
        return 0;
    for (const auto& [name, item] : m_Items) {
        if (!(item->m_nCategory & mask) && item->m_pSound)
            item->m_pSound->StopVoices();
    }
    return 1;
}

// Acts on the voices that exist now and leaves g_nEffectsVolume alone, so later PlayAt calls still
// use that. Returns 1 even if no category matched.
int CSoundSetMgr::SetVolume(std::uint32_t mask, int percent)
{
    if (mask == 0 || !m_pSoundSystem || m_Items.empty())
        return 0;
    for (const auto& [name, item] : m_Items) {
        if ((item->m_nCategory & mask) && item->m_pSound) {
            for (CSoundBufferBase* voice : item->m_pSound->Voices())
                voice->SetVolume(percent);
        }
    }
    return 1;
}

// Only stores the values; sounds already playing keep their pan.
void CSoundSetMgr::SetPanDefaults(int centre, int displayWidth)
{
    m_nPanCentre = centre;
    m_nDisplayWidth = displayWidth;
}
