#pragma once
// Score tables: a sorted list of up to 25 entries with a board name and two leader-board
// clients (A: daily puts, gets and the settings text; B: all-time puts). The program keeps
// six: the two home tables (the player's own games, stored in [Scores] of the settings file
// and posted to the leader boards) and the daily and all-time boards of both modes, which are
// only filled by fetching them.
#include <cstdint>
#include <memory>
#include <string>

#include "net/LeaderBoardClient.h"

struct HighScoreEntry {
    char name[32] = {};
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int32_t third = 0;  // Quorvik: average seconds per completed car; Scenic: singles awarded
    char gameguid[64] = {};
    char installguid[64] = {};
    std::uint64_t progstart = 0;  // FILETIMEs
    std::uint64_t gamestart = 0;
    std::uint64_t gameend = 0;
    bool demo = true;
    std::int32_t successfulpostsdaily = 0;
    std::int32_t successfulpostsalltime = 0;

    bool Set(const char* name, int score, int level, int third, const char* gameguid, const char* installguid,
             std::uint64_t progstart, std::uint64_t gamestart, std::uint64_t gameend, bool demo, int postsDaily, int postsAllTime);
    void CopyFrom(const HighScoreEntry& other) { *this = other; }
    void Reset() { *this = HighScoreEntry{}; }
};

enum ScoreKind : std::uint8_t { SCOREKIND_AVGTIME = 0, SCOREKIND_SINGLES = 1 };

class CHighScoreMgr {
public:
    static constexpr int kMaxEntries = 25;
    static constexpr int kBoardRanks = 20;
    static constexpr const char* kObjectPath = "/TolLeaderBoard1Servlet/TolLeaderBoard1Servlet";
    static constexpr const char* kGameCode = "bk";
    // The maker's own name: kept at home, never posted.
    static constexpr const char* kMakerName = "Tolvane";
    static constexpr int kMaxPostsPerBoard = 3;

    enum CommState { COMM_NONE = 0, COMM_BUSY = 1, COMM_DONE = 2, COMM_FAILED = 3 };

    CHighScoreMgr();
    ~CHighScoreMgr();
    CHighScoreMgr(const CHighScoreMgr&) = delete;
    CHighScoreMgr& operator=(const CHighScoreMgr&) = delete;

    bool Init(const char* board, ScoreKind kind, int capacity);
    void Term();

    bool AddEntry(const char* name, int score, int level, int third, const char* gameguid, const char* installguid,
                  std::uint64_t progstart, std::uint64_t gamestart, std::uint64_t gameend, bool demo, int postsDaily,
                  int postsAllTime);
    bool AddEntryCopy(const HighScoreEntry& entry);
    void Clear();
    // The last (lowest) entry goes.
    void DropLast();
    bool SwapEntries(int i, int j);
    void Sort();
    // A full table drops its most-posted entry below rank 20; a table whose entries were never
    // posted drops its lowest entry when `newScore` ranks above it (so no new best is lost).
    void MakeRoom(int newScore, int newLevel);

    // The number of entries, or -1 when the table was not written.
    int SaveToIni(const char* iniPath);
    int LoadFromIni(const char* iniPath);

    bool BeginPutEntriesToServer();
    bool BeginGetEntriesFromServer();
    int CommPoll();
    void CommCancel();

    bool IsInitialised() const { return m_pClientA != nullptr; }
    int Count() const { return m_nCount; }
    int Capacity() const { return m_nCapacity; }
    ScoreKind Kind() const { return m_nKind; }
    const char* ThirdName() const { return m_nKind == SCOREKIND_AVGTIME ? "avgtime" : "singles"; }
    HighScoreEntry& Entry(int i) { return m_aEntries[i]; }
    const HighScoreEntry& Entry(int i) const { return m_aEntries[i]; }
    // The search cursor of AddHomeScore.
    int m_nCursor = 0;

private:
    void EndPutEntriesToServer();
    void EndGetEntriesFromServer();
    void ReadEntries(CLeaderBoardClient& client, bool keepPostCounts);
    void AddPutFields(CLeaderBoardClient& client, int index, const HighScoreEntry& e) const;
    bool IsPostable(const HighScoreEntry& e) const;

    std::unique_ptr<CLeaderBoardClient> m_pClientA;
    std::unique_ptr<CLeaderBoardClient> m_pClientB;
    bool m_bPuttingEntries = false;
    bool m_bGettingEntries = false;
    // The final results of the running request's clients, 0 while running.
    int m_nResultA = 0;
    int m_nResultB = 0;
    std::string m_sBoard;
    int m_nCount = 0;
    int m_nCapacity = kMaxEntries;
    HighScoreEntry m_aEntries[kMaxEntries];
    ScoreKind m_nKind = SCOREKIND_AVGTIME;
};

// The six tables: home Quorvik, home Scenic, daily Quorvik, daily Scenic, all-time Quorvik,
// all-time Scenic.
extern CHighScoreMgr g_aHighScoreBoards[6];
constexpr int kHomeBoards = 0, kDailyBoards = 2, kAllTimeBoards = 4;

extern HighScoreEntry* g_pNewestScoreEntry;
extern int g_nHomeRank;
extern int g_nDailyRank;
extern int g_nAllTimeRank;

// The leader-board service's base host, "name[:port]"; the rotating list adds its
// "try%i.srv%i." prefix. The ScoresHost setting; null or empty: the default, our service here.
void SetLeaderBoardHost(const char* host);
const char* LeaderBoardHost();
// "v1.0.kvo (<build time stamp>)".
std::string BuildVersionText();

int ScoreTableIndexForMode(int playMode);
CHighScoreMgr& GetScoreTableForMode(int playMode);

// What a finished game brings to the home table.
struct FinishedGame {
    int playMode = 0;
    int score = 0;
    int level = 0;
    std::uint32_t carTimeTotalMs = 0;
    std::uint32_t carsCompleted = 0;
    int singlesAwarded = 0;
    std::string gameguid;
    std::string installguid;
    std::uint64_t progstart = 0;
    std::uint64_t gamestart = 0;
};
// The game that just ended, from the game's globals and the application.
FinishedGame CurrentFinishedGame();
// Records the finished game in the home table of its mode, sets the newest entry and clears
// the three ranks; false for an empty name.
bool AddHomeScore(const char* name, const FinishedGame& game);
bool AddHomeScore(const char* name);
// The home table's [Scores] step of the settings load and save.
void LoadHomeScoreTables(const char* iniPath);
// False when a table could not be written.
bool SaveHomeScoreTables(const char* iniPath);
// The four board tables: start-up and shut-down.
void InitBoardTables();
void TermBoardTables();
