#pragma once
// The display library's own image formats: PID (the framework's 8-bit format), PCX (8 bits
// with palette or 24 bits in three planes) and uncompressed BMP (8 or 24 bits). The parsers
// here turn the bytes into a pixel buffer; the surface loaders copy or convert it into a
// surface. Every size, count and offset is checked against the data's length.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ddraw.h"

// PID header flags.
constexpr std::uint32_t PID_APPLY_COLORKEY = 0x01;
constexpr std::uint32_t PID_NOT_SYSTEM_MEMORY = 0x02;
constexpr std::uint32_t PID_SYSTEM_MEMORY = 0x04;
constexpr std::uint32_t PID_RUN_LENGTH = 0x20;
constexpr std::uint32_t PID_EFFECT_MODE2 = 0x40;
constexpr std::uint32_t PID_HAS_PALETTE = 0x80;
constexpr std::uint32_t PID_TRANSPARENT_INDEX = 0x100;
constexpr std::uint32_t PID_KEEP_8BIT = 0x200;

constexpr std::size_t kPidHeaderSize = 32;
constexpr std::size_t kPidPaletteSize = 768;

struct PidHeader {
    std::uint32_t flags = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t offsetX = 0;  // added to the frame's drawing position
    std::int32_t offsetY = 0;
    std::int32_t transparentIndex = 0;  // valid with PID_TRANSPARENT_INDEX
};

// The 32-byte header; false when the data is shorter.
bool ReadPidHeader(const std::uint8_t* data, std::size_t size, PidHeader& header);

// DDSCAPS flags of a surface PID after its memory flags: 0x04 puts it in system memory
// (winning over 0x02, which keeps it out).
DWORD AdjustPidCaps(std::uint32_t pidFlags, DWORD caps);

// A decoded picture in the order the converters take: rows top-down and packed; depth 8
// holds palette indices, depth 24 red, green, blue bytes per pixel.
struct ReaderImage {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::vector<std::uint8_t> pixels;
    bool hasPalette = false;
    std::array<PALETTEENTRY, 256> palette{};  // red, green, blue, 0 per entry
};

// PCX-style runs into `rows` rows of `rowLength` bytes: a byte below 192 is one pixel; 192 or
// more repeats the next byte (its low six bits) times. A run that passes the end of a row goes
// on at the start of the next, at most one row's length. False when the data ends early.
bool DecodePcxRuns(const std::uint8_t* data, std::size_t size, std::size_t rowLength, std::size_t rows,
                   std::vector<std::uint8_t>& out);

// A surface PID (PID_RUN_LENGTH clear): width a multiple of 4; PCX runs after the header; with
// PID_HAS_PALETTE the last 768 bytes are the palette.
bool DecodePidImage(const std::uint8_t* data, std::size_t size, ReaderImage& image);
// A PCX file of 1 plane (8 bits, palette in the last 768 bytes) or 3 planes (24 bits); rows
// are coded at the header's bytes per line (the width rounded up to even when that is smaller).
bool DecodePcxImage(const std::uint8_t* data, std::size_t size, ReaderImage& image);
// An uncompressed BMP file of 8 or 24 bits; a negative height means rows stored top-down.
bool DecodeBmpImage(const std::uint8_t* data, std::size_t size, ReaderImage& image);
