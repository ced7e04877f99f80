/*
 * Builds a request text from numbered, escaped fields, sends it through the server-post queue and
 * reads the answer back field by field. A put collects its fields with AddField first, then runs
 * BeginPutToServer and Poll until the result is no longer LBR_RUNNING; a get starts with
 * BeginGetFromServer and leaves its answer for the GetField calls. A non-zero post handle marks
 * the one request under way and blocks a second. SaveToIni stores the same request text scrambled,
 * and LoadFromIni unscrambles it into the answer buffer, so stored and fetched tables are read
 * alike.
 */
#include "net/LeaderBoardClient.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "app/Codec.h"
#include "platform/ini.h"

namespace {

// Room kept behind the fields for the action line of a put.
constexpr std::size_t kActionLineRoom = 1024;
constexpr std::size_t kIniValueSize = 49152;
constexpr std::size_t kMaxCopiedText = 255;

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

std::string Cut(const char* text) { return std::string(text).substr(0, kMaxCopiedText); }

}  // namespace

// The escaped characters are those that delimit fields, so a value such as "score[2]=9" cannot
// pass for a key when FindValue searches the text. After a failure `out` may hold an unterminated
// part of the result.
bool EscapeFieldValue(const char* value, char* out, std::size_t room)
{
    if (!value || !out || room == 0)
        return false;
    std::size_t n = 0;
    for (const char* p = value; *p; ++p) {
        char piece[5] = {*p, '\0'};
        switch (*p) {
        case '&':
        case '=':
        case '[':
        case ']':
            // '&' is code 38 and becomes \046; these four characters and the terminator fill
            // `piece` exactly.
            std::snprintf(piece, sizeof piece, "\\%03o", static_cast<unsigned char>(*p));
            break;
        case '\\':
            std::strcpy(piece, "\\\\");
            break;
        default:
            break;
        }
        const std::size_t length = std::strlen(piece);
        if (n + length + 1 > room)
            return false;
        std::memcpy(out + n, piece, length);
        n += length;
    }
    out[n] = '\0';
    return true;
}

// The result is never longer than the value, so an output buffer as large as the input always
// suffices.
bool UnescapeFieldValue(const char* value, char* out, std::size_t room)
{
    if (!value || !out || room == 0)
        return false;
    std::size_t n = 0;
    for (const char* p = value; *p;) {
        char c = *p;
        std::size_t used = 1;
        if (c == '\\' && p[1] == '\\') {
            used = 2;
        } else if (c == '\\' && IsOctal(p[1]) && IsOctal(p[2]) && IsOctal(p[3])) {
            // For \046 this gives 0 * 64 + 4 * 8 + 6 = 38, the '&'. With \000 or a code above 127
            // the backslash is copied alone and its digits follow as plain text.
            const int code = (p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0');
            if (code >= 1 && code <= 127) {
                c = static_cast<char>(code);
                used = 4;
            }
        }
        if (n + 2 > room)
            return false;
        out[n++] = c;
        p += used;
    }
    out[n] = '\0';
    return true;
}

CLeaderBoardClient::CLeaderBoardClient()
    : m_Answer(std::make_unique<char[]>(kAnswerSize)), m_PutAnswer(std::make_unique<char[]>(kPutAnswerSize))
{
}

CLeaderBoardClient::~CLeaderBoardClient() { Term(); }

bool CLeaderBoardClient::Init(CTolServerPost* serverPost, const char* host, const char* objectPath, const char* gameCode,
                              const char* version)
{
    if (!serverPost || !host || !objectPath || !gameCode || !version)
        return false;
    if (m_bInitialised)
        Term();
    m_pServerPost = serverPost;
    m_sHost = Cut(host);
    m_sObjectPath = Cut(objectPath);
    m_sGameCode = Cut(gameCode);
    m_sVersion = Cut(version);
    m_hPost = 0;
    m_sRequest.clear();
    m_Answer[0] = m_PutAnswer[0] = '\0';
    m_bInitialised = true;
    return true;
}

// Cancels a pending post before the queue pointer is dropped, since that post was given an answer
// buffer owned by this object. Returns LBR_CANCELLED in that case, else 0.
int CLeaderBoardClient::Term()
{
    const int result = m_bInitialised && m_hPost ? Cancel() : 0;
    m_bInitialised = false;
    m_pServerPost = nullptr;
    return result;
}

bool CLeaderBoardClient::AddField(int index, const char* name, const char* value)
{
    // Index 0 is refused, while a negative index is accepted here although GetField reads from 1
    // upwards.
    if (!m_bInitialised || !name || !value || !*name || std::strlen(name) > kMaxFieldText || std::strlen(value) > kMaxFieldText ||
        index == 0)
        return false;
    char escaped[kMaxEscapedValue];
    if (!EscapeFieldValue(value, escaped, sizeof escaped))
        return false;
    char field[kMaxFieldText + kMaxEscapedValue + 32];
    const int length = std::snprintf(field, sizeof field, "%s[%i]=%s&", name, index, escaped);
    // A field that would crowd out the action line is refused, not cut.
    if (length < 0 || m_sRequest.size() + static_cast<std::size_t>(length) + kActionLineRoom > kRequestSize)
        return false;
    // The trailing '&' of each field lets the next field, or the action line, be appended
    // directly. Fields stop at 16384 - 1024 = 15360 bytes, and the action line adds at most 1023
    // more, which leaves a byte for the terminator.
    m_sRequest += field;
    return true;
}

bool CLeaderBoardClient::AddFieldInt(int index, const char* name, int value) { return AddField(index, name, std::to_string(value).c_str()); }

bool CLeaderBoardClient::AddFieldInt64(int index, const char* name, std::int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return AddField(index, name, text);
}

bool CLeaderBoardClient::AddFieldBool(int index, const char* name, bool value) { return AddField(index, name, value ? "true" : "false"); }

// `rankOutput` is kept until Poll sees the post succeed, so it must stay valid that long; it may
// be null when no rank is wanted.
int CLeaderBoardClient::BeginPutToServer(const char* board, int highlightIndex, int* rankOutput)
{
    if (!m_bInitialised)
        return LBR_NOTINITIALISED;
    if (m_hPost)
        return LBR_PENDING;
    if (!board || !*board)
        return LBR_BADARGUMENTS;
    if (m_sRequest.empty())
        return LBR_NOTHINGTOSEND;
    m_nHighlightIndex = highlightIndex;
    m_pRankOutput = rankOutput;
    char action[kActionLineRoom];
    std::snprintf(action, sizeof action, "action=%s&game=%s&board=%s&version=%s", "addscores", m_sGameCode.c_str(), board,
                  m_sVersion.c_str());
    m_sRequest += action;
    m_PutAnswer[0] = '\0';
    if (!m_pServerPost->Post(m_sHost.c_str(), m_sObjectPath.c_str(), m_sRequest.c_str(), 0, m_PutAnswer.get(), kPutAnswerSize,
                             &m_hPost, kTimeOutSeconds, kTries, kSecondsBetweenTries)) {
        m_hPost = 0;
        return LBR_POSTREFUSED;
    }
    return LBR_RUNNING;
}

// Ranks are inclusive, so 1 and 20 ask for twenty entries. The request is built apart from
// m_sRequest, so fields already collected are not sent with it.
int CLeaderBoardClient::BeginGetFromServer(const char* board, int firstRank, int lastRank)
{
    if (!m_bInitialised)
        return LBR_NOTINITIALISED;
    if (m_hPost)
        return LBR_PENDING;
    if (!board || !*board || firstRank == 0 || lastRank < firstRank)
        return LBR_BADARGUMENTS;
    // Without a highlight index Poll does not look for a rank in the put answer left by an earlier
    // request.
    m_nHighlightIndex = 0;
    m_pRankOutput = nullptr;
    m_Answer[0] = '\0';
    char request[kActionLineRoom];
    std::snprintf(request, sizeof request, "action=getscores&board=%s&game=%s&version=%s&start=%i&end=%i", board,
                  m_sGameCode.c_str(), m_sVersion.c_str(), firstRank, lastRank);
    if (!m_pServerPost->Post(m_sHost.c_str(), m_sObjectPath.c_str(), request, 0, m_Answer.get(), kAnswerSize, &m_hPost,
                             kTimeOutSeconds, kTries, kSecondsBetweenTries)) {
        m_hPost = 0;
        return LBR_POSTREFUSED;
    }
    return LBR_RUNNING;
}

// A final result is reported once: the handle is released with it, and the next call returns
// LBR_NOREQUEST.
int CLeaderBoardClient::Poll()
{
    if (!m_bInitialised)
        return LBR_NOTINITIALISED;
    if (!m_hPost)
        return LBR_NOREQUEST;
    const int state = m_pServerPost->GetPostState(m_hPost);
    if (state == CTolServerPost::kStateRunning)
        return LBR_RUNNING;
    // Releasing before the answer is read is possible because the answer lies in this object's own
    // buffer.
    m_pServerPost->ReleasePost(m_hPost);
    m_hPost = 0;
    // These three states are returned unchanged, so their numbers must agree with the LBR_ codes
    // callers compare against. Any other failure becomes LBR_REFUSED.
    if (state != CTolServerPost::kStateSucceeded)
        return state == CTolServerPost::kStateCancelled || state == CTolServerPost::kStateTriesOver ||
                       state == CTolServerPost::kStateTriesOverAtOnce
                   ? state
                   : LBR_REFUSED;
    // With highlight index 3 the answer is searched for "rank[3]="; if it is absent the caller's
    // variable keeps its value.
    if (m_nHighlightIndex > 0 && m_pRankOutput) {
        char key[kMaxFieldText + 16];
        std::snprintf(key, sizeof key, "rank[%i]", m_nHighlightIndex);
        char rank[256];
        if (FindValue(m_PutAnswer.get(), key, rank, sizeof rank))
            *m_pRankOutput = std::atoi(rank);
    }
    m_sRequest.clear();
    return LBR_DONE;
}

int CLeaderBoardClient::Cancel()
{
    if (!m_bInitialised)
        return LBR_NOTINITIALISED;
    if (!m_hPost)
        return LBR_NOREQUEST;
    m_pServerPost->CancelPost(m_hPost);
    m_pServerPost->ReleasePost(m_hPost);
    m_hPost = 0;
    return LBR_CANCELLED;
}

// For the key "name[1]" the text "name[1]=A\046B&score[1]=5" gives "A&B": the raw '&' ends the
// value, the escaped one belongs to it. A key at the very end of the text counts as not found, but
// "name[1]=&" is found with an empty value.
bool CLeaderBoardClient::FindValue(const char* text, const char* key, char* out, std::size_t room)
{
    if (!text || !key || !out || room == 0)
        return false;
    const std::string pattern = std::string(key) + "=";
    const char* found = std::strstr(text, pattern.c_str());
    if (!found)
        return false;
    const char* value = found + pattern.size();
    if (!*value)
        return false;
    std::size_t length = 0;
    // The casts matter where char is signed: bytes above 127 would otherwise compare as negative.
    while (value[length] && value[length] != '&' && static_cast<unsigned char>(value[length]) >= 32 &&
           static_cast<unsigned char>(value[length]) <= 127)
        ++length;
    // At most room - 1 characters and the terminator.
    std::vector<char> raw(value, value + std::min(length, room - 1));
    raw.push_back('\0');
    if (!UnescapeFieldValue(raw.data(), out, room))
        out[0] = '\0';
    return true;
}

bool CLeaderBoardClient::GetField(int index, const char* name, char* out, std::size_t room) const
{
    if (!m_bInitialised || index <= 0 || !name || !*name || !out || room == 0)
        return false;
    out[0] = '\0';
    char key[kMaxFieldText + 16];
    // The name is cut at 128 characters, so that with the brackets, up to ten digits and the
    // terminator the key fits its buffer.
    std::snprintf(key, sizeof key, "%.128s[%i]", name, index);
    return FindValue(m_Answer.get(), key, out, room);
}

// The default stands for a field that is not found; one that is present but empty or not numeric
// gives 0.
int CLeaderBoardClient::GetFieldInt(int index, const char* name, int defaultValue) const
{
    char text[64];
    return GetField(index, name, text, sizeof text) ? std::atoi(text) : defaultValue;
}

std::int64_t CLeaderBoardClient::GetFieldInt64(int index, const char* name, std::int64_t defaultValue) const
{
    char text[64];
    return GetField(index, name, text, sizeof text) ? std::strtoll(text, nullptr, 10) : defaultValue;
}

// Any found text other than "true", in whatever case, gives false rather than the default.
bool CLeaderBoardClient::GetFieldBool(int index, const char* name, bool defaultValue) const
{
    char text[64];
    return GetField(index, name, text, sizeof text) ? strcasecmp(text, "true") == 0 : defaultValue;
}

// The answer is emptied first, so after a failure the GetField calls find nothing instead of
// fields from an earlier answer.
bool CLeaderBoardClient::LoadFromIni(const char* board, const char* iniPath, const char* section)
{
    m_Answer[0] = '\0';
    if (!board || !iniPath || !section)
        return false;
    std::vector<char> value(kIniValueSize + 1);
    if (GetPrivateProfileStringA(section, board, "", value.data(), static_cast<DWORD>(value.size()), iniPath) == 0)
        return false;
    if (!UnwrapScrambledText(value.data(), m_Answer.get(), kStoredTextSize, 0)) {
        m_Answer[0] = '\0';
        return false;
    }
    return true;
}

// Needs the fields added beforehand. The closing line is appended to the request itself and
// remains there afterwards, so ClearRequest has to come before a new set of fields.
bool CLeaderBoardClient::SaveToIni(const char* board, const char* iniPath, const char* section)
{
    if (!board || !iniPath || !section)
        return false;
    char storage[kActionLineRoom];
    std::snprintf(storage, sizeof storage, "game=%s&board=%s&version=%s", m_sGameCode.c_str(), board, m_sVersion.c_str());
    m_sRequest += storage;
    std::vector<char> scrambled(kIniValueSize);
    if (!BuildScrambledRequest(m_sRequest.c_str(), scrambled.data(), scrambled.size(), 0))
        return false;
    return WritePrivateProfileStringA(section, board, scrambled.data(), iniPath) != 0;
}
