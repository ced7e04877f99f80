#pragma once
// RIFF WAVE images and the conversion of compressed wave formats to 16-bit PCM.
#include "platform/mmreg.h"

#include <cstddef>
#include <span>
#include <vector>

// Finds the format and the sample data of a RIFF WAVE image of `length` bytes. Answers 1 when
// a "data" chunk follows a "fmt " chunk and every chunk up to it lies inside the image; the
// data and the format-specific extra bytes then point into the image.
int ParseWaveChunks(const BYTE* image, std::size_t length, WAVEFORMATEX* format, std::span<const BYTE>* formatExtra,
                    const BYTE** data, DWORD* size);

// Converts Microsoft ADPCM and IMA ADPCM to 16-bit PCM of the same channels and rate; any other
// format is refused (answers 0). `extra` is the format-specific data that followed the format.
int ConvertWaveToPcm(const WAVEFORMATEX& source, std::span<const BYTE> extra, const BYTE* data, DWORD size,
                     WAVEFORMATEX* target, std::vector<BYTE>* pcm);
