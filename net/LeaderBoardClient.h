#pragma once
// One leader-board request at a time: a text of numbered form fields "name[i]=value&" with an
// action line, handed to the server-post queue, polled, and read back field by field. The same
// field text, scrambled, stores a home score table in the settings file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/TolServerPost.h"

// The result codes of the client's operations.
enum LeaderBoardResult : int {
    LBR_RUNNING = 1,        // request queued (start) / still running (poll)
    LBR_DONE = 2,
    LBR_CANCELLED = 3,      // cancelled, or the post's deadline passed
    LBR_REFUSED = 4,        // an answer was refused after all tries
    LBR_TRIESOVER = 5,
    LBR_TRIESOVERATONCE = 6,
    LBR_NOTINITIALISED = 7,
    LBR_BADARGUMENTS = 8,
    LBR_POSTREFUSED = 11,
    LBR_PENDING = 12,       // a request is already pending
    LBR_NOTHINGTOSEND = 13,
    LBR_NOREQUEST = 14,
};

// "&" "=" "[" "]" become a backslash and their three octal digits, a backslash two of them.
// False when the result and its terminator do not fit `room` bytes.
bool EscapeFieldValue(const char* value, char* out, std::size_t room);
// Two backslashes give one; a backslash and three octal digits of a value 1..127 give that
// character; any other backslash stays.
bool UnescapeFieldValue(const char* value, char* out, std::size_t room);

class CLeaderBoardClient {
public:
    static constexpr std::size_t kAnswerSize = 49152;
    static constexpr std::size_t kRequestSize = 16384;
    static constexpr std::size_t kPutAnswerSize = 16384;
    static constexpr std::size_t kStoredTextSize = 16384;  // of the unscrambled settings text
    static constexpr std::size_t kMaxFieldText = 128;
    static constexpr std::size_t kMaxEscapedValue = 512;
    static constexpr int kTimeOutSeconds = 90;
    static constexpr int kTries = 3;
    static constexpr int kSecondsBetweenTries = 10;

    CLeaderBoardClient();
    ~CLeaderBoardClient();
    CLeaderBoardClient(const CLeaderBoardClient&) = delete;
    CLeaderBoardClient& operator=(const CLeaderBoardClient&) = delete;

    bool Init(CTolServerPost* serverPost, const char* host, const char* objectPath, const char* gameCode, const char* version);
    int Term();

    void ClearRequest() { m_sRequest.clear(); }
    void ClearAnswer() { m_Answer[0] = '\0'; }
    bool AddField(int index, const char* name, const char* value);
    bool AddFieldInt(int index, const char* name, int value);
    bool AddFieldInt64(int index, const char* name, std::int64_t value);
    bool AddFieldBool(int index, const char* name, bool value);

    int BeginPutToServer(const char* board, int highlightIndex, int* rankOutput);
    int BeginGetFromServer(const char* board, int firstRank, int lastRank);
    int Poll();
    int Cancel();

    bool GetField(int index, const char* name, char* out, std::size_t room) const;
    int GetFieldInt(int index, const char* name, int defaultValue) const;
    std::int64_t GetFieldInt64(int index, const char* name, std::int64_t defaultValue) const;
    bool GetFieldBool(int index, const char* name, bool defaultValue) const;
    // The value of `key` followed by "=" in `text`, up to "&" or a character outside 32..127,
    // unescaped into `out` (cut to fit, always terminated).
    static bool FindValue(const char* text, const char* key, char* out, std::size_t room);

    bool LoadFromIni(const char* board, const char* iniPath, const char* section);
    bool SaveToIni(const char* board, const char* iniPath, const char* section);

    bool IsInitialised() const { return m_bInitialised; }
    const std::string& RequestText() const { return m_sRequest; }

private:
    int m_nHighlightIndex = 0;
    int* m_pRankOutput = nullptr;
    std::unique_ptr<char[]> m_Answer;
    std::string m_sRequest;
    std::unique_ptr<char[]> m_PutAnswer;
    std::string m_sHost, m_sObjectPath, m_sGameCode, m_sVersion;
    CTolServerPost* m_pServerPost = nullptr;
    CTolServerPost::Handle m_hPost = 0;
    bool m_bInitialised = false;
};
