#pragma once
// Run-length sprite frames: a PID image with the run-length flag, kept as rows of transparent
// skips and literal pixel runs and drawn by software straight into a locked 8- or 16-bit
// target. Only literal pixels are touched, so the frame needs no colour key, and each pixel can
// be combined with what the target holds (lookup-table effects, recolouring, blending).
//
// The whole stream is validated when it loads: every row's codes lie inside the data, so
// drawing never needs to look past it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "libs/DDrawMgr/ddrawmgr.h"
#include "platform/win32types.h"

class CDirSurf;

// Data read by the effect modes: bytes for modes 2 to 6, 16-bit values for modes 7, 10, 11.
struct CRleEffectTable {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint16_t> words;
};

// Locked target memory.
struct RleTarget {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;  // bytes from one row to the next
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;  // 1 or 2
};

enum RleEffectMode : int {
    kRleCopy = 1,
    kRleBlendTable = 2,   // T[t * 256 + s]
    kRleShadeTarget = 3,  // T[t * 256 + L]
    kRleShadeFrame = 4,   // T[s * 256 + L]
    kRleFillLevel = 5,    // L
    kRleRamp = 6,         // along a ramp between T[256 + t] and T[256 + s] by L / 255
    kRleColourMap = 7,    // T[(s >> 4) * 4096 + M[t]]
    kRleBlend = 8,        // the display's channel blend of t and s at L / 8
    kRleHidden = 9,
    kRleRecolour = 10,    // T[s]
    kRleRecolourBlend = 11,
};

class CRleFrame {
public:
    CRleFrame() = default;

    // Loads a run-length PID for an 8- or 16-bit display (16-bit colours in the display's
    // pixel format, or the one given); 1 or 0.
    int Load(const std::uint8_t* pid, std::size_t size, int displayDepth);
    int Load(const std::uint8_t* pid, std::size_t size, int displayDepth, const DisplayPixelFormat& format);
    // Re-codes literal pixels from 8-bit indices to 16-bit colours through the palette.
    bool ConvertTo16(const DisplayPixelFormat& format);

    // A given table becomes the effect table; with none, modes 2, 3, 4, 6, 7, 10 and 11 take
    // their default table and other modes keep the table they had.
    void SetEffect(int mode, const CRleEffectTable* table);
    void SetLevel(int level) { m_nLevel = level; }

    // Draws the source rectangle of the frame at the target rectangle (both inclusive, the
    // same size). 0 when the source leaves the frame, the rectangles differ in size or the mode
    // does not fit the pixel sizes; else 1. Pixels outside the target are skipped. The surface
    // form draws where software drawing goes (the mirror when the surface draws on one, then
    // flushed to the main surface); a failed lock draws nothing.
    int Blit(const RECT& target, CDirSurf* surface, const RECT& source, bool mirrorX, bool mirrorY) const;
    int BlitTo(const RECT& target, RleTarget& memory, const RECT& source, bool mirrorX, bool mirrorY,
               const DisplayPixelFormat& format) const;

    // Process-wide default tables (modes 2, 3, 4, 6, 7 and one shared by 10 and 11) and the
    // colour map of mode 7 (65536 entries, 0..4095). Empty unless the program fills them.
    static void SetDefaultTable(int mode, const CRleEffectTable* table);
    static void SetColourMap(const std::vector<std::uint16_t>* map);

    std::int32_t m_nReserved = 0;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::vector<std::uint8_t> m_Data;
    std::int32_t m_nMode = kRleCopy;
    std::int32_t m_nLevel = 128;
    const CRleEffectTable* m_pTable = nullptr;
    std::vector<std::uint8_t> m_Palette;  // 256 x {red, green, blue, 0} while a conversion is pending
    std::int32_t m_nTransparentIndex = -1;
    std::uint8_t m_nSourceBytes = 1;
    std::uint8_t m_nTargetBytes = 1;

private:
    bool Validate() const;
};
