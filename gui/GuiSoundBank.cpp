/*
 * Plays control sounds by number. The front bank passes a request to a buffer bank or else to a
 * callback bank. The buffer bank plays the slot's own buffer, and when that is still sounding it
 * starts a duplicate on one of a fixed set of voices, so clicks can overlap. References are
 * counted by hand throughout.
 */
#include "gui/GuiSoundBank.h"

CGuiBufferSoundBank::CGuiBufferSoundBank(IDirectSound* directSound) : m_pDirectSound(directSound)
{
    if (m_pDirectSound)
        m_pDirectSound->AddRef();
}

CGuiBufferSoundBank::~CGuiBufferSoundBank()
{
    // Voices and slots hold one reference each. The DirectSound object goes last, after the
    // buffers made from it.
    for (Voice& voice : m_aVoices) {
        if (voice.pBuffer)
            voice.pBuffer->Release();
    }
    for (IDirectSoundBuffer* buffer : m_apSlots) {
        if (buffer)
            buffer->Release();
    }
    if (m_pDirectSound)
        m_pDirectSound->Release();
}

IDirectSoundBuffer* CGuiBufferSoundBank::Slot(int soundId) const
{
    return soundId >= 0 && soundId < kSlots ? m_apSlots[soundId] : nullptr;
}

bool CGuiBufferSoundBank::SetSound(int soundId, IDirectSoundBuffer* buffer)
{
    if (soundId < 0 || soundId >= kSlots)
        return false;
    // Added before the old one is released, so that setting the same buffer again cannot destroy
    // it in between.
    if (buffer)
        buffer->AddRef();
    if (m_apSlots[soundId])
        m_apSlots[soundId]->Release();
    m_apSlots[soundId] = buffer;
    return true;
}

bool CGuiBufferSoundBank::IsPlaying(int soundId)
{
    IDirectSoundBuffer* buffer = Slot(soundId);
    DWORD status = 0;
    return buffer && buffer->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING);
}

bool CGuiBufferSoundBank::Play(int soundId, DWORD playFlags)
{
    IDirectSoundBuffer* buffer = Slot(soundId);
    if (!buffer)
        return false;
    if (IsPlaying(soundId))
        return PlayDuplicate(soundId, playFlags);
    // Play starts from the buffer's current position, so a sound stopped halfway would otherwise
    // resume there.
    buffer->SetCurrentPosition(0);
    return buffer->Play(0, 0, playFlags) == DS_OK;
}

bool CGuiBufferSoundBank::PlayDuplicate(int soundId, DWORD playFlags)
{
    IDirectSoundBuffer* buffer = Slot(soundId);
    if (!buffer || !m_pDirectSound)
        return false;
    // The voice started longest ago (voices never started first); releasing its duplicate
    // silences it.
    Voice* oldest = &m_aVoices[0];
    // With start numbers 5, 3 and 0 the voice with 0 is chosen; among equal numbers the first one
    // wins.
    for (Voice& voice : m_aVoices) {
        if (voice.nStarted < oldest->nStarted)
            oldest = &voice;
    }
    if (oldest->pBuffer) {
        oldest->pBuffer->Release();
        oldest->pBuffer = nullptr;
    }
    // If duplicating fails below, the emptied voice keeps 0 and is among the first choices next
    // time.
    oldest->nStarted = 0;
    IDirectSoundBuffer* duplicate = nullptr;
    if (m_pDirectSound->DuplicateSoundBuffer(buffer, &duplicate) != DS_OK)
        return false;
    oldest->pBuffer = duplicate;
    oldest->nStarted = ++m_nStartCounter;
    return duplicate->Play(0, 0, playFlags) == DS_OK;
}

bool CGuiCallbackSoundBank::SetPlayObject(int soundId, CGuiPlayObject* object)
{
    if (soundId < 0 || soundId >= kSlots)
        return false;
    m_apSlots[soundId] = object;
    return true;
}

bool CGuiCallbackSoundBank::Play(int soundId, DWORD playFlags)
{
    if (soundId >= 0 && soundId < kSlots && m_apSlots[soundId])
        m_apSlots[soundId]->Play(playFlags | 5);
    return false;
}

bool CGuiSoundBank::Play(int soundId, DWORD playFlags)
{
    if (!m_bEnabled)
        return false;
    // The buffer bank takes precedence, and its failure is returned as it is, without trying the
    // callback bank.
    if (m_pBufferBank)
        return m_pBufferBank->Play(soundId, playFlags);
    if (m_pCallbackBank)
        return m_pCallbackBank->Play(soundId, playFlags);
    return false;
}
