/*
 * Turns scrambled request bodies into checked request structures and turns results back into
 * answer text. UnwrapRequest gives the plain form text, ParseForm splits it into fields, and the
 * two request parsers load those into a FieldMap, from which they pull typed, range-checked
 * values. Answers go the other way: AppendField escapes and numbers the values, and ScrambleAnswer
 * wraps the finished text. No state is kept between calls. A failing parser returns false with a
 * reason in its error argument, and that reason is worded so that it can be sent to the client.
 */
#include "server/Protocol.h"

#include <charconv>
#include <map>
#include <memory>

#include "app/Codec.h"

namespace server {

namespace {

constexpr std::string_view kRequestPrefix = "action=decrypt&type=tolenc1&key=0&data=";
// With 25 entries of ten numbered fields and four plain ones a full put has 254 fields, so 300
// leaves some slack while still bounding the work for one request.
constexpr std::size_t kMaxFields = 300;  // ten per entry of a full put and the action line
constexpr std::size_t kMaxKeyLength = 32;

// FindBoard hands out pointers into this table. It has static storage, so requests can keep such a
// pointer without owning it.
constexpr BoardInfo kBoards[] = {
    {"qrv", "avgtime", false},
    {"scn", "singles", false},
    {"qrv_daily", "avgtime", true},
    {"scn_daily", "singles", true},
};

// Bytes above 127 fail whether char is signed or not: as signed they are negative and fall below
// 32, as unsigned they exceed 126. Empty text passes, so callers that need content test for it
// themselves.
bool IsPrintable(std::string_view text)
{
    for (char c : text)
        if (c < 32 || c > 126)
            return false;
    return true;
}

bool IsHexUpper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Takes a decimal number that fills the whole text and lies in low..high. The longest 64-bit
// value, a minus sign and 19 digits, has 20 characters. A leading plus sign or a space is refused,
// because from_chars accepts neither, and out is written only on success.
bool ParseInt(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& out)
{
    if (text.empty() || text.size() > 20)
        return false;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text: "12x" parses as 12 but stops at the x and is
    // refused. Overflow shows up in ec.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// The fields of one request by key; a key may come once.
class FieldMap {
public:
    // Entries are keyed by name and index together, so "name[1]" and "name[2]" live side by side
    // while a second "name[1]" fails.
    bool Load(std::string_view text, std::string& error)
    {
        std::vector<FormField> fields;
        if (!ParseForm(text, fields, error))
            return false;
        for (FormField& f : fields) {
            // The key is copied into the pair rather than moved, because the message below still
            // needs it when the insertion fails.
            if (!m_fields.emplace(std::make_pair(f.key, f.index), std::move(f.value)).second) {
                error = "field " + f.key + " repeated";
                return false;
            }
        }
        return true;
    }

    const std::string* Find(const std::string& key, int index = 0) const
    {
        const auto it = m_fields.find({key, index});
        return it == m_fields.end() ? nullptr : &it->second;
    }

    // A field that is present but empty counts as found; the callers decide whether empty is
    // acceptable.
    bool Text(const char* key, std::string& out, std::string& error, int index = 0) const
    {
        const std::string* value = Find(key, index);
        if (!value) {
            error = std::string("missing ") + key;
            return false;
        }
        out = *value;
        return true;
    }

    bool Number(const char* key, std::int64_t low, std::int64_t high, std::int64_t& out, std::string& error,
                int index = 0) const
    {
        std::string text;
        if (!Text(key, text, error, index))
            return false;
        if (!ParseInt(text, low, high, out)) {
            error = std::string("bad ") + key;
            return false;
        }
        return true;
    }

    // Fails when a field other than the allowed plain keys and numbered names is present.
    bool OnlyKnown(std::initializer_list<std::string_view> plain, std::initializer_list<std::string_view> numbered,
                   std::string& error) const
    {
        for (const auto& [key, value] : m_fields) {
            // Index 0 marks a key without a number, so it selects the list to check against.
            // Passing an empty numbered list therefore refuses numbered fields altogether.
            const auto& known = key.second == 0 ? plain : numbered;
            bool found = false;
            for (std::string_view k : known)
                found = found || k == key.first;
            if (!found) {
                error = "unknown field " + key.first;
                return false;
            }
        }
        return true;
    }

    // Gives 0 when there are only plain fields. The put parser takes the result as its entry
    // count, and a gap in the numbering shows up later as a missing field.
    int HighestIndex() const
    {
        int highest = 0;
        for (const auto& [key, value] : m_fields)
            highest = std::max(highest, key.second);
        return highest;
    }

private:
    std::map<std::pair<std::string, int>, std::string> m_fields;
};

// The version has to be 1 to 127 characters long but is not passed on. The board pointer may
// already be set when a later check fails, so it counts only when the result is true.
bool ReadBoard(const FieldMap& fields, const BoardInfo*& board, std::string& error)
{
    std::string name, game, version;
    if (!fields.Text("board", name, error) || !fields.Text("game", game, error) ||
        !fields.Text("version", version, error))
        return false;
    board = FindBoard(name);
    if (!board) {
        error = "unknown board";
        return false;
    }
    if (game != "bk") {
        error = "unknown game";
        return false;
    }
    if (version.empty() || version.size() > kMaxVersionLength) {
        error = "bad version";
        return false;
    }
    return true;
}

// Reads the ten fields that carry this index. The entry can be partly filled on failure, which is
// harmless to the caller because it drops the whole put then.
bool ReadEntry(const FieldMap& fields, const BoardInfo& board, int index, ScoreEntry& entry, std::string& error)
{
    std::int64_t score, level, third, progStart, gameStart, gameEnd;
    std::string demo;
    // The first letter tells "avgtime" from "singles" and picks the limit, 86400 or 100000. A
    // board with a new third field needs this choice looked at again.
    const std::int64_t thirdHigh = board.thirdField[0] == 'a' ? kMaxAverageSeconds : kMaxSingles;
    if (!fields.Text("name", entry.name, error, index) || !fields.Number("score", 0, kMaxScore, score, error, index) ||
        !fields.Number("level", 1, kMaxLevel, level, error, index) ||
        !fields.Number(board.thirdField, 0, thirdHigh, third, error, index) ||
        !fields.Text("gameguid", entry.gameGuid, error, index) ||
        !fields.Text("installguid", entry.installGuid, error, index) ||
        !fields.Number("progstart", 0, INT64_MAX, progStart, error, index) ||
        !fields.Number("gamestart", 0, INT64_MAX, gameStart, error, index) ||
        !fields.Number("gameend", 0, INT64_MAX, gameEnd, error, index) || !fields.Text("demo", demo, error, index))
        return false;
    // The test is repeated here because the value has been unescaped since UnwrapRequest checked
    // the text: a name holding \012 was printable then and contains a line feed now.
    if (entry.name.empty() || entry.name.size() > kMaxNameLength || !IsPrintable(entry.name)) {
        error = "bad name";
        return false;
    }
    // The pattern also bounds the length: 32 digits, ten dashes and two braces make at most 44
    // characters.
    if (!IsGameGuid(entry.gameGuid) || !IsGameGuid(entry.installGuid)) {
        error = "bad guid";
        return false;
    }
    // The game records no demo games; an entry that says otherwise was not made by it.
    if (demo != "false") {
        error = "bad demo";
        return false;
    }
    // The narrowing loses nothing, as the limits used above, at most 99999999, fit in 32 bits.
    entry.score = static_cast<std::int32_t>(score);
    entry.level = static_cast<std::int32_t>(level);
    entry.third = static_cast<std::int32_t>(third);
    entry.progStart = progStart;
    entry.gameStart = gameStart;
    entry.gameEnd = gameEnd;
    return true;
}

// Rank 7 for entry 3 is appended as "rank[3]=7&". The key goes out as it is, so it must be one of
// the fixed lower-case names; only the value is escaped.
void AppendField(std::string& out, const char* key, int index, std::string_view value)
{
    out += key;
    out += '[';
    out += std::to_string(index);
    out += "]=";
    out += EscapeFieldValue(value);
    out += '&';
}

}  // namespace

// Compares exactly, with case, and returns null for an unknown name.
const BoardInfo* FindBoard(std::string_view name)
{
    for (const BoardInfo& board : kBoards)
        if (name == board.name)
            return &board;
    return nullptr;
}

bool UnwrapRequest(std::string_view body, std::string& text, std::string& error)
{
    if (body.size() > kMaxRequestBody) {
        error = "body too long";
        return false;
    }
    // substr gives a shorter view for a body shorter than the prefix, so that case simply compares
    // unequal.
    if (body.substr(0, kRequestPrefix.size()) != kRequestPrefix) {
        error = "not the scrambled form";
        return false;
    }
    // UnscrambleData takes a pointer without a length, so it needs the terminating zero that a
    // string has and a view may lack.
    const std::string letters(body.substr(kRequestPrefix.size()));
    if (letters.size() < 4 || letters.size() % 2 != 0) {
        error = "bad scramble";
        return false;
    }
    for (char c : letters) {
        if (c < 'a' || c > 'z') {
            error = "bad scramble";
            return false;
        }
    }
    // Two letters carry one byte, so half the letter count is enough room for the result.
    const std::size_t room = letters.size() / 2;
    const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[room]);
    std::size_t length = 0;
    if (!UnscrambleData(letters.c_str(), bytes.get(), room, &length, 0)) {
        error = "bad scramble";
        return false;
    }
    text.assign(reinterpret_cast<const char*>(bytes.get()), length);
    if (!IsPrintable(text)) {
        error = "characters outside 32..126";
        return false;
    }
    return true;
}

std::string EscapeFieldValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': out += "\\046"; break;
        case '=': out += "\\075"; break;
        case '[': out += "\\133"; break;
        case ']': out += "\\135"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

// Scans once from left to right and does not look again at what it has produced, so an unescaped
// character cannot become part of another escape.
std::string UnescapeFieldValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // The doubled backslash has to be tested before the octal form: two backslashes followed
        // by 046 stand for the text \046, not for a backslash and an ampersand.
        if (i + 1 < value.size() && value[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        if (i + 3 < value.size()) {
            int code = 0;
            bool octal = true;
            for (std::size_t k = 1; k <= 3; ++k) {
                const char d = value[i + k];
                octal = octal && d >= '0' && d <= '7';
                // For 046 the code runs 0, 4, 38, which is the ampersand. A character that is no
                // octal digit spoils the sum, but the flag then keeps it from being used.
                code = code * 8 + (d - '0');
            }
            // Three octal digits can reach 511, so the range is checked as well; zero is left out
            // and keeps its backslash form.
            if (octal && code >= 1 && code <= 127) {
                out += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        out += '\\';
    }
    return out;
}

bool ParseForm(std::string_view text, std::vector<FormField>& fields, std::string& error)
{
    fields.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('&', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view part = text.substr(pos, end - pos);
        // After the last part this lands one past the end of the text, which ends the loop.
        pos = end + 1;
        // Lets a trailing or doubled ampersand pass: "a=1&&b=2&" gives two fields.
        if (part.empty())
            continue;
        if (fields.size() == kMaxFields) {
            error = "too many fields";
            return false;
        }
        const std::size_t equals = part.find('=');
        // Exactly one equals sign is allowed, so a value that contains one has to arrive escaped.
        if (equals == std::string_view::npos || part.find('=', equals + 1) != std::string_view::npos) {
            error = "malformed field";
            return false;
        }
        std::string_view key = part.substr(0, equals);
        FormField field;
        const std::size_t bracket = key.find('[');
        if (bracket != std::string_view::npos) {
            std::int64_t index = 0;
            // The closing bracket is tested first, since the length computed next would wrap
            // around for a key ending in the opening one. An empty index fails in ParseInt, and a
            // leading zero is refused so that "name[07]" cannot stand for "name[7]".
            if (key.back() != ']' ||
                !ParseInt(key.substr(bracket + 1, key.size() - bracket - 2), 1, kMaxEntriesPerPut, index) ||
                key[bracket + 1] == '0') {
                error = "bad field index";
                return false;
            }
            field.index = static_cast<int>(index);
            key = key.substr(0, bracket);
        }
        if (key.empty() || key.size() > kMaxKeyLength) {
            error = "bad field name";
            return false;
        }
        for (char c : key) {
            if (c < 'a' || c > 'z') {
                error = "bad field name";
                return false;
            }
        }
        field.key = std::string(key);
        const std::string_view value = part.substr(equals + 1);
        // Plain values keep their backslashes as sent, because only numbered ones are escaped.
        field.value = field.index ? UnescapeFieldValue(value) : std::string(value);
        fields.push_back(std::move(field));
    }
    return true;
}

// The request is assigned only after everything has passed, so a failure leaves the caller's value
// as it was.
bool ParseLeaderBoardRequest(std::string_view text, LeaderBoardRequest& request, std::string& error)
{
    FieldMap fields;
    if (!fields.Load(text, error))
        return false;
    std::string action;
    if (!fields.Text("action", action, error))
        return false;
    if (action == "getscores") {
        GetRequest get;
        std::int64_t first, last;
        if (!fields.OnlyKnown({"action", "board", "game", "version", "start", "end"}, {}, error) ||
            !ReadBoard(fields, get.board, error) || !fields.Number("start", 1, kMaxRank, first, error) ||
            !fields.Number("end", 1, kMaxRank, last, error))
            return false;
        // The range includes both ends: 1..100 has a difference of 99 and passes, 1..101 is
        // refused.
        if (last < first || last - first >= kMaxRanksPerGet) {
            error = "bad rank range";
            return false;
        }
        get.first = static_cast<int>(first);
        get.last = static_cast<int>(last);
        request = std::move(get);
        return true;
    }
    if (action != "addscores") {
        error = "unknown action";
        return false;
    }
    PutRequest put;
    // ReadBoard must come first, because the list of known names uses the board's third field. An
    // "avgtime" field in a put to a "singles" board is thus an unknown field.
    if (!ReadBoard(fields, put.board, error) ||
        !fields.OnlyKnown({"action", "board", "game", "version"},
                          {"name", "score", "level", put.board->thirdField, "gameguid", "installguid", "progstart",
                           "gamestart", "gameend", "demo"},
                          error))
        return false;
    const int count = fields.HighestIndex();
    if (count == 0) {
        error = "no entries";
        return false;
    }
    // ParseForm refuses an index above 25, so the client cannot make this allocation large.
    put.entries.resize(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        std::string reason;
        // With fields for entries 1 and 3 only, the second turn fails and reports "entry 2:
        // missing name".
        if (!ReadEntry(fields, *put.board, k, put.entries[static_cast<std::size_t>(k - 1)], reason)) {
            error = "entry " + std::to_string(k) + ": " + reason;
            return false;
        }
    }
    request = std::move(put);
    return true;
}

bool ParsePictureListRequest(std::string_view text, PictureListRequest& request, std::string& error)
{
    FieldMap fields;
    std::string action, guid;
    std::int64_t limit, next, lastTime, thisTime;
    if (!fields.Load(text, error) ||
        !fields.OnlyKnown({"action", "limit", "nextimage", "lasttime", "thistime", "installguid"}, {}, error) ||
        !fields.Text("action", action, error) || !fields.Number("limit", 0, kMaxRank, limit, error) ||
        !fields.Number("nextimage", 0, 100000, next, error) ||
        !fields.Number("lasttime", 0, INT64_MAX, lastTime, error) ||
        !fields.Number("thistime", 0, INT64_MAX, thisTime, error) || !fields.Text("installguid", guid, error))
        return false;
    if (action != "get") {
        error = "unknown action";
        return false;
    }
    if (guid.size() > kMaxGuidLength) {
        error = "bad guid";
        return false;
    }
    // The other values had to be present and in range, but the last time is the one the listing
    // needs.
    request.lastTime = lastTime;
    return true;
}

// Ranks 3 and 12 give "retval=ok&rank[1]=3&rank[2]=12&", so the order of the ranks must match the
// order of the put's entries.
std::string PutAnswer(const std::vector<int>& ranks)
{
    std::string out = "retval=ok&";
    for (std::size_t i = 0; i < ranks.size(); ++i)
        AppendField(out, "rank", static_cast<int>(i + 1), std::to_string(ranks[i]));
    return out;
}

// The field index counts positions in this answer from 1 and is not the rank: in an answer to
// ranks 51..60 the first entry still has index 1.
std::string GetAnswer(const BoardInfo& board, const std::vector<ScoreEntry>& entries)
{
    std::string out = "retval=ok&";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ScoreEntry& e = entries[i];
        const int k = static_cast<int>(i + 1);
        // The installation identity stays on the server: it is the player's, not the board's.
        AppendField(out, "name", k, e.name);
        AppendField(out, "score", k, std::to_string(e.score));
        AppendField(out, "level", k, std::to_string(e.level));
        AppendField(out, board.thirdField, k, std::to_string(e.third));
        AppendField(out, "gameguid", k, e.gameGuid);
        AppendField(out, "progstart", k, std::to_string(e.progStart));
        AppendField(out, "gamestart", k, std::to_string(e.gameStart));
        AppendField(out, "gameend", k, std::to_string(e.gameEnd));
        AppendField(out, "demo", k, "false");
    }
    return out;
}

// The items repeat one plain key and are not escaped, unlike the numbered fields of the other
// answers.
std::string PictureListAnswer(const std::vector<std::string>& urls)
{
    std::string out = "retval=ok&";
    for (const std::string& url : urls)
        out += "get=" + url + "&";
    return out;
}

// Returns an empty string when the scrambling fails.
std::string ScrambleAnswer(std::string_view text)
{
    const std::string plain(text);
    // For a ten-character text this is 39 for the prefix, 20 for the letters and 8 spare, 67 in
    // all. The spare must cover whatever is added to the letters and the terminating zero.
    std::string out(kRequestPrefix.size() + 2 * plain.size() + 8, '\0');
    if (!BuildScrambledRequest(plain.c_str(), out.data(), out.size(), 0))
        return std::string();
    // The buffer was sized generously and filled with zeros, so the text ends at the first zero.
    out.resize(out.find('\0'));
    return out;
}

bool IsGameGuid(std::string_view text)
{
    // Gives the most digits each part may have; one digit is the least, so
    // "{1A-2-3-4-5-6-7-8-9-A-B}" passes.
    constexpr int kMaxDigits[] = {8, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return false;
    std::size_t pos = 1;
    for (std::size_t part = 0; part < std::size(kMaxDigits); ++part) {
        if (part > 0) {
            // The position is at most that of the closing brace here, so the read stays inside the
            // text, and a guid with too few parts fails on that brace.
            if (text[pos] != '-')
                return false;
            ++pos;
        }
        int digits = 0;
        while (pos < text.size() - 1 && IsHexUpper(text[pos]) && digits < kMaxDigits[part]) {
            ++digits;
            ++pos;
        }
        if (digits == 0)
            return false;
    }
    // Anything left between the eleventh part and the closing brace makes the guid invalid.
    return pos == text.size() - 1;
}

}  // namespace server
