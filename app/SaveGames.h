#pragma once
// Save files: one game per play mode, "Brakkel.svs" (Scenic) and "Brakkel.sve" (Quorvik),
// always 900,000 bytes: the scrambled game state as letters ending in a 0 byte, a format byte
// 7 at 899,905 and the play mode at 899,910. A file is replaced only once its new contents are
// complete on disk, so a failed save keeps the old one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/LevelParams.h"  // the play modes

constexpr std::size_t kSaveFileSize = 900000;
constexpr std::size_t kSaveFormatOffset = 899905;
constexpr std::size_t kSaveModeOffset = 899910;
constexpr std::uint8_t kSaveFormat = 7;
// Two letters per byte and the check pair, then the terminator, all before the format byte.
constexpr std::size_t kMaxPlainState = (kSaveFormatOffset - 3) / 2;  // 449,951

constexpr const char* kScenicSaveName = "Brakkel.svs";
constexpr const char* kQuorvikSaveName = "Brakkel.sve";

// The current play mode (1 Scenic, 2 Quorvik): selects the save file.
extern int g_nPlayMode;
// Set by LoadGame just before the play screen enters: it rebuilds the game from the plain
// state buffer instead of starting a new one.
extern bool g_bResumeSavedGame;
// The plain game state: the play screen writes it when saving and reads it when resuming.
extern std::vector<std::uint8_t> g_SaveStateBuffer;  // kSaveFileSize bytes
extern std::size_t g_nSaveStateLength;               // bytes decoded by the last load

// The running game as the save files see it: the live play screen registers itself here.
class CPlayStateWriter {
public:
    virtual ~CPlayStateWriter() = default;
    // Writes the game's blocks from `start` on, at most `capacity` bytes; the position after
    // the last block, or null on failure.
    virtual std::uint8_t* SaveState(std::uint8_t* start, std::size_t capacity) = 0;
};
extern CPlayStateWriter* g_pPlayStateWriter;

// The file of a mode: mode 1 the Scenic file, any other the Quorvik file.
const char* SaveFileNameOf(int mode);

// The whole file for n plain bytes; false (out untouched) for an empty or too long state.
bool BuildSaveFile(const std::uint8_t* plain, std::size_t n, int mode, std::vector<std::uint8_t>& file);
// Checks a file read from the file of `fileMode` and decodes it into `plain`: false for any
// other length, missing tags, a mode byte other than the file's, no terminator before the
// format byte, or letters that do not decode.
bool ParseSaveFile(const std::vector<std::uint8_t>& file, int fileMode, std::uint8_t* plain, std::size_t capacity,
                   std::size_t* decoded);

// Writes `path` through a temporary file beside it and a rename; false (the old file
// untouched) when any step fails.
bool ReplaceFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size);
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data, std::size_t limit);
