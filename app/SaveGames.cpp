/*
 * Turns a play state into a save file of fixed size and back, and replaces or reads files on disk.
 * A save holds the scrambled state as zero-terminated text, then a format byte and a mode byte at
 * fixed offsets, which loading checks before it decodes. Building and writing are separate steps
 * joined by the caller, as are reading and parsing.
 */
#include "app/SaveGames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/Codec.h"
#include "platform/trace.h"

int g_nPlayMode = PLAYMODE_SCENIC;
bool g_bResumeSavedGame = false;
std::vector<std::uint8_t> g_SaveStateBuffer(kSaveFileSize);
std::size_t g_nSaveStateLength = 0;
CPlayStateWriter* g_pPlayStateWriter = nullptr;

const char* SaveFileNameOf(int mode) { return mode == PLAYMODE_SCENIC ? kScenicSaveName : kQuorvikSaveName; }

bool BuildSaveFile(const std::uint8_t* plain, std::size_t n, int mode, std::vector<std::uint8_t>& file)
{
    // A longer state would scramble into the tag bytes: the letters would be cut there and
    // the save could never be loaded.
    if (!plain || n == 0 || n > kMaxPlainState)
        return false;
    // The zero fill supplies the terminator that ParseSaveFile looks for. Work is done in a local
    // buffer and swapped in at the end, so `file` is unchanged on failure.
    std::vector<std::uint8_t> out(kSaveFileSize, 0);
    // The codec asks one byte more room than it writes (2n + 3): up to the format byte.
    if (!ScrambleData(plain, n, reinterpret_cast<char*>(out.data()), kSaveFormatOffset + 1, 0))
        return false;
    out[kSaveFormatOffset] = kSaveFormat;
    out[kSaveModeOffset] = static_cast<std::uint8_t>(mode);
    file.swap(out);
    return true;
}

bool ParseSaveFile(const std::vector<std::uint8_t>& file, int fileMode, std::uint8_t* plain, std::size_t capacity,
                   std::size_t* decoded)
{
    // The size test must come first: it keeps the two offsets from being read beyond a shorter
    // file.
    if (file.size() != kSaveFileSize || file[kSaveFormatOffset] != kSaveFormat || file[kSaveModeOffset] != fileMode)
        return false;
    // UnscrambleData gets no input length, so a terminator must exist ahead of the format byte.
    const void* end = std::memchr(file.data(), 0, kSaveFormatOffset);
    if (!end)
        return false;
    return UnscrambleData(reinterpret_cast<const char*>(file.data()), plain, capacity, decoded, 0);
}

namespace {

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // write may take only part: after 1000 of 1500 bytes the loop goes on with the remaining
        // 500. An interrupted call is repeated.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    // Placed beside the target, so the rename stays within one file system and replaces the old
    // file in a single step.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Trace("ERROR - Can't create a temporary file for %s\n", path.c_str());
        return false;
    }
    // mkstemp makes the file private; a save is as readable as any other file of the player.
    bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // close stands on the left so that it runs even after a failed write.
    written = (::close(fd) == 0) && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    Trace("ERROR - Can't write %s\n", path.c_str());
    ::unlink(temporary.c_str());
    return false;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data, std::size_t limit)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // The extra byte exposes files that are too long: with a limit of 10, a 12-byte file yields 11
    // bytes, and the caller can tell by the size.
    std::vector<std::uint8_t> bytes(limit + 1);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok)
        return false;
    bytes.resize(n);
    data.swap(bytes);
    return true;
}
