#pragma once
// The optional sound source of a control list: a control whose sound id is set plays that id
// through the bank given to its list. Either DirectSound buffers by id, with 16 duplicate
// voices for overlapping plays, or play objects by id.
#include "platform/dsound.h"

#include <cstdint>

class CGuiBufferSoundBank {
public:
    static constexpr int kSlots = 256;
    static constexpr int kVoices = 16;

    explicit CGuiBufferSoundBank(IDirectSound* directSound);
    ~CGuiBufferSoundBank();
    CGuiBufferSoundBank(const CGuiBufferSoundBank&) = delete;
    CGuiBufferSoundBank& operator=(const CGuiBufferSoundBank&) = delete;

    // Keeps a reference to the buffer (none empties the slot).
    bool SetSound(int soundId, IDirectSoundBuffer* buffer);
    bool Play(int soundId, DWORD playFlags);
    bool PlayDuplicate(int soundId, DWORD playFlags);
    bool IsPlaying(int soundId);

private:
    struct Voice {
        IDirectSoundBuffer* pBuffer = nullptr;
        std::uint32_t nStarted = 0;  // the start counter when it was started; 0 = never
    };

    IDirectSoundBuffer* Slot(int soundId) const;

    IDirectSound* m_pDirectSound;
    IDirectSoundBuffer* m_apSlots[kSlots] = {};
    Voice m_aVoices[kVoices];
    std::uint32_t m_nStartCounter = 0;
};

class CGuiPlayObject {
public:
    virtual ~CGuiPlayObject() = default;
    virtual void Play(DWORD playFlags) = 0;
};

class CGuiCallbackSoundBank {
public:
    static constexpr int kSlots = 256;

    // The object stays the caller's.
    bool SetPlayObject(int soundId, CGuiPlayObject* object);
    bool Play(int soundId, DWORD playFlags);

private:
    CGuiPlayObject* m_apSlots[kSlots] = {};
};

class CGuiSoundBank {
public:
    // The banks stay the caller's; the buffer bank wins when both are set.
    bool m_bEnabled = false;
    CGuiBufferSoundBank* m_pBufferBank = nullptr;
    CGuiCallbackSoundBank* m_pCallbackBank = nullptr;

    bool Play(int soundId, DWORD playFlags);
};
