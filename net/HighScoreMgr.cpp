/*
 * Ranks finished games in tables of fixed capacity, keeps the player's own tables in an INI file
 * and exchanges entries with the leader board server. A finished game enters through AddHomeScore,
 * which makes room, adds, sorts and remembers the entry so that a later post can highlight it.
 * Server traffic is asynchronous: a Begin call starts it, CommPoll must be called until it stops
 * answering busy and runs the matching End step itself, and CommCancel abandons it. One table runs
 * one exchange at a time. Init must come first, since the clients it makes also do the INI reading
 * and writing.
 */
#include "net/HighScoreMgr.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/GameApp.h"
#include "app/SaveGames.h"
#include "app/Settings.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "net/NetLog.h"
#include "net/NetTime.h"
#include "platform/filetime.h"
#include "platform/trace.h"

// Two home tables start at kHomeBoards and four server boards at kDailyBoards; the load, save and
// set-up functions at the end depend on this split.
CHighScoreMgr g_aHighScoreBoards[6];
// Points at a slot of a table, not at a copy, so sorting or dropping entries can put another game
// there. AddHomeScore sets it again for each game.
HighScoreEntry* g_pNewestScoreEntry = nullptr;
int g_nHomeRank = 0;
// This rank and the all-time one are handed by address to the put requests, so they must outlive
// them.
int g_nDailyRank = 0;
int g_nAllTimeRank = 0;

namespace {

constexpr const char* kScoresSection = "Scores";
std::string g_sLeaderBoardHost = kDefaultServicesHost;

// Always terminates and cuts silently: "ABCDE" into 4 chars becomes "ABC". Null is stored as an
// empty text.
template <std::size_t N>
void CopyCut(char (&to)[N], const char* from)
{
    std::snprintf(to, N, "%s", from ? from : "");
}

bool IsMakerName(const char* name) { return strcasecmp(name, CHighScoreMgr::kMakerName) == 0; }

// The day is added to the end time instead of subtracting from now, so an end time ahead of the
// clock cannot wrap and counts as recent. Exactly one day old still counts.
bool WithinLastDay(const HighScoreEntry& e, std::uint64_t now) { return !(e.gameend + kFileTimeDay < now); }

// The entry ranks above another: a higher score, or the same score and a higher level.
bool RanksAbove(int score, int level, const HighScoreEntry& other)
{
    // 500 points at level 3 rank above 500 at level 2. A full tie ranks neither way, so Sort does
    // not swap the two.
    return score > other.score || (score == other.score && level > other.level);
}

}  // namespace

// Checks before it writes, so a refused call leaves the entry as it was. A score of zero is
// accepted, a negative one is not.
bool HighScoreEntry::Set(const char* newName, int newScore, int newLevel, int newThird, const char* newGameGuid,
                         const char* newInstallGuid, std::uint64_t newProgStart, std::uint64_t newGameStart,
                         std::uint64_t newGameEnd, bool newDemo, int postsDaily, int postsAllTime)
{
    if (!newName || !*newName || newScore < 0)
        return false;
    CopyCut(name, newName);
    score = newScore;
    level = newLevel;
    third = newThird;
    CopyCut(gameguid, newGameGuid);
    CopyCut(installguid, newInstallGuid);
    progstart = newProgStart;
    gamestart = newGameStart;
    gameend = newGameEnd;
    demo = newDemo;
    successfulpostsdaily = postsDaily;
    successfulpostsalltime = postsAllTime;
    return true;
}

CHighScoreMgr::CHighScoreMgr() = default;

CHighScoreMgr::~CHighScoreMgr() { Term(); }

bool CHighScoreMgr::Init(const char* board, ScoreKind kind, int capacity)
{
    if (!board || !*board)
        return false;
    const std::string version = BuildVersionText();
    // Both clients are set up in locals first: if either fails, the table keeps the clients and
    // entries it had. Two are needed because a put serves the daily and the all-time board at
    // once.
    auto a = std::make_unique<CLeaderBoardClient>();
    auto b = std::make_unique<CLeaderBoardClient>();
    if (!a->Init(&g_ServerPost, LeaderBoardHost(), kObjectPath, kGameCode, version.c_str()) ||
        !b->Init(&g_ServerPost, LeaderBoardHost(), kObjectPath, kGameCode, version.c_str()))
        return false;
    m_pClientA = std::move(a);
    m_pClientB = std::move(b);
    m_nKind = kind;
    m_nCount = 0;
    m_nCapacity = capacity > kMaxEntries ? kMaxEntries : capacity;
    m_sBoard = std::string(board).substr(0, 63);
    return true;
}

// Without clients the table refuses saving, loading and server calls until the next Init. Running
// requests are not cancelled through CommCancel here; the clients are simply destroyed.
void CHighScoreMgr::Term()
{
    for (HighScoreEntry& e : m_aEntries)
        e.Reset();
    m_pClientA.reset();
    m_pClientB.reset();
    m_bPuttingEntries = m_bGettingEntries = false;
}

// A full table refuses the game even if it would rank first; making room is up to the caller.
// Positions can change with every successful call, so indexes and pointers taken earlier no longer
// hold.
bool CHighScoreMgr::AddEntry(const char* name, int score, int level, int third, const char* gameguid, const char* installguid,
                             std::uint64_t progstart, std::uint64_t gamestart, std::uint64_t gameend, bool demo, int postsDaily,
                             int postsAllTime)
{
    if (!name || !*name || m_nCount >= m_nCapacity)
        return false;
    if (!m_aEntries[m_nCount].Set(name, score, level, third, gameguid, installguid, progstart, gamestart, gameend, demo, postsDaily,
                                  postsAllTime))
        return false;
    // Counted only once the slot has been filled, so a refused entry stays outside the table.
    ++m_nCount;
    Sort();
    return true;
}

// Unlike AddEntry this does not check the name or score of the entry it copies.
bool CHighScoreMgr::AddEntryCopy(const HighScoreEntry& entry)
{
    if (m_nCount >= m_nCapacity)
        return false;
    m_aEntries[m_nCount++].CopyFrom(entry);
    Sort();
    return true;
}

// Resets every slot up to the capacity, not just the counted ones, because saving and posting walk
// the whole capacity.
void CHighScoreMgr::Clear()
{
    for (int i = 0; i < m_nCapacity; ++i)
        m_aEntries[i].Reset();
    m_nCount = 0;
}

void CHighScoreMgr::DropLast()
{
    if (m_nCount > 0)
        m_aEntries[--m_nCount].Reset();
}

// Equal indexes succeed before the range test, even when out of range.
bool CHighScoreMgr::SwapEntries(int i, int j)
{
    if (i == j)
        return true;
    if (i < 0 || j < 0 || i >= m_nCount || j >= m_nCount)
        return false;
    std::swap(m_aEntries[i], m_aEntries[j]);
    return true;
}

// Exchange sort, best first. Scores 100, 300, 200 become 300, 100, 200 and then 300, 200, 100. The
// tables are short, and it runs after every addition.
void CHighScoreMgr::Sort()
{
    for (int i = 0; i + 1 < m_nCount; ++i)
        for (int j = i + 1; j < m_nCount; ++j)
            if (RanksAbove(m_aEntries[j].score, m_aEntries[j].level, m_aEntries[i]))
                SwapEntries(i, j);
}

// Frees a slot of a full table for a new game, or leaves the table full if no entry may go. The
// entry dropped is the one below the first kBoardRanks places that has been posted most often.
void CHighScoreMgr::MakeRoom(int newScore, int newLevel)
{
    if (m_nCapacity < kBoardRanks || m_nCount < m_nCapacity)
        return;
    int most = -1, mostPosts = 0;
    // Starting here protects the top places. The strict comparison picks the higher placed of two
    // entries with equal posts, and passes over those never posted.
    for (int i = kBoardRanks; i < m_nCount; ++i) {
        const int posts = m_aEntries[i].successfulpostsdaily + m_aEntries[i].successfulpostsalltime;
        if (posts > mostPosts) {
            most = i;
            mostPosts = posts;
        }
    }
    // Never posted: the lowest entry makes way for a game that ranks above it.
    if (most < 0 && RanksAbove(newScore, newLevel, m_aEntries[m_nCount - 1]))
        most = m_nCount - 1;
    // Nothing to give up: the table stays full, and the AddEntry that follows refuses the new
    // game.
    if (most < 0)
        return;
    // Only the last slot can be dropped, so the chosen entry trades places with it. This leaves
    // the former last entry too high until the Sort of the next AddEntry.
    SwapEntries(most, m_nCount - 1);
    DropLast();
}

// The field names must stay the same as those ReadEntries asks for, as both the INI file and the
// server answers are read with them. Post counts are not among the fields, so they are not sent to
// the server.
void CHighScoreMgr::AddPutFields(CLeaderBoardClient& client, int index, const HighScoreEntry& e) const
{
    client.AddField(index, "name", e.name);
    client.AddFieldInt(index, "score", e.score);
    client.AddFieldInt(index, "level", e.level);
    client.AddFieldInt(index, ThirdName(), e.third);
    client.AddField(index, "gameguid", e.gameguid);
    client.AddField(index, "installguid", e.installguid);
    client.AddFieldInt64(index, "progstart", static_cast<std::int64_t>(e.progstart));
    client.AddFieldInt64(index, "gamestart", static_cast<std::int64_t>(e.gamestart));
    client.AddFieldInt64(index, "gameend", static_cast<std::int64_t>(e.gameend));
    client.AddFieldBool(index, "demo", e.demo);
}

// Answers the number of entries, or -1 on failure; zero is therefore a successful save of an empty
// table.
int CHighScoreMgr::SaveToIni(const char* iniPath)
{
    if (!m_pClientA)
        return -1;
    CLeaderBoardClient& a = *m_pClientA;
    a.ClearRequest();
    for (int s = 0; s < m_nCapacity; ++s) {
        const HighScoreEntry& e = m_aEntries[s];
        if (e.score <= 0)
            continue;
        // Field numbers start at 1, and a skipped slot leaves its number unused.
        AddPutFields(a, s + 1, e);
        a.AddFieldInt(s + 1, "successfulpostsdaily", e.successfulpostsdaily);
        a.AddFieldInt(s + 1, "successfulpostsalltime", e.successfulpostsalltime);
    }
    return a.SaveToIni(m_sBoard.c_str(), iniPath, kScoresSection) ? m_nCount : -1;
}

// Rebuilds entries from whatever the client holds. Each goes through AddEntry, so the order of the
// source does not matter and an entry with an empty name is left out.
void CHighScoreMgr::ReadEntries(CLeaderBoardClient& client, bool keepPostCounts)
{
    for (int i = 1; i <= m_nCapacity; ++i) {
        char name[32], gameguid[64], installguid[64];
        client.GetField(i, "name", name, sizeof name);
        const int score = client.GetFieldInt(i, "score", 0);
        const int level = client.GetFieldInt(i, "level", 0);
        const int third = client.GetFieldInt(i, ThirdName(), 0);
        client.GetField(i, "gameguid", gameguid, sizeof gameguid);
        client.GetField(i, "installguid", installguid, sizeof installguid);
        const auto progstart = static_cast<std::uint64_t>(client.GetFieldInt64(i, "progstart", 0));
        const auto gamestart = static_cast<std::uint64_t>(client.GetFieldInt64(i, "gamestart", 0));
        const auto gameend = static_cast<std::uint64_t>(client.GetFieldInt64(i, "gameend", 0));
        const bool demo = client.GetFieldBool(i, "demo", true);
        // Post counts are local bookkeeping: kept from the INI file, zero for entries that came
        // from the server.
        const int daily = keepPostCounts ? client.GetFieldInt(i, "successfulpostsdaily", 0) : 0;
        const int allTime = keepPostCounts ? client.GetFieldInt(i, "successfulpostsalltime", 0) : 0;
        if (score >= 0)
            AddEntry(name, score, level, third, gameguid, installguid, progstart, gamestart, gameend, demo, daily, allTime);
    }
}

// The table is emptied before anything can fail, so a failed load leaves it empty rather than with
// its old entries.
int CHighScoreMgr::LoadFromIni(const char* iniPath)
{
    Clear();
    if (!m_pClientA)
        return 0;
    m_pClientA->ClearAnswer();
    if (!m_pClientA->LoadFromIni(m_sBoard.c_str(), iniPath, kScoresSection))
        return 0;
    ReadEntries(*m_pClientA, true);
    return m_nCount;
}

// Entries under the maker's name, in upper or lower case, stay on this machine.
bool CHighScoreMgr::IsPostable(const HighScoreEntry& e) const { return !IsMakerName(e.name); }

// Sends the last day's games to the daily board through client A and all scoring games to the
// all-time board through client B. False means that neither request is left running.
bool CHighScoreMgr::BeginPutEntriesToServer()
{
    // Puts and gets share client A and its result, so a second exchange would overwrite the first.
    if (m_bPuttingEntries || m_bGettingEntries || !m_pClientA || !m_pClientB)
        return false;
    NetLog("CHighScoreMgr::BeginPutEntriesToServer : m_sBoard = %s\n", m_sBoard.c_str());
    m_nResultA = m_nResultB = 0;
    CLeaderBoardClient& a = *m_pClientA;
    a.ClearRequest();
    const std::uint64_t now = NowFileTime();
    int k = 1, highlight = 0;
    for (int s = 0; s < m_nCapacity; ++s) {
        HighScoreEntry& e = m_aEntries[s];
        if (!WithinLastDay(e, now)) {
            ++e.successfulpostsdaily;
            continue;
        }
        if (e.successfulpostsdaily >= kMaxPostsPerBoard || !IsPostable(e))
            continue;
        // Only the newest game, and only on its first post to this board, is highlighted. The
        // value is its number within the request, zero for none.
        if (g_pNewestScoreEntry && e.successfulpostsdaily == 0 && std::strcmp(e.gameguid, g_pNewestScoreEntry->gameguid) == 0)
            highlight = k;
        // Numbers run without gaps over the entries sent: if slots 0 and 2 qualify, they become 1
        // and 2. k stays 1 when there is nothing to send.
        AddPutFields(a, k++, e);
    }
    const std::string daily = m_sBoard + "_daily";
    bool failed = false;
    if (k > 1) {
        if (a.BeginPutToServer(daily.c_str(), highlight, &g_nDailyRank) == LBR_RUNNING)
            m_bPuttingEntries = true;
        else
            failed = true;
    }
    CLeaderBoardClient& b = *m_pClientB;
    b.ClearRequest();
    if (failed) {
        m_bPuttingEntries = false;
        return false;
    }
    // Numbering and highlight start afresh, since this request has its own selection of entries.
    int j = 1;
    highlight = 0;
    for (int s = 0; s < m_nCapacity; ++s) {
        const HighScoreEntry& e = m_aEntries[s];
        if (e.score <= 0 || !IsPostable(e) || e.successfulpostsalltime >= kMaxPostsPerBoard)
            continue;
        if (g_pNewestScoreEntry && e.successfulpostsalltime == 0 && std::strcmp(e.gameguid, g_pNewestScoreEntry->gameguid) == 0)
            highlight = j;
        AddPutFields(b, j++, e);
    }
    if (j > 1) {
        if (b.BeginPutToServer(m_sBoard.c_str(), highlight, &g_nAllTimeRank) == LBR_RUNNING) {
            m_bPuttingEntries = true;
        } else {
            // The daily request may already be running; it is withdrawn so that a failed start
            // leaves nothing for CommPoll to finish.
            a.Cancel();
            m_bPuttingEntries = false;
            return false;
        }
    }
    // Also reached when no entry qualified for either board: m_bPuttingEntries is then still false
    // and CommPoll answers COMM_NONE.
    return true;
}

void CHighScoreMgr::EndPutEntriesToServer()
{
    NetLog("CHighScoreMgr::EndPutEntriesToServer : m_sBoard = %s\n", m_sBoard.c_str());
    const std::uint64_t now = NowFileTime();
    // Only a board that took the put counts it: a failed put is sent again next time.
    if (m_nResultA == LBR_DONE)
        for (int s = 0; s < m_nCapacity; ++s) {
            HighScoreEntry& e = m_aEntries[s];
            // These conditions repeat the selection of BeginPutEntriesToServer, here and for the
            // all-time board below. They must change together, or entries would be counted that
            // were not sent.
            if (IsPostable(e) && WithinLastDay(e, now) && e.successfulpostsdaily < kMaxPostsPerBoard)
                ++e.successfulpostsdaily;
        }
    if (m_nResultB == LBR_DONE)
        for (int s = 0; s < m_nCapacity; ++s) {
            HighScoreEntry& e = m_aEntries[s];
            if (e.score > 0 && IsPostable(e) && e.successfulpostsalltime < kMaxPostsPerBoard)
                ++e.successfulpostsalltime;
        }
    m_bPuttingEntries = false;
}

bool CHighScoreMgr::BeginGetEntriesFromServer()
{
    if (m_bPuttingEntries || m_bGettingEntries || !m_pClientA)
        return false;
    NetLog("CHighScoreMgr::BeginGetEntriesFromServer : m_sBoard = %s\n", m_sBoard.c_str());
    // Zero marks the request as unanswered for CommPoll, which keeps the first other value it
    // gets.
    m_nResultA = 0;
    if (m_pClientA->BeginGetFromServer(m_sBoard.c_str(), 1, kBoardRanks) == LBR_RUNNING) {
        m_bGettingEntries = true;
        return true;
    }
    NetLog("CHighScoreMgr::BeginGetEntriesFromServer : BeginGetFromServer failed!\n");
    return false;
}

// The server's entries replace those of the table, so this belongs on a board table and not on one
// holding the player's own games.
void CHighScoreMgr::EndGetEntriesFromServer()
{
    NetLog("CHighScoreMgr::EndGetEntriesFromServer : m_sBoard = %s\n", m_sBoard.c_str());
    Clear();
    ReadEntries(*m_pClientA, false);
    m_bGettingEntries = false;
}

// Advances the running exchange by one step without waiting. The call that sees the last answer
// also runs the End step, so COMM_DONE or COMM_FAILED is reported once and later calls answer
// COMM_NONE.
int CHighScoreMgr::CommPoll()
{
    // No request counts as success, because one of the two boards may have had nothing to send.
    const auto settled = [](int result) { return result == LBR_DONE || result == LBR_NOREQUEST; };
    // A client forgets a finished request once polled: its result is kept until the End step.
    const auto poll = [](CLeaderBoardClient& client, int& result) {
        if (result == 0) {
            const int r = client.Poll();
            if (r != LBR_RUNNING)
                result = r;
        }
    };
    if (m_bPuttingEntries) {
        poll(*m_pClientA, m_nResultA);
        poll(*m_pClientB, m_nResultB);
        // Both answers are awaited even if the first has failed, so that a board that did take its
        // entries still gets them counted.
        if (m_nResultA == 0 || m_nResultB == 0)
            return COMM_BUSY;
        EndPutEntriesToServer();
        return settled(m_nResultA) && settled(m_nResultB) ? COMM_DONE : COMM_FAILED;
    }
    if (m_bGettingEntries) {
        poll(*m_pClientA, m_nResultA);
        if (m_nResultA == 0)
            return COMM_BUSY;
        EndGetEntriesFromServer();
        return settled(m_nResultA) ? COMM_DONE : COMM_FAILED;
    }
    return COMM_NONE;
}

// No End step runs: post counts and entries stay as they are, and the same games qualify for the
// next put.
void CHighScoreMgr::CommCancel()
{
    if (m_bPuttingEntries) {
        NetLog("CHighScoreMgr::CommCancel : m_sBoard = %s m_bPuttingEntries = true\n", m_sBoard.c_str());
        m_pClientA->Cancel();
        m_pClientB->Cancel();
        m_bPuttingEntries = false;
    } else if (m_bGettingEntries) {
        NetLog("CHighScoreMgr::CommCancel : m_sBoard = %s m_bGettingEntries = true\n", m_sBoard.c_str());
        m_pClientA->Cancel();
        m_bGettingEntries = false;
    } else {
        NetLog("CHighScoreMgr::CommCancel : m_sBoard = %s m_bGettingEntries = false m_bPuttingEntries = false\n", m_sBoard.c_str());
    }
}

// Null or empty restores the default. Init reads the host when it sets up its clients, so this
// belongs before it.
void SetLeaderBoardHost(const char* host) { g_sLeaderBoardHost = host && *host ? host : kDefaultServicesHost; }
// The pointer holds only until the host is set again.
const char* LeaderBoardHost() { return g_sLeaderBoardHost.c_str(); }

// Every mode other than PLAYMODE_QUORVIK shares the second table.
int ScoreTableIndexForMode(int playMode) { return playMode == PLAYMODE_QUORVIK ? 0 : 1; }
CHighScoreMgr& GetScoreTableForMode(int playMode) { return g_aHighScoreBoards[ScoreTableIndexForMode(playMode)]; }

// Takes a copy of the game's globals, so the score can be added later even if they have changed.
// Without an application object the ids and start times keep their defaults.
FinishedGame CurrentFinishedGame()
{
    FinishedGame game;
    game.playMode = g_nPlayMode;
    game.score = g_nScore;
    game.level = g_nLevel;
    game.carTimeTotalMs = static_cast<std::uint32_t>(g_nCarTimeTotal);
    game.carsCompleted = static_cast<std::uint32_t>(g_nCarsCompleted);
    game.singlesAwarded = g_nSinglesAwarded;
    if (g_pGameApp) {
        game.gameguid = g_pGameApp->m_szGameGuid;
        game.installguid = g_pGameApp->m_Settings.m_sAppGuid;
        game.progstart = platform::FileTimeToU64(g_pGameApp->m_ProgramStartTime);
        game.gamestart = platform::FileTimeToU64(g_pGameApp->m_GameStartTime);
    }
    return game;
}

bool AddHomeScore(const char* name) { return AddHomeScore(name, CurrentFinishedGame()); }

bool AddHomeScore(const char* name, const FinishedGame& game)
{
    if (!name || !*name)
        return false;
    CHighScoreMgr& table = GetScoreTableForMode(game.playMode);
    const std::uint64_t now = NowFileTime();
    // Must come before AddEntry, which refuses a full table.
    if (table.Count() >= table.Capacity())
        table.MakeRoom(game.score, game.level);
    int third = game.singlesAwarded;
    // Average whole seconds per car: 190000 ms over 4 cars is 47500 ms, stored as 47. No completed
    // car gives 0 instead of a division by zero.
    if (game.playMode == PLAYMODE_QUORVIK)
        third = game.carsCompleted > 0 ? static_cast<int>(game.carTimeTotalMs / game.carsCompleted / 1000) : 0;
    // The end time is the moment of this call, which also starts the day in which the game may go
    // to the daily board. Zero post counts make it eligible for the highlight.
    table.AddEntry(name, game.score, game.level, third, game.gameguid.c_str(), game.installguid.c_str(), game.progstart,
                   game.gamestart, now, false, 0, 0);
    g_pNewestScoreEntry = nullptr;
    // Sorting may have moved the entry, so it is found again by its game id. If the table had no
    // room, the pointer stays null and the cursor ends at Count().
    for (table.m_nCursor = 0; table.m_nCursor < table.Count(); ++table.m_nCursor)
        if (game.gameguid == table.Entry(table.m_nCursor).gameguid) {
            g_pNewestScoreEntry = &table.Entry(table.m_nCursor);
            break;
        }
    // Ranks of the previous game must not show for this one.
    g_nHomeRank = g_nDailyRank = g_nAllTimeRank = 0;
    return true;
}

void LoadHomeScoreTables(const char* iniPath)
{
    // The row order has to agree with ScoreTableIndexForMode, which picks the table for a play
    // mode.
    const struct {
        const char* board;
        ScoreKind kind;
    } homes[] = {{"qrv", SCOREKIND_AVGTIME}, {"scn", SCOREKIND_SINGLES}};
    for (int i = 0; i < 2; ++i) {
        CHighScoreMgr& table = g_aHighScoreBoards[kHomeBoards + i];
        if (table.Init(homes[i].board, homes[i].kind, CHighScoreMgr::kMaxEntries))
            table.LoadFromIni(iniPath);
    }
}

bool SaveHomeScoreTables(const char* iniPath)
{
    // Each table is saved before the earlier result is combined in, so a failure of the first does
    // not keep the second from being written.
    bool saved = true;
    for (int i = 0; i < 2; ++i) {
        CHighScoreMgr& table = g_aHighScoreBoards[kHomeBoards + i];
        // A table that never started (no settings load) has nothing of the player's to keep.
        if (table.IsInitialised())
            saved = table.SaveToIni(iniPath) >= 0 && saved;
        // Released even when saving failed, so the tables must be loaded again before further use.
        table.Term();
    }
    return saved;
}

void InitBoardTables()
{
    // The daily names equal a home board's name plus "_daily", the name under which
    // BeginPutEntriesToServer posts; change them together.
    const struct {
        const char* board;
        ScoreKind kind;
    } boards[] = {{"qrv_daily", SCOREKIND_AVGTIME}, {"scn_daily", SCOREKIND_SINGLES}, {"qrv", SCOREKIND_AVGTIME}, {"scn", SCOREKIND_SINGLES}};
    // A board that fails to start is only traced and the others still get their turn; its table
    // has no clients, so its Begin calls answer false.
    for (int i = 0; i < 4; ++i)
        if (!g_aHighScoreBoards[kDailyBoards + i].Init(boards[i].board, boards[i].kind, CHighScoreMgr::kBoardRanks))
            Trace("Unable to set up the score board %s\n", boards[i].board);
}

// Leaves the home tables alone: SaveHomeScoreTables releases those after writing them.
void TermBoardTables()
{
    for (int i = kDailyBoards; i < 6; ++i)
        g_aHighScoreBoards[i].Term();
}
