#pragma once
// The wave format record of the Windows multimedia headers, as sound decoders hand it out and
// the sound library takes it. In-memory only: files are read field by field into it.
#include "platform/win32types.h"

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_ADPCM = 2;       // Microsoft ADPCM
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 17;  // IMA/DVI ADPCM

struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;  // bytes of format-specific data that followed the record in its file
};
