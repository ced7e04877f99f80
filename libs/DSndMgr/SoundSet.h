#pragma once
// The framework's name-to-sound map: every sound of an archive folder as a named item, played
// by name at most once per the item's minimum repeat interval, grouped by category bits for
// stopping and volume changes, unloaded by name prefix. WAV entries are known here; other
// types come through registered decoders (the Ogg Vorbis one). Without a sound system the
// manager runs in no-sound mode: it loads and plays nothing, and callers need no special case.
#include "libs/DDrawMgr/FrameworkObject.h"
#include "libs/DSndMgr/DSndMgr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRezEntry;
class CRezFolder;
class CSoundDecoder;
class CSoundSetMgr;

extern int g_bSoundEnabled;   // sounds play only while nonzero
extern int g_nEffectsVolume;  // percent

// Where items read the time of their repeat rule: the sprite manager's per-frame time stamp
// once the application points this at it; timeGetTime() until then (or after null).
void SetSoundTimeStampSource(const std::uint32_t* stamp);
std::uint32_t SoundTimeStamp();

// The flags every sound of the set is made with: static, in software, with frequency, pan and
// volume controls and the precise position.
constexpr DWORD kSoundItemBufferFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY |
                                        DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;

class CSoundItem : public CFrameworkObject {
public:
    CSoundItem(CSoundSetMgr* soundSet, std::int32_t id);
    ~CSoundItem() override;

    bool IsValid() const override { return m_pSound != nullptr; }
    bool Init() override { return true; }
    void Release() override;

    // On a free voice, unless sound is off or the item played less than its minimum repeat
    // interval ago.
    int Play(int volumePercent, int panPercent, int pitchPercent, int loop);
    // Panned by x against a centre, at the effects volume, without the repeat rule. Values
    // below 1 take the defaults of the manager (view centre, 4 x and 1/3 of the display width).
    int PlayAt(int x, int centre, int range1, int range2);

    int LoadWave(CRezEntry* entry);
    int LoadDecoded(CRezEntry* entry, CSoundDecoder* decoder);
    int CreateWave(const BYTE* data, std::size_t size);
    int CreateDecoded(const BYTE* data, std::size_t size, CSoundDecoder* decoder);
    // From samples a decoder gave (the folder load decodes them ahead on other threads).
    int CreateFromPcm(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& pcm);

    CSoundBuffer* m_pSound = nullptr;
    std::uint32_t m_nLastPlayTime = 0;
    std::uint32_t m_nMinRepeatInterval = 0;  // ms
    std::uint32_t m_nCategory = 0;           // the game gives music bit 2

private:
    CSoundMgr* SoundSystem() const;

    CSoundSetMgr* m_pSoundSet;
};

class CSoundSetMgr : public CFrameworkObject {
public:
    static constexpr int kDecoderSlots = 10;
    static constexpr std::size_t kMaxNameLength = 255;

    explicit CSoundSetMgr(CFramework* owner = nullptr) : CFrameworkObject(owner) {}
    ~CSoundSetMgr() override { Clear(); }

    bool IsValid() const override { return m_pSoundSystem != nullptr || m_bNoSound; }
    bool Init() override { return true; }
    void Release() override { Clear(); }

    // Takes the framework's sound system (none when it failed to start). Without a running one
    // it answers 0 unless forced; forced without any, it goes into no-sound mode.
    int Bind(CSoundMgr* soundSystem, int force);
    int RegisterDecoder(CSoundDecoder* decoder);
    // Every sound of the folder and its sub-folders, named prefix, separator, sub-folder path and
    // entry name; a name already present keeps its first sound. Answers the number added.
    int LoadFolder(CRezFolder* folder, const char* prefix, const char* separator);
    // None in no-sound mode, when loading fails, or when the name is taken.
    CSoundItem* AddWave(const char* name, CRezEntry* entry);
    CSoundItem* AddDecoded(const char* name, CRezEntry* entry, CSoundDecoder* decoder);
    CSoundItem* AddEntry(const char* name, CRezEntry* entry);
    int UnloadPrefix(const char* prefix, const char* separator);
    // Removes and deletes one item; false when there is none of that name.
    bool Remove(const char* name);
    void Clear();      // every item, and forgets the sound system
    void DeleteAll();  // every item, keeps the sound system

    CSoundItem* Find(const char* name) const;
    CSoundItem* GetFirst() const;
    CSoundItem* GetNext(const CSoundItem* item) const;
    std::string GetName(const CSoundItem* item) const;
    std::size_t Count() const { return m_Items.size(); }

    // Stops every voice of the items whose category shares no bit with the mask.
    int StopExcept(std::uint32_t mask);
    // Sets every voice of the items whose category shares a bit with the mask.
    int SetVolume(std::uint32_t mask, int percent);

    // What PlayAt falls back to: the centre of the current view and the display page width.
    void SetPanDefaults(int centre, int displayWidth);
    int DefaultPanCentre() const { return m_nPanCentre; }
    int DisplayWidth() const { return m_nDisplayWidth; }

    CSoundMgr* GetSoundSystem() const { return m_pSoundSystem; }
    bool IsNoSound() const { return m_bNoSound != 0; }

    std::uint32_t m_nDefaultRepeatInterval = 0;  // ms, for new items

private:
    // One folder entry decoded on a worker thread while the folder loads.
    struct DecodedAhead {
        CRezEntry* entry = nullptr;
        CSoundDecoder* decoder = nullptr;
        std::vector<std::uint8_t> bytes;
        bool decoded = false;
        WAVEFORMATEX format{};
        std::vector<std::uint8_t> pcm;
    };
    void CollectDecodable(CRezFolder* folder, std::vector<DecodedAhead>& sounds) const;
    int LoadTree(CRezFolder* folder, const char* prefix, const char* separator);
    CSoundItem* Store(const char* name, std::unique_ptr<CSoundItem> item);
    CSoundItem* Add(const char* name, CRezEntry* entry, CSoundDecoder* decoder);
    CSoundDecoder* DecoderFor(std::uint32_t type) const;

    std::map<std::string, std::unique_ptr<CSoundItem>> m_Items;  // names compared with case
    CSoundMgr* m_pSoundSystem = nullptr;
    int m_bNoSound = 0;
    CSoundDecoder* m_apDecoders[kDecoderSlots] = {};  // the application's; filled from the first
    int m_nPanCentre = 400;
    int m_nDisplayWidth = 800;
    std::vector<DecodedAhead> m_Ahead;  // while LoadFolder runs; each result is taken once
};
