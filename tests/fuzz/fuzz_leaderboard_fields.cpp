// Leader-board field texts: a server's answer and the home score table stored in the settings
// file. The input (after a byte that picks the board's kind and size) is stored as the
// settings file keeps a table and read back into a score table; its fields are also looked
// up as a put answer's rank is.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Codec.h"
#include "fuzz_input.h"
#include "net/HighScoreMgr.h"
#include "net/LeaderBoardClient.h"

namespace {

const std::string& IniPath()
{
    static const std::string path = "/tmp/brakkel_fuzz_scores_" + std::to_string(getpid()) + ".ini";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t options = fuzz::TakeByte(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);

    char value[256];
    for (const char* key : {"rank[1]", "name[1]", "retval"})
        CLeaderBoardClient::FindValue(text.c_str(), key, value, 1 + options % sizeof value);

    std::vector<char> stored(2 * CLeaderBoardClient::kStoredTextSize + 64);
    if (!BuildScrambledRequest(text.c_str(), stored.data(), stored.size(), 0))
        return 0;
    std::FILE* f = std::fopen(IniPath().c_str(), "w");
    if (!f)
        return 0;
    std::fprintf(f, "[Scores]\nfuzz=%s\n", stored.data());
    std::fclose(f);

    CHighScoreMgr scores;
    if (scores.Init("fuzz", options & 1 ? SCOREKIND_SINGLES : SCOREKIND_AVGTIME, 1 + (options >> 1) % CHighScoreMgr::kMaxEntries)) {
        scores.LoadFromIni(IniPath().c_str());
        scores.Sort();
    }
    std::remove(IniPath().c_str());
    return 0;
}
