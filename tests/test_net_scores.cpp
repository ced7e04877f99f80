// The leader-board client's field text and the home score tables: escaping, the answer
// lookup, sorting, making room, the [Scores] storage, which entries a put sends and counts,
// and CommPoll against a loopback leader board.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "app/Codec.h"
#include "game/LevelParams.h"
#include "net/HighScoreMgr.h"
#include "net/LeaderBoardClient.h"
#include "net/NetTime.h"
#include "net/TolServerPost.h"
#include "platform/ini.h"
#include "support/http_fixture.h"
#include "support/service_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// An ampersand, equals sign or bracket becomes a backslash and the three-digit octal code of the
// character ("&" is 38, so \046), and a backslash is doubled. That keeps the characters that
// divide fields out of a value, and unescaping gives the same text back.
TEST(FieldText, EscapeRoundTripAndTheEscapesThatStay)
{
    char escaped[64];
    ASSERT_TRUE(EscapeFieldValue("a&b=c[d]\\e", escaped, sizeof escaped));
    EXPECT_STREQ(escaped, "a\\046b\\075c\\133d\\135\\\\e");
    char back[64];
    ASSERT_TRUE(UnescapeFieldValue(escaped, back, sizeof back));
    EXPECT_STREQ(back, "a&b=c[d]\\e");
    // Three escapes pass through undecoded: \000 would put a terminator inside the value, \200 is
    // 128 and so outside ASCII, and \12 has two digits where the form takes three.
    ASSERT_TRUE(UnescapeFieldValue("x\\000y\\200z\\12", back, sizeof back));
    EXPECT_STREQ(back, "x\\000y\\200z\\12");
    // Result and terminator must fit.
    EXPECT_FALSE(EscapeFieldValue("&", escaped, 4));
    // One "&" grows to the four characters of \046, so five bytes is the smallest room that works.
    EXPECT_TRUE(EscapeFieldValue("&", escaped, 5));
}

// FindValue looks a key up in name=value text, copies the value up to the next "&" and unescapes
// it. The client uses the same text form for its answers as for its requests.
TEST(FieldText, FindValueCases)
{
    // room is the size passed to FindValue, which can be smaller than the real buffer; value is
    // compared just for the rows that are found.
    struct Case {
        const char* text;
        const char* key;
        std::size_t room;
        bool found;
        const char* value;
    };
    // The value is cut at the "&" before it is unescaped, so the \046 in row two does not end it.
    // Row three stops at the first byte outside ASCII. A key whose "=" is the last character of
    // the text counts as not found, while "name[1]=&" is found with an empty value. In the last
    // row a room of 4 leaves three characters and the terminator.
    const Case cases[] = {
        {"name[1]=Ann&score[1]=5", "score[1]", 64, true, "5"},
        {"name[1]=An\\046n&x", "name[1]", 64, true, "An&n"},
        {"name[1]=Ab\xC3\xA9z&", "name[1]", 64, true, "Ab"},
        {"name[1]=", "name[1]", 64, false, ""},
        {"name[1]=&score[1]=5", "name[1]", 64, true, ""},
        {"name[2]=Bo", "name[1]", 64, false, ""},
        // Cut to the room, terminator included.
        {"name[1]=abcdefgh", "name[1]", 4, true, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[80];
        // The filler makes a write past the given room visible. The buffer is 80 bytes and the
        // largest room is 64, so out[c.room] is a valid byte that must still hold '#'.
        std::memset(out, '#', sizeof out);
        out[0] = '\0';
        EXPECT_EQ(CLeaderBoardClient::FindValue(c.text, c.key, out, c.room), c.found);
        if (c.found) {
            EXPECT_STREQ(out, c.value);
            EXPECT_EQ(out[c.room], '#');
        }
    }
}

// Walks one client through its refusals in the order a caller could meet them: before Init, with
// bad fields, with nothing added, with a bad range, and last with a queue that does not take the
// post.
TEST(FieldText, ClientRefusalsAndRequestFormat)
{
    // This queue never gets an Init call, which is what makes the put at the end of the test fail
    // without any network.
    CTolServerPost idle;
    CLeaderBoardClient client;
    EXPECT_FALSE(client.AddField(1, "name", "x"));
    EXPECT_EQ(client.BeginPutToServer("qrv", 0, nullptr), LBR_NOTINITIALISED);
    ASSERT_TRUE(client.Init(&idle, "b.test", "/p", "bk", "v1"));
    // Entry indices start at 1, because they go into the text as name[1], name[2] and so on.
    EXPECT_FALSE(client.AddField(0, "name", "x"));
    EXPECT_FALSE(client.AddField(1, "", "x"));
    EXPECT_FALSE(client.AddField(1, "name", std::string(129, 'a').c_str()));
    // The three refused fields must have left nothing behind in the request text, otherwise this
    // put would have something to send.
    EXPECT_EQ(client.BeginPutToServer("qrv", 0, nullptr), LBR_NOTHINGTOSEND);
    // A range has to start at 1 or above, and its end may not lie before its start: 0 to 20 and 5
    // to 4 both fail.
    EXPECT_EQ(client.BeginGetFromServer("qrv", 0, 20), LBR_BADARGUMENTS);
    EXPECT_EQ(client.BeginGetFromServer("qrv", 5, 4), LBR_BADARGUMENTS);
    EXPECT_TRUE(client.AddField(3, "name", "A=B"));
    // This number does not fit in 32 bits, so it shows that the field is written at full 64-bit
    // width.
    EXPECT_TRUE(client.AddFieldInt64(3, "gameend", 133000000000000000LL));
    EXPECT_TRUE(client.AddFieldBool(3, "demo", false));
    // Fields stand in the order they were added, and each ends in "&", so the closing action, game
    // and board fields can be appended directly. The "=" inside the name is escaped, while the one
    // after the key is not.
    EXPECT_EQ(client.RequestText(), "name[3]=A\\075B&gameend[3]=133000000000000000&demo[3]=false&");
    // The queue is not running: the post is refused and nothing stays pending.
    EXPECT_EQ(client.BeginPutToServer("qrv", 1, nullptr), LBR_POSTREFUSED);
    // After the refused post the client must be idle again; a request left pending here would
    // block the next one.
    EXPECT_EQ(client.Poll(), LBR_NOREQUEST);
}

// A loopback leader board: answers puts with a rank for every index and gets with one stored
// row per board, all scrambled, and counts the puts by board.
class ScoreTablesTest : public ::testing::Test {
protected:
    // The handler is in place before the server starts. The port is known only after Start, so the
    // leader board's host is set after it, and the post queue starts last.
    void SetUp() override
    {
        m_Server.Server().Post(CHighScoreMgr::kObjectPath, [this](const httplib::Request& req, httplib::Response& res) {
            char plain[16384];
            // A request that cannot be unscrambled, or one that arrives while m_bFail is set, gets
            // a 503 before it is recorded. Failed puts therefore never show up in m_Requests, and
            // a test can expect exactly one request per board after a failure and a repeat.
            if (!UnwrapScrambledText(req.body.c_str(), plain, sizeof plain, 0) || m_bFail) {
                res.status = 503;
                return;
            }
            std::string text = plain;
            std::string answer;
            char board[64] = {};
            // Puts and gets both carry a board field, so the client's own lookup can sort the
            // requests by board.
            CLeaderBoardClient::FindValue(plain, "board", board, sizeof board);
            {
                // The handler runs on a server thread while the test thread counts requests, so
                // the map is changed under the lock.
                std::lock_guard<std::mutex> hold(m_Lock);
                m_Requests[board].push_back(text);
            }
            // A put is told from a get by its action field. The two ranks differ, so a test can
            // see whether the client read the rank at the right index.
            if (text.find("action=addscores") != std::string::npos)
                answer = "retval=ok&rank[1]=4&rank[2]=9";
            else
                answer = "retval=ok&name[1]=Zed&score[1]=900&level[1]=9&avgtime[1]=65&singles[1]=7&gameguid[1]=g-z";
            char scrambled[40000];
            BuildScrambledRequest(answer.c_str(), scrambled, sizeof scrambled, 0);
            res.set_content(scrambled, "text/plain");
        });
        ASSERT_GT(m_Server.Start(), 0);
        // Names under localhost lead to the loopback interface, so the host names built in front
        // of this base still reach the test server.
        SetLeaderBoardHost(("brakkel.localhost:" + std::to_string(m_Server.Port())).c_str());
        ASSERT_TRUE(g_ServerPost.Init());
        // The process id keeps test processes that run side by side from sharing one file. A file
        // left over from a run that was cut short is removed before use.
        m_sIni = ::testing::TempDir() + "scores_test_" + std::to_string(getpid()) + ".ini";
        std::remove(m_sIni.c_str());
        // The newest entry and the ranks are globals that outlive a test, and the pointer could
        // still refer to a table that has since been destroyed.
        g_pNewestScoreEntry = nullptr;
        g_nDailyRank = g_nAllTimeRank = 0;
    }

    // The queue stops first, while the server member is still alive, and then the process-wide
    // host, clock offset and entry pointer go back to neutral for the next test.
    void TearDown() override
    {
        g_ServerPost.Term();
        SetLeaderBoardHost(nullptr);
        net::SetClockOffsetSeconds(0);
        std::remove(m_sIni.c_str());
        g_pNewestScoreEntry = nullptr;
    }

    // Polls every 10 ms for at most ten seconds and returns the last state seen. On a timeout that
    // is COMM_BUSY, so the caller's comparison fails instead of the test hanging.
    static int PollToEnd(CHighScoreMgr& table)
    {
        int state = table.CommPoll();
        for (const auto end = Clock::now() + std::chrono::seconds(10); state == CHighScoreMgr::COMM_BUSY && Clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            state = table.CommPoll();
        }
        return state;
    }

    // Adds an entry that is no demo, with 30 as its third value and "g-" plus the name as its game
    // id unless one is given. A failing ASSERT leaves only this helper; the test itself goes on.
    static void Add(CHighScoreMgr& table, const char* name, int score, int level, std::uint64_t gameend = NowFileTime(),
                    int postsDaily = 0, int postsAllTime = 0, const char* guid = nullptr)
    {
        const std::string id = guid ? guid : std::string("g-") + name;
        ASSERT_TRUE(table.AddEntry(name, score, level, 30, id.c_str(), "inst", 1, 2, gameend, false, postsDaily, postsAllTime));
    }

    // Asking for a board that had no request creates an empty list and gives 0.
    std::size_t RequestsTo(const std::string& board)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Requests[board].size();
    }

    LoopbackHttpServer m_Server;
    // Guards m_Requests, which the server's handler fills.
    std::mutex m_Lock;
    std::map<std::string, std::vector<std::string>> m_Requests;
    bool m_bFail = false;
    std::string m_sIni;
};

// Higher scores come first, and a higher level breaks a tie: "b" at level 5 goes before "c" at
// level 2, both with 100. "d" stays last with score 0 in spite of its level 9.
TEST_F(ScoreTablesTest, SortsByScoreThenLevel)
{
    CHighScoreMgr table;
    ASSERT_TRUE(table.Init("qrv", SCOREKIND_AVGTIME, 25));
    Add(table, "c", 100, 2);
    Add(table, "a", 300, 1);
    Add(table, "b", 100, 5);
    Add(table, "d", 0, 9);
    const char* order[] = {"a", "b", "c", "d"};
    ASSERT_EQ(table.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(table.Entry(i).name, order[i]);
    // An empty name and a negative score are refused, while the score of 0 above was accepted. The
    // count afterwards shows that neither attempt changed the table.
    EXPECT_FALSE(table.AddEntry("", 5, 1, 0, "g", "i", 0, 0, 0, false, 0, 0));
    EXPECT_FALSE(table.AddEntry("neg", -1, 1, 0, "g", "i", 0, 0, 0, false, 0, 0));
    EXPECT_EQ(table.Count(), 4);
}

// A full table holds 25 entries, here scoring 1000 down to 760 in steps of 10. Each row adds one
// game through AddHomeScore and checks which entry made way for it.
TEST_F(ScoreTablesTest, MakeRoomInAFullTable)
{
    struct Case {
        const char* name;
        int postsOf22, postsOf23;  // daily posts of the entries at 22 and 23
        int newScore;
        bool added;
        const char* dropped;
    };
    // Entries already posted go first, even for a game worth 5. With equal post counts, e22 goes
    // before e23. When nothing was posted the new score decides: 800 beats the 760 of e24, while 5
    // is below all of them and the table stays as it was.
    const Case cases[] = {
        {"the most-posted entry below rank 20 goes", 1, 2, 5, true, "e23"},
        {"ties: the first one goes", 2, 2, 5, true, "e22"},
        {"never posted: the lowest entry goes for a better game", 0, 0, 800, true, "e24"},
        {"never posted: a game below them all is not kept", 0, 0, 5, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // AddHomeScore picks its table from the global boards by play mode, and index 1 is the
        // scenic one, so the test has to fill this global and not a table of its own.
        CHighScoreMgr& table = g_aHighScoreBoards[1];
        ASSERT_TRUE(table.Init("scn", SCOREKIND_SINGLES, 25));
        table.Clear();
        for (int i = 0; i < 25; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "e%i", i);
            Add(table, name, 1000 - i * 10, 1, NowFileTime(), i == 22 ? c.postsOf22 : i == 23 ? c.postsOf23 : 0);
        }
        FinishedGame game;
        game.playMode = PLAYMODE_SCENIC;
        game.score = c.newScore;
        game.level = 3;
        game.singlesAwarded = 4;
        game.gameguid = "new-game";
        // The call succeeds even when the game is not kept. Whether it entered the table shows in
        // g_pNewestScoreEntry, which is null for a game that found no room.
        EXPECT_TRUE(AddHomeScore("New", game));
        EXPECT_EQ(g_pNewestScoreEntry != nullptr, c.added);
        EXPECT_EQ(table.Count(), 25);
        bool droppedGone = true;
        for (int i = 0; i < table.Count(); ++i)
            if (c.dropped && std::string(table.Entry(i).name) == c.dropped)
                droppedGone = false;
        EXPECT_TRUE(droppedGone);
        if (c.added) {
            // On a board of the singles kind the third value is the number of singles awarded, not
            // a car time.
            EXPECT_EQ(g_pNewestScoreEntry->third, 4);
            EXPECT_FALSE(g_pNewestScoreEntry->demo);
        }
        table.Term();
    }
}

TEST_F(ScoreTablesTest, AddHomeScoreWorksOutTheAverageCarTimeAndRefusesAnEmptyName)
{
    CHighScoreMgr& table = g_aHighScoreBoards[0];
    ASSERT_TRUE(table.Init("qrv", SCOREKIND_AVGTIME, 25));
    FinishedGame game;
    game.playMode = PLAYMODE_QUORVIK;
    game.score = 4200;
    game.level = 6;
    // 200500 ms over 3 cars is 66833 ms, and the entry keeps whole seconds, cut off and not
    // rounded: 66.
    game.carTimeTotalMs = 200500;
    game.carsCompleted = 3;
    game.gameguid = "q-game";
    // The refused call must add nothing, which the count of 1 at the end confirms.
    EXPECT_FALSE(AddHomeScore("", game));
    // A rank left over from an earlier game must be reset when a new one is added, or it would be
    // shown for the wrong game.
    g_nDailyRank = 7;
    ASSERT_TRUE(AddHomeScore("Ann", game));
    ASSERT_NE(g_pNewestScoreEntry, nullptr);
    EXPECT_EQ(g_pNewestScoreEntry->third, 66);
    EXPECT_EQ(g_nDailyRank, 0);
    EXPECT_EQ(table.Count(), 1);
    table.Term();
}

TEST_F(ScoreTablesTest, ScoresSectionRoundTripAndAMissingField)
{
    {
        CHighScoreMgr table;
        ASSERT_TRUE(table.Init("qrv", SCOREKIND_AVGTIME, 25));
        // The "&" in the name would split the stored text if it were not escaped, and the post
        // counts of 2 and 1 differ so that a swap of the two would show.
        Add(table, "Ann & Bo", 500, 4, 133000000000000000ULL, 2, 1);
        Add(table, "Zero", 0, 1);  // not stored
        Add(table, "Cy", 300, 2);
        // The result is 3, the number of entries in the table, although the load below finds just
        // two of them.
        EXPECT_EQ(table.SaveToIni(m_sIni.c_str()), 3);
        // The folder in this path does not exist, so the file cannot be written and the result is
        // -1.
        EXPECT_EQ(table.SaveToIni((m_sIni + ".missing/Brakkel.ini").c_str()), -1);
    }
    CHighScoreMgr loaded;
    ASSERT_TRUE(loaded.Init("qrv", SCOREKIND_AVGTIME, 25));
    ASSERT_EQ(loaded.LoadFromIni(m_sIni.c_str()), 2);
    const HighScoreEntry& e = loaded.Entry(0);
    EXPECT_STREQ(e.name, "Ann & Bo");
    EXPECT_EQ(e.score, 500);
    EXPECT_EQ(e.level, 4);
    EXPECT_EQ(e.third, 30);
    EXPECT_EQ(e.gameend, 133000000000000000ULL);
    EXPECT_EQ(e.successfulpostsdaily, 2);
    EXPECT_EQ(e.successfulpostsalltime, 1);
    EXPECT_FALSE(e.demo);

    // A stored list whose second entry has no score field loads it with score 0.
    char scrambled[4096];
    ASSERT_TRUE(BuildScrambledRequest("name[1]=Di&score[1]=70&name[2]=Ed&level[2]=3&game=bk&board=scn&version=v", scrambled,
                                      sizeof scrambled, 0));
    // A list is stored in the [Scores] section under its board's name, as one scrambled value with
    // the same field text as a request.
    WritePrivateProfileStringA("Scores", "scn", scrambled, m_sIni.c_str());
    CHighScoreMgr scenic;
    ASSERT_TRUE(scenic.Init("scn", SCOREKIND_SINGLES, 25));
    ASSERT_EQ(scenic.LoadFromIni(m_sIni.c_str()), 2);
    EXPECT_STREQ(scenic.Entry(1).name, "Ed");
    EXPECT_EQ(scenic.Entry(1).score, 0);
    // Neither stored entry has a demo field, and a missing one reads as true, so an entry counts
    // as a real game only if the text says so.
    EXPECT_TRUE(scenic.Entry(1).demo);
    // A value that is not the scrambled form loads as nothing.
    WritePrivateProfileStringA("Scores", "scn", "name[1]=Fi&score[1]=9", m_sIni.c_str());
    EXPECT_EQ(scenic.LoadFromIni(m_sIni.c_str()), 0);
}

// The table sorts to Fresh, tolvane, Old, Done, Nil. The daily put takes Fresh and Nil, the
// all-time put takes Fresh and Old, and each put numbers its own entries from 1, so an index in an
// answer is not a table position.
TEST_F(ScoreTablesTest, APutSendsTheEligibleEntriesAndCountsOnlyWhatTheServerTook)
{
    CHighScoreMgr table;
    ASSERT_TRUE(table.Init("qrv", SCOREKIND_AVGTIME, 25));
    const std::uint64_t now = NowFileTime();
    Add(table, "Fresh", 900, 5, now);
    Add(table, "tolvane", 800, 5, now);            // the maker: never sent
    Add(table, "Old", 700, 5, now - 2 * kFileTimeDay);  // not for the daily board
    Add(table, "Nil", 0, 1, now);                  // not for the all-time board
    Add(table, "Done", 600, 5, now, 3, 3);         // sent three times to each already
    // Taken after the last Add, because adding sorts the table and could leave another entry in
    // this place.
    g_pNewestScoreEntry = &table.Entry(0);

    // The server fails: nothing counts, so the entries go again next time.
    m_bFail = true;
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    EXPECT_EQ(PollToEnd(table), CHighScoreMgr::COMM_FAILED);
    EXPECT_EQ(table.Entry(0).successfulpostsdaily, 0);
    EXPECT_EQ(table.Entry(0).successfulpostsalltime, 0);
    EXPECT_EQ(table.Entry(2).successfulpostsdaily, 1);  // aged out of the daily board at the start

    m_bFail = false;
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    // A table runs one exchange at a time, so a get is refused while the put is under way.
    EXPECT_FALSE(table.BeginGetEntriesFromServer());
    EXPECT_EQ(PollToEnd(table), CHighScoreMgr::COMM_DONE);
    ASSERT_EQ(RequestsTo("qrv_daily"), 1u);
    ASSERT_EQ(RequestsTo("qrv"), 1u);
    // Both requests have ended by now and no handler is still writing, so the map can be read
    // without the lock.
    const std::string daily = m_Requests["qrv_daily"][0];
    const std::string allTime = m_Requests["qrv"][0];
    EXPECT_NE(daily.find("name[1]=Fresh&"), std::string::npos);
    EXPECT_NE(daily.find("name[2]=Nil&"), std::string::npos);
    EXPECT_EQ(daily.find("Old"), std::string::npos);
    EXPECT_NE(allTime.find("name[2]=Old&"), std::string::npos);
    EXPECT_EQ(allTime.find("Nil"), std::string::npos);
    for (const std::string* text : {&daily, &allTime}) {
        // Leaving out the first letter finds the name in either case. Together with the "Tolvane"
        // in the next test it shows that the check for this name ignores case.
        EXPECT_EQ(text->find("olvane"), std::string::npos);
        EXPECT_EQ(text->find("Done"), std::string::npos);
        EXPECT_NE(text->find("&action=addscores&game=bk&board="), std::string::npos);
    }
    // The newest entry is the first of both puts: its ranks come back.
    EXPECT_EQ(g_nDailyRank, 4);
    // Both answers say rank[1]=4 and rank[2]=9. A 9 here would mean that the rank of Nil or Old
    // was taken for that of the newest entry.
    EXPECT_EQ(g_nAllTimeRank, 4);
    EXPECT_EQ(table.Entry(0).successfulpostsdaily, 1);
    EXPECT_EQ(table.Entry(0).successfulpostsalltime, 1);
    EXPECT_EQ(table.Entry(1).successfulpostsdaily, 0);
    EXPECT_EQ(table.Entry(3).successfulpostsdaily, 3);  // Done
    EXPECT_EQ(table.Entry(4).successfulpostsalltime, 0);  // Nil
}

TEST_F(ScoreTablesTest, CommPollCombinations)
{
    CHighScoreMgr table;
    ASSERT_TRUE(table.Init("scn", SCOREKIND_SINGLES, 25));
    // Nothing eligible: true, nothing runs.
    Add(table, "Tolvane", 10, 1);
    // Having nothing to send is no error, so Begin returns true, but a caller that then waits for
    // COMM_DONE would wait for good: the poll reports COMM_NONE.
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    EXPECT_EQ(table.CommPoll(), CHighScoreMgr::COMM_NONE);
    // Only the all-time board has something to take (an old game): done.
    table.Clear();
    // Two days is past the daily limit, which leaves one put to run instead of two. COMM_DONE must
    // not depend on both having run.
    Add(table, "Old", 10, 1, NowFileTime() - 2 * kFileTimeDay);
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    EXPECT_EQ(PollToEnd(table), CHighScoreMgr::COMM_DONE);
    EXPECT_EQ(RequestsTo("scn_daily"), 0u);
    // A get fills the table from the answer; a failed one leaves it empty.
    ASSERT_TRUE(table.BeginGetEntriesFromServer());
    EXPECT_EQ(PollToEnd(table), CHighScoreMgr::COMM_DONE);
    // The stored row replaces the old contents and is not merged with them: "Old" is gone.
    ASSERT_EQ(table.Count(), 1);
    EXPECT_STREQ(table.Entry(0).name, "Zed");
    // The answer carries both avgtime 65 and singles 7, and the table's kind decides which of them
    // becomes the third value.
    EXPECT_EQ(table.Entry(0).third, 7);
    m_bFail = true;
    ASSERT_TRUE(table.BeginGetEntriesFromServer());
    EXPECT_EQ(PollToEnd(table), CHighScoreMgr::COMM_FAILED);
    EXPECT_EQ(table.Count(), 0);
    // A cancel ends the request without counting.
    Add(table, "Ann", 10, 1);
    ASSERT_TRUE(table.BeginPutEntriesToServer());
    // The cancelled put may already have reached the server, yet the entry keeps a count of 0 and
    // stays eligible for the next put.
    table.CommCancel();
    EXPECT_EQ(table.CommPoll(), CHighScoreMgr::COMM_NONE);
    EXPECT_EQ(table.Entry(0).successfulpostsdaily, 0);
}

// Against our own service: a put and a get of both modes round trip, the put brings the new
// entry's ranks back, and the daily board forgets a game a day later (server time).
TEST(ScoreTablesWithTheService, PutsAndGetsOfBothModesAndTheDailyCut)
{
    LocalService service("scores");
    ASSERT_TRUE(service.Start());
    SetLeaderBoardHost(service.BaseHost().c_str());
    ASSERT_TRUE(g_ServerPost.Init());
    // Does the same as PollToEnd, which belongs to the fixture and is out of reach for a plain
    // TEST.
    const auto finish = [](CHighScoreMgr& table) {
        int state = table.CommPoll();
        for (const auto end = Clock::now() + std::chrono::seconds(10); state == CHighScoreMgr::COMM_BUSY && Clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            state = table.CommPoll();
        }
        return state;
    };
    struct Mode {
        const char* board;
        ScoreKind kind;
        const char* guid;
    };
    const Mode modes[] = {{"qrv", SCOREKIND_AVGTIME, "{1-2-3-4-5-6-7-8-9-A-B}"}, {"scn", SCOREKIND_SINGLES, "{2-2-3-4-5-6-7-8-9-A-B}"}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.board);
        CHighScoreMgr home;
        ASSERT_TRUE(home.Init(m.board, m.kind, 25));
        ASSERT_TRUE(home.AddEntry("Bo", 300, 2, 12, "{3-2-3-4-5-6-7-8-9-A-B}", "{F-2-3-4-5-6-7-8-9-A-B}", 1, 2, NowFileTime(), false, 0, 0));
        ASSERT_TRUE(home.AddEntry("Ann", 900, 5, 40, m.guid, "{F-2-3-4-5-6-7-8-9-A-B}", 1, 2, NowFileTime(), false, 0, 0));
        // Ann was added second but sorts first with 900 against 300, so entry 0 is hers and both
        // her ranks should be 1.
        g_pNewestScoreEntry = &home.Entry(0);
        // Reset for each mode, since the ranks of the first mode would otherwise let the second
        // pass without an answer.
        g_nDailyRank = g_nAllTimeRank = 0;
        ASSERT_TRUE(home.BeginPutEntriesToServer());
        ASSERT_EQ(finish(home), CHighScoreMgr::COMM_DONE);
        EXPECT_EQ(g_nDailyRank, 1);
        EXPECT_EQ(g_nAllTimeRank, 1);
        CHighScoreMgr daily, allTime;
        // The daily board is the same name with "_daily" added. It is filled by the put of the
        // home table, not by a separate one.
        ASSERT_TRUE(daily.Init((std::string(m.board) + "_daily").c_str(), m.kind, 20));
        ASSERT_TRUE(allTime.Init(m.board, m.kind, 20));
        for (CHighScoreMgr* board : {&daily, &allTime}) {
            ASSERT_TRUE(board->BeginGetEntriesFromServer());
            ASSERT_EQ(finish(*board), CHighScoreMgr::COMM_DONE);
            ASSERT_EQ(board->Count(), 2);
            EXPECT_STREQ(board->Entry(0).name, "Ann");
            EXPECT_EQ(board->Entry(0).third, 40);
            EXPECT_STREQ(board->Entry(1).name, "Bo");
        }
        // The home table is destroyed at the end of this pass, so the global pointer must not keep
        // referring to its entry.
        g_pNewestScoreEntry = nullptr;
    }
    // Twenty-five hours puts both games more than a day back. The daily board then gives an empty
    // list, which still ends in COMM_DONE, while the all-time board keeps both.
    service.AdvanceClock(25 * 3600);
    CHighScoreMgr daily, allTime;
    ASSERT_TRUE(daily.Init("qrv_daily", SCOREKIND_AVGTIME, 20));
    ASSERT_TRUE(allTime.Init("qrv", SCOREKIND_AVGTIME, 20));
    ASSERT_TRUE(daily.BeginGetEntriesFromServer());
    EXPECT_EQ(finish(daily), CHighScoreMgr::COMM_DONE);
    EXPECT_EQ(daily.Count(), 0);
    ASSERT_TRUE(allTime.BeginGetEntriesFromServer());
    EXPECT_EQ(finish(allTime), CHighScoreMgr::COMM_DONE);
    EXPECT_EQ(allTime.Count(), 2);
    g_ServerPost.Term();
    SetLeaderBoardHost(nullptr);
}

}  // namespace
