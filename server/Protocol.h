#pragma once
// The wire forms of the leader-board and picture services: the scrambled request wrapper, the
// numbered form fields, the checks every request passes before anything is stored, and the
// answers in the forms the game's client takes. Every input here comes from the network and is
// untrusted; the parsers take its length and never read past it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

// The client's longest request text (16384 bytes) in the scrambled form, with room to spare.
constexpr std::size_t kMaxRequestBody = 40000;
// A home table holds at most 25 entries; a put sends no more.
constexpr int kMaxEntriesPerPut = 25;
constexpr int kMaxRanksPerGet = 100;
constexpr int kMaxRank = 10000;
constexpr std::size_t kMaxNameLength = 31;
constexpr std::size_t kMaxGuidLength = 63;
constexpr std::size_t kMaxVersionLength = 127;
constexpr std::int64_t kMaxScore = 99999999;
constexpr std::int64_t kMaxLevel = 999;
constexpr std::int64_t kMaxAverageSeconds = 86400;
constexpr std::int64_t kMaxSingles = 100000;

// The four boards the game puts to and gets from.
struct BoardInfo {
    const char* name;        // "qrv", "scn", "qrv_daily", "scn_daily"
    const char* thirdField;  // "avgtime" on Quorvik boards, "singles" on Scenic ones
    bool daily;              // only entries of the last 24 hours of server time count
};
const BoardInfo* FindBoard(std::string_view name);

struct ScoreEntry {
    std::string name;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int32_t third = 0;
    std::string gameGuid;
    std::string installGuid;
    std::int64_t progStart = 0;  // FILETIMEs of the client, kept as sent
    std::int64_t gameStart = 0;
    std::int64_t gameEnd = 0;
};

struct PutRequest {
    const BoardInfo* board = nullptr;
    std::vector<ScoreEntry> entries;  // entries[k - 1] came with field index k
};

struct GetRequest {
    const BoardInfo* board = nullptr;
    int first = 0;  // ranks first..last, counted from 1
    int last = 0;
};

using LeaderBoardRequest = std::variant<PutRequest, GetRequest>;

struct PictureListRequest {
    std::int64_t lastTime = 0;  // seconds since 1601 UTC: pictures added after it are new
};

// "action=decrypt&type=tolenc1&key=0&data=<letters>" back to its text; false (with a reason)
// for anything else, a failed check, or a text with characters outside 32..126.
bool UnwrapRequest(std::string_view body, std::string& text, std::string& error);

// The escaping of a field value: & = [ ] as a backslash and three octal digits, a backslash
// doubled. Unescaping turns a backslash and three octal digits of 1..127 back into that
// character; any other backslash stays.
std::string EscapeFieldValue(std::string_view value);
std::string UnescapeFieldValue(std::string_view value);

// One field of "key=value&key[3]=value&..."; index 0 for a key without a number. Numbered
// values are unescaped.
struct FormField {
    std::string key;
    int index = 0;
    std::string value;
};
bool ParseForm(std::string_view text, std::vector<FormField>& fields, std::string& error);

bool ParseLeaderBoardRequest(std::string_view text, LeaderBoardRequest& request, std::string& error);
bool ParsePictureListRequest(std::string_view text, PictureListRequest& request, std::string& error);

// Answers in plain text; every one starts "retval=ok&", so the shortest still passes the
// client's length rule. The leader board sends them through ScrambleAnswer.
std::string PutAnswer(const std::vector<int>& ranks);
std::string GetAnswer(const BoardInfo& board, const std::vector<ScoreEntry>& entries);
std::string PictureListAnswer(const std::vector<std::string>& urls);
std::string ScrambleAnswer(std::string_view text);

// "{%X-%X-...}" as the game makes them: a 32-bit, two 16-bit and eight 8-bit parts in upper-case
// hexadecimal without leading zeros.
bool IsGameGuid(std::string_view text);

}  // namespace server
