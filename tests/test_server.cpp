// The leader-board and picture service through its real HTTP port: round trips of puts and
// gets, duplicates, ranks and the daily cut on an injected clock, refused requests that store
// nothing, the picture list, add-picture's checks, the fault hook, and a restart.
#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "app/Codec.h"
#include "platform/imaging.h"
#include "support/free_port.h"
#include "support/image_fixtures.h"
#include "server/Pictures.h"
#include "server/Protocol.h"
#include "server/Server.h"
#include "server/Store.h"

namespace fs = std::filesystem;
using server::Fault;
using server::Service;

namespace {

constexpr const char* kBoardPath = "/TolLeaderBoard1Servlet/TolLeaderBoard1Servlet";
constexpr const char* kListPath = "/TolBKImageServlet/TolBKImageServlet";
constexpr std::int64_t kStart = 1800000000;  // Unix seconds of the injected clock
// Seconds from the start of 1601, where Windows file times begin, to the start of 1970. Adding it
// to a Unix time gives the form that lasttime uses in a picture request: kStart becomes
// 13444473600.
constexpr std::int64_t kUnixTo1601 = 11644473600;

// Builds a request body with the game's own codec. The buffer allows two letters for each byte and
// 64 more for what surrounds them, so 100 characters get 264 bytes, and the result is cut at its
// terminator. EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::string Scramble(const std::string& text)
{
    std::string out(2 * text.size() + 64, '\0');
    EXPECT_TRUE(BuildScrambledRequest(text.c_str(), out.data(), out.size(), 0));
    out.resize(out.find('\0'));
    return out;
}

// The value of key[index] in an answer, as the client reads it.
std::string Field(const std::string& answer, const std::string& key, int index)
{
    const std::string needle = key + "[" + std::to_string(index) + "]=";
    const std::size_t at = answer.find(needle);
    // A missing field gives a marker of its own, so tests can tell it from a field that is present
    // but empty.
    if (at == std::string::npos)
        return "<none>";
    const std::size_t from = at + needle.size();
    // The value runs to the next &, or to the end of the answer when there is none. An & inside a
    // value has to arrive escaped, which is why the unescaping comes after the cut.
    return server::UnescapeFieldValue(answer.substr(from, answer.find('&', from) - from));
}

// One score as a test writes it. All entries share an installation unless a test changes it, so
// the game part alone decides whether two of them are the same entry.
struct Entry {
    std::string name;
    int score;
    int level;
    std::string game;  // the game id's last part, so that entries differ
    std::string install = "{1A2B3C4D-5E6F-7A8B-9C-D-E-F-1-2-3-4}";
};

// Builds the put text for a list of entries, numbered from 1 in the order given; the ranks in the
// answer use the same numbers. The name is the one field that gets escaped, as tests put special
// characters in it.
std::string PutText(const std::string& board, const std::vector<Entry>& entries)
{
    // The prefix also matches the daily boards, so qrv and qrv_daily both send avgtime and the
    // scenic boards send singles.
    const std::string third = board.starts_with("qrv") ? "avgtime" : "singles";
    std::string text;
    int k = 1;
    for (const Entry& e : entries) {
        // The map sorts its keys, so the fields come in alphabetical order and not as written
        // here. Each ends with &, which also joins the last one to the action below.
        const std::map<std::string, std::string> fields = {
            {"name", server::EscapeFieldValue(e.name)},
            {"score", std::to_string(e.score)},
            {"level", std::to_string(e.level)},
            {third, "42"},
            {"gameguid", "{9-8-7-6-5-4-3-2-1-0-" + e.game + "}"},
            {"installguid", e.install},
            {"progstart", "133000000000000000"},
            {"gamestart", "133000000100000000"},
            {"gameend", "133000000200000000"},
            {"demo", "false"},
        };
        for (const auto& [key, value] : fields)
            text += key + "[" + std::to_string(k) + "]=" + value + "&";
        ++k;
    }
    return text + "action=addscores&game=bk&board=" + board + "&version=v1.0.kvo (Tue Jun 15 12:55:05 2004)";
}

// Both limits are ranks counted from 1 and both are included, so the defaults ask for the first
// twenty.
std::string GetText(const std::string& board, int first = 1, int last = 20)
{
    return "action=getscores&board=" + board + "&game=bk&version=v1.0.kvo&start=" + std::to_string(first) +
           "&end=" + std::to_string(last);
}

fixtures::Bytes Encoded(const platform::RasterImage& image, const char* format)
{
    fixtures::Bytes out;
    const std::string f = format;
    // Any format other than png or jpg is encoded as JPEG 2000.
    EXPECT_TRUE(f == "png" ? image.EncodePng(out) : f == "jpg" ? image.EncodeJpeg(out, 90) : image.EncodeJpeg2000(out));
    return out;
}

// The default of 288 by 144 is a size the service accepts, as are the 240 by 288 and 144 by 288
// used further down.
fixtures::Bytes CarPicture(const char* format, int width = 288, int height = 144)
{
    return Encoded(fixtures::MakeTestPicture(width, height), format);
}

// The time is in seconds since 1601, not Unix seconds; 0 asks for everything the service has.
std::string PictureListText(std::int64_t lastTime1601)
{
    return "action=get&limit=0&nextimage=2132&lasttime=" + std::to_string(lastTime1601) +
           "&thistime=13400000000&installguid={1-2-3-4-5-6-7-8-9-A-B}";
}

// The items of a list answer as the game's download screen finds them.
std::vector<std::string> ListItems(const std::string& answer)
{
    std::vector<std::string> items;
    std::size_t at = 0;
    // Each round moves past get= and takes the text up to the next &. The last item may have no
    // closing & and then runs to the end: retval=ok&get=a&get=b gives a and b.
    while ((at = answer.find("get=", at)) != std::string::npos) {
        at += 4;
        const std::size_t end = answer.find('&', at);
        items.push_back(answer.substr(at, end - at));
    }
    return items;
}

// Fixture around a real server on loopback with a data folder of its own, a clock the tests set by
// hand and a log kept in memory. Requests go out through Post as scrambled text, and tests also
// look directly into the store to see what was kept. The clock and the log are shared with the
// server's threads, hence the atomic and the lock.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run side by side out of each other's folders;
        // whatever an earlier run left there is removed before the start.
        m_dir = fs::temp_directory_path() /
                ("brakkel_server_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        StartServer();
    }
    void TearDown() override
    {
        // The server is stopped before its folder is deleted and while the clock, the lock and the
        // log its callbacks use still exist. The lock and the log are declared after m_server, so
        // they would be destroyed before it.
        m_server.Stop();
        fs::remove_all(m_dir);
    }

    // Kept apart from SetUp so that a test can stop the server and start it again on the same
    // folder.
    void StartServer()
    {
        server::ServerOptions options;
        // Port 0 lets the system pick a free one, which may differ after a restart; clients
        // therefore ask Port() each time.
        options.port = 0;
        options.dataDir = m_dir.string();
        options.clock = [this] { return m_now.load(); };
        options.log = [this](const std::string& line) {
            std::lock_guard lock(m_logLock);
            m_log.push_back(line);
        };
        std::string error;
        ASSERT_TRUE(m_server.Start(options, &error)) << error;
    }

    // Builds a new client for each call, with the port of the moment. The five-second read limit
    // turns a server that never answers into a failed result.
    httplib::Client Client() const
    {
        httplib::Client client("127.0.0.1", m_server.Port());
        client.set_read_timeout(5, 0);
        return client;
    }

    // Posts the scrambled text; the answer unwrapped as the client does, or the raw body when
    // it is not scrambled. `status` receives the HTTP status (-1 without an answer).
    std::string Post(const std::string& path, const std::string& text, int* status = nullptr)
    {
        auto result = Client().Post(path.c_str(), Scramble(text), "application/x-www-form-urlencoded");
        if (status)
            *status = result ? result->status : -1;
        if (!result)
            return std::string();
        // One byte more than the body and filled with zeros, so the search for the terminator
        // below finds one whatever the body was.
        std::string out(result->body.size() + 1, '\0');
        UnwrapScrambledText(result->body.c_str(), out.data(), out.size(), 0);
        out.resize(out.find('\0'));
        return out;
    }

    std::string Board(const std::string& text, int* status = nullptr) { return Post(kBoardPath, text, status); }

    fs::path m_dir;
    // Atomic because the server's threads read it while a test moves it.
    std::atomic<std::int64_t> m_now{kStart};
    server::Server m_server;
    std::mutex m_logLock;
    std::vector<std::string> m_log;
};

TEST_F(ServiceTest, PutsAndGetsRoundTripOnEveryBoard)
{
    for (const std::string board : {"qrv", "scn", "qrv_daily", "scn_daily"}) {
        SCOPED_TRACE(board);
        // Ranks in the answer follow the order of the put: Ann with 500 is entry 1 and rank 2, Cy
        // with 900 is entry 2 and rank 1. The get below lists by rank, so the two change places.
        // Ann's name holds the characters that mean something in the text form, to show that they
        // survive both directions.
        const std::string put = Board(PutText(board, {{"Ann & [Bob]=\\", 500, 3, "1"}, {"Cy", 900, 2, "2"}}));
        EXPECT_TRUE(put.starts_with("retval=ok&")) << put;
        EXPECT_EQ(Field(put, "rank", 1), "2");
        EXPECT_EQ(Field(put, "rank", 2), "1");

        const std::string get = Board(GetText(board));
        const std::string third = board.starts_with("qrv") ? "avgtime" : "singles";
        EXPECT_EQ(Field(get, "name", 1), "Cy");
        EXPECT_EQ(Field(get, "name", 2), "Ann & [Bob]=\\");
        EXPECT_EQ(Field(get, "score", 2), "500");
        EXPECT_EQ(Field(get, "level", 2), "3");
        EXPECT_EQ(Field(get, third, 2), "42");
        EXPECT_EQ(Field(get, "gameend", 2), "133000000200000000");
        EXPECT_EQ(Field(get, "demo", 2), "false");
        // Installation ids are sent in but not given out again.
        EXPECT_EQ(Field(get, "installguid", 1), "<none>");
        EXPECT_EQ(Field(get, "name", 3), "<none>");
    }
    // Four boards with two entries each. The same game ids went to all four, so an entry counts as
    // a repeat only within its own board.
    EXPECT_EQ(m_server.GetStore().CountScores(), 8);
}

TEST_F(ServiceTest, FullTablePutOfLongNamesGoesThrough)
{
    // 25 entries of 31-character names that all need escaping: the largest put the game makes.
    std::vector<Entry> entries;
    // Scores fall by one from 1000, so the entry numbered 25 has 976 and must come back with rank
    // 25.
    for (int i = 0; i < 25; ++i)
        entries.push_back({std::string(31, '&'), 1000 - i, 99, std::to_string(i)});
    const std::string text = PutText("scn", entries);
    // Makes sure the request really is larger than 16384 characters; a shorter one would pass
    // without trying a large body.
    ASSERT_GT(Scramble(text).size(), 16384u);
    const std::string put = Board(text);
    EXPECT_EQ(Field(put, "rank", 25), "25") << put.substr(0, 100);
    EXPECT_EQ(Field(Board(GetText("scn")), "name", 20), std::string(31, '&'));
}

TEST_F(ServiceTest, RepeatedEntriesAreKeptOnceAndCannotBeChanged)
{
    const std::string first = Board(PutText("qrv", {{"Ann", 500, 3, "1"}, {"Bo", 700, 3, "2"}}));
    // The client sends an entry up to three times; a forger may send it with a better score.
    for (int i = 0; i < 2; ++i) {
        // The rank is 2 and not 1 because Bo's 700 stands above Ann's 500.
        const std::string again = Board(PutText("qrv", {{"Ann", 500, 3, "1"}}));
        EXPECT_EQ(Field(again, "rank", 1), "2");
    }
    // Same game and installation, so the entry already stored wins: 99999 is dropped, and the rank
    // returned is that of the 500.
    const std::string forged = Board(PutText("qrv", {{"Ann", 99999, 9, "1"}}));
    EXPECT_EQ(Field(forged, "rank", 1), "2") << "ranked as the entry that is kept";
    // Another installation with the same game id is another player's entry.
    Entry other{"Cy", 600, 3, "1"};
    other.install = "{5-4-3-2-1-0-1-2-3-4-5}";
    // Installation and game id together identify an entry. Cy's 600 falls between 700 and 500,
    // which gives rank 2 and moves Ann to third.
    EXPECT_EQ(Field(Board(PutText("qrv", {other})), "rank", 1), "2");

    EXPECT_EQ(m_server.GetStore().CountScores(), 3);
    const std::string get = Board(GetText("qrv"));
    EXPECT_EQ(Field(get, "name", 1), "Bo");
    EXPECT_EQ(Field(get, "name", 2), "Cy");
    EXPECT_EQ(Field(get, "name", 3), "Ann");
    EXPECT_EQ(Field(get, "score", 3), "500");
}

TEST_F(ServiceTest, RanksOrderByScoreThenLevelAndGetsTakeARankRange)
{
    // Order on the board: C with 900, B with 300 at level 4, A with 300 at level 1, D with 100.
    // The level settles equal scores, while D's level 9 does not help a lower score.
    Board(PutText("scn", {{"A", 300, 1, "1"}, {"B", 300, 4, "2"}, {"C", 900, 1, "3"}, {"D", 100, 9, "4"}}));
    // Equal score and level share a rank.
    const std::string put = Board(PutText("scn", {{"E", 300, 4, "5"}, {"F", 0, 1, "6"}}));
    // E ties with B and shares rank 2. F has five entries above it and gets 6, so a shared rank
    // still takes up two places.
    EXPECT_EQ(Field(put, "rank", 1), "2");
    EXPECT_EQ(Field(put, "rank", 2), "6");

    // Ranks 2 to 4 are B, E and A: the tie uses up rank 3, so A has 4. The answer numbers its
    // entries from 1 whatever rank the range starts at.
    const std::string get = Board(GetText("scn", 2, 4));
    EXPECT_EQ(Field(get, "name", 1), "B");
    EXPECT_EQ(Field(get, "name", 2), "E");
    EXPECT_EQ(Field(get, "name", 3), "A");
    EXPECT_EQ(Field(get, "name", 4), "<none>");
    // A range past the end of the board is a good request with an empty answer.
    EXPECT_EQ(Board(GetText("scn", 50, 60)), "retval=ok&");
}

TEST_F(ServiceTest, DailyBoardHoldsTheLast24HoursOfServerTime)
{
    Board(PutText("qrv_daily", {{"Old", 900, 5, "1"}}));
    Board(PutText("qrv", {{"Old", 900, 5, "1"}}));
    // At 23 hours the old entry still counts, so the new one comes second.
    m_now += 23 * 3600;
    EXPECT_EQ(Field(Board(PutText("qrv_daily", {{"New", 100, 1, "2"}})), "rank", 1), "2");
    EXPECT_EQ(Field(Board(GetText("qrv_daily")), "name", 2), "New");

    // Exactly 24 hours after the first put, the old entry is out and the new one is an hour old.
    // Late's 50 then ranks second behind 100, which shows that ranks too leave out what has
    // expired.
    m_now = kStart + 24 * 3600;
    const std::string daily = Board(GetText("qrv_daily"));
    EXPECT_EQ(Field(daily, "name", 1), "New");
    EXPECT_EQ(Field(daily, "name", 2), "<none>");
    EXPECT_EQ(Field(Board(PutText("qrv_daily", {{"Late", 50, 1, "3"}})), "rank", 1), "2");
    EXPECT_EQ(Field(Board(GetText("qrv")), "name", 1), "Old") << "the all-time board keeps everything";
}

TEST_F(ServiceTest, MalformedAndForgedRequestsAreRefusedAndStoreNothing)
{
    const std::string good = PutText("qrv", {{"Ann", 500, 3, "1"}});
    // Changes the first match in a copy of the good text. If the pattern is not there,
    // string::replace throws, so a case that no longer fits PutText fails instead of sending the
    // request unchanged.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string mixed = PutText("qrv", {{"Ann", 500, 3, "1"}, {"Bo", 500, 3, "2"}});
    // Twelve is the length of score[2]=500. Entry 1 stays correct, to show that one bad entry
    // refuses the whole put.
    mixed.replace(mixed.find("score[2]=500"), 12, "score[2]=5x0");
    // Only the check byte's letter changes, so the check fails for certain.
    std::string damaged = Scramble(good);
    // The letter stands for a value from 0 to 15 and moves on by one, with 15 going round to 0, so
    // it cannot stay the same.
    damaged.back() = NibbleToLetter((LetterToNibble(damaged.back(), false) + 1) % 16, false);
    std::string tooManyFields;
    // 301 fields are refused, but a full table must still pass: 25 entries of 10 fields and the
    // four closing ones make 254.
    for (int i = 0; i < 301; ++i)
        tooManyFields += "name[1]=a&";
    // Each case changes one thing about a request that would otherwise pass and names the words
    // expected in the refusal. Where the reason is empty the search below matches any body, so
    // that case rests on its status alone.
    const struct {
        const char* what;
        std::string body;  // sent as it stands
        int status;
        const char* reason;  // what the answer names
    } cases[] = {
        {"plain text", good, 400, "not the scrambled form"},
        {"bad scramble", damaged, 400, "bad scramble"},
        {"odd letters", Scramble(good) + "q", 400, "bad scramble"},
        {"oversized body", Scramble(good) + std::string(server::kMaxRequestBody, 'a'), 413, ""},
        {"missing field", Scramble(replace("level[1]=3&", "")), 400, "missing level"},
        {"control character in the name", Scramble(replace("name[1]=Ann", "name[1]=A\\001n")), 400, "bad name"},
        {"name too long", Scramble(replace("name[1]=Ann", "name[1]=" + std::string(32, 'n'))), 400, "bad name"},
        {"score beyond the plausible", Scramble(replace("score[1]=500", "score[1]=100000000")), 400, "bad score"},
        {"negative score", Scramble(replace("score[1]=500", "score[1]=-5")), 400, "bad score"},
        {"level 0", Scramble(replace("level[1]=3", "level[1]=0")), 400, "bad level"},
        {"third value of the other mode", Scramble(replace("avgtime[1]", "singles[1]")), 400, "unknown field singles"},
        {"game id not of the game's form", Scramble(replace("{9-8-7", "{x-8-7")), 400, "bad guid"},
        {"demo entry", Scramble(replace("demo[1]=false", "demo[1]=true")), 400, "bad demo"},
        {"repeated field", Scramble(replace("level[1]=3", "level[1]=3&level[1]=4")), 400, "field level repeated"},
        {"index beyond a table", Scramble("name[26]=x&" + good), 400,
            "bad field index"},
        {"unknown board", Scramble(replace("board=qrv", "board=../qrv")), 400, "unknown board"},
        {"unknown game", Scramble(replace("game=bk", "game=xx")), 400, "unknown game"},
        {"unknown action", Scramble(replace("action=addscores", "action=delscores")), 400, "unknown action"},
        {"too many fields", Scramble(tooManyFields + "action=addscores"), 400, "too many fields"},
        {"rank range backwards", Scramble(GetText("qrv", 5, 4)), 400, "bad rank range"},
        {"rank range too wide", Scramble(GetText("qrv", 1, 101)), 400, "bad rank range"},
        {"good entry beside a bad one", Scramble(mixed), 400, "entry 2: bad score"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = Client().Post(kBoardPath, c.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_FALSE(result->body.starts_with("retval=ok")) << result->body;
        EXPECT_NE(result->body.find(c.reason), std::string::npos) << result->body;
    }
    // Checked after all the cases, so a single entry let through by any of them shows here.
    EXPECT_EQ(m_server.GetStore().CountScores(), 0);
    // With the unchanged request accepted, the refusals above must come from what each case
    // changed.
    EXPECT_EQ(Field(Board(good), "rank", 1), "1") << "the good request itself is taken";
}

TEST_F(ServiceTest, PictureListOffersWhatWasAddedAfterTheLastTime)
{
    EXPECT_EQ(Post(kListPath, PictureListText(0)), "retval=ok&") << "a fresh data folder offers nothing";

    // The names show how pictures are numbered and labelled: from 2132 upwards, then the city or
    // terrain in lower case if there is one, then an extension for the format. Seattle becomes
    // 2132_seattle.png, and a picture with neither is 2134.jp2.
    server::PictureRecord first, second, third;
    std::string error;
    ASSERT_TRUE(m_server.AddPicture(CarPicture("png"), "Seattle", "", &first, &error)) << error;
    m_now += 10;
    ASSERT_TRUE(m_server.AddPicture(CarPicture("jpg", 240, 288), "", "grass", &second, &error)) << error;
    ASSERT_TRUE(m_server.AddPicture(CarPicture("jp2", 144, 288), "", "", &third, &error)) << error;
    EXPECT_EQ(first.name, "2132_seattle.png");
    EXPECT_EQ(second.name, "2133_grass.jpg");
    EXPECT_EQ(third.name, "2134.jp2");

    const std::string host = "127.0.0.1:" + std::to_string(m_server.Port());
    EXPECT_EQ(ListItems(Post(kListPath, PictureListText(0))),
              (std::vector<std::string>{host + "/pictures/2132_seattle.png", host + "/pictures/2133_grass.jpg",
                                        host + "/pictures/2134.jp2"}));
    // Only pictures added later than the given time are offered: kStart leaves out the first,
    // added in that very second, and kStart + 10 leaves out the other two as well.
    const std::string after = Post(kListPath, PictureListText(kStart + kUnixTo1601));
    EXPECT_EQ(
        ListItems(after), (std::vector<std::string>{host + "/pictures/2133_grass.jpg", host + "/pictures/2134.jp2"}));
    EXPECT_EQ(Post(kListPath, PictureListText(kStart + 10 + kUnixTo1601)), "retval=ok&");

    // The picture comes back byte for byte; no other name reaches the store.
    auto picture = Client().Get("/pictures/2133_grass.jpg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(fixtures::Bytes(picture->body.begin(), picture->body.end()), CarPicture("jpg", 240, 288));
    // A number not yet given, an encoded path to the folder above, a stored name with another
    // extension, and the database by its own name: each must get 404.
    for (const char* path : {"/pictures/2135.png", "/pictures/..%2Fbrakkel-server.db", "/pictures/2132_seattle.gif",
                             "/brakkel-server.db"}) {
        auto missing = Client().Get(path);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << path;
    }
}

TEST_F(ServiceTest, PictureListNamesAtMost99AndTheHostTheClientUsed)
{
    server::PictureRecord record;
    // The pictures go straight into the store, past the checks in the server's AddPicture, so
    // three bytes will do; only their names matter here.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(m_server.GetStore().AddPicture("", "png", {1, 2, 3}, kStart, record));
    httplib::Headers headers = {{"Host", "try2.srv7.brakkel.localhost:47810"}};
    auto result = Client().Post(kListPath, headers, Scramble(PictureListText(0)), "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    const std::vector<std::string> items = ListItems(result->body);
    ASSERT_EQ(items.size(), 99u);
    EXPECT_EQ(items.front(), "try2.srv7.brakkel.localhost:47810/pictures/2132.png");
    // Ninety-nine names starting at 2132 end at 2230. The list is oldest first, so the hundredth
    // picture, 2231, is the one left out.
    EXPECT_EQ(items.back(), "try2.srv7.brakkel.localhost:47810/pictures/2230.png");
}

TEST_F(ServiceTest, AddPictureRefusesWhatIsNotACarPicture)
{
    platform::RasterImage paletted;
    paletted.Create(288, 144, 8);
    platform::RasterImage noise = fixtures::MakeTestPicture(288, 240);
    // A fixed seed gives the same noise in each run. Random pixels hardly compress, so the 207360
    // bytes of colour make a PNG larger than the service takes.
    std::uint32_t seed = 1;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 288; ++x) {
            seed = seed * 1103515245u + 12345u;
            noise.SetPixel(x, y, {std::uint8_t(seed >> 24), std::uint8_t(seed >> 16), std::uint8_t(seed >> 8)});
        }
    fixtures::Bytes truncated = CarPicture("png");
    // Half the file keeps the header, so type and size can still be read and the refusal has to
    // come from decoding.
    truncated.resize(truncated.size() / 2);
    const struct {
        const char* what;
        fixtures::Bytes bytes;
        const char* city;
        const char* terrain;
        const char* reason;
    } cases[] = {
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}, "", "", "not a PNG"},
        {"a GIF", fixtures::MakeGif(288, 144), "", "", "not a PNG"},
        {"not a car size", CarPicture("png", 200, 200), "", "", "not a car size"},
        {"a palette picture", Encoded(paletted, "png"), "", "", "24-bit"},
        {"cut short", truncated, "", "", "cannot be decoded"},
        {"beyond the client's buffer", Encoded(noise, "png"), "", "", "larger than"},
        {"an unknown city", CarPicture("png"), "Atlantis", "", "unknown city"},
        {"a city and a terrain", CarPicture("png"), "miami", "sand", "not both"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(m_server.AddPicture(c.bytes, c.city, c.terrain, nullptr, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // None of the refused pictures may turn up in the list.
    EXPECT_EQ(Post(kListPath, PictureListText(0)), "retval=ok&");
}

TEST_F(ServiceTest, DataSurvivesARestart)
{
    Board(PutText("scn", {{"Ann", 500, 3, "1"}}));
    ASSERT_TRUE(m_server.AddPicture(CarPicture("png"), "", "snow"));
    // The second start uses the same folder, so whatever is found below was read back from disk.
    // The repeated put keeps the count at 1, which shows that repeats are recognised from stored
    // data and not from memory alone.
    m_server.Stop();
    StartServer();
    EXPECT_EQ(Field(Board(GetText("scn")), "name", 1), "Ann");
    EXPECT_EQ(ListItems(Post(kListPath, PictureListText(0))).size(), 1u);
    EXPECT_EQ(Field(Board(PutText("scn", {{"Ann", 500, 3, "1"}})), "rank", 1), "1");
    EXPECT_EQ(m_server.GetStore().CountScores(), 1);
}

TEST_F(ServiceTest, LogsOneLinePerRequest)
{
    Board(PutText("qrv", {{"Ann", 500, 3, "1"}, {"Bo", 400, 3, "2"}}));
    // Correctly scrambled, so it gets past the codec and is refused because its text is not made
    // of fields.
    Board("garbage");
    // The escape ends after 01, since h is not a hex digit. The control byte must appear in the
    // log as a question mark, not as itself.
    Client().Get("/nothing\x01here");
    // Stopping first means that no request is still writing its line, and m_log can be read below
    // without the lock.
    m_server.Stop();
    // A line is written once its answer has gone out, so a client's next request may be
    // logged first: each request has its one line, in any order.
    ASSERT_EQ(m_log.size(), 3u);
    // Counts the lines that contain all the given parts, in whatever order; a result of 1 shows
    // that the line is there and not written twice.
    auto lineWith = [&](std::initializer_list<const char*> parts) {
        return std::count_if(m_log.begin(), m_log.end(), [&](const std::string& line) {
            return std::all_of(parts.begin(), parts.end(), [&](const char* part) { return line.find(part) != std::string::npos; });
        });
    };
    EXPECT_EQ(lineWith({"POST /TolLeaderBoard1Servlet/TolLeaderBoard1Servlet 200", "addscores qrv 2"}), 1);
    EXPECT_EQ(lineWith({" 400 ", "refused: malformed field"}), 1);
    EXPECT_EQ(lineWith({"GET /nothing?here 404"}), 1);
}

TEST_F(ServiceTest, FaultsReplaceOrDamageTheAnswer)
{
    // Stricter than Post: the codec must accept the body, and the text must be a put's answer. A
    // damaged answer therefore shows as false, where Post would return whatever came out.
    auto unwraps = [](const std::string& body) {
        std::string out(body.size() + 1, '\0');
        return UnwrapScrambledText(body.c_str(), out.data(), out.size(), 0) &&
               std::string(out.c_str()).starts_with("retval=ok&rank[1]=");
    };
    // The last column tells whether the put took effect. Faults that replace the answer store
    // nothing; those that damage a real answer do so after the entry was stored, so the client
    // sees a failure although its score is in.
    const struct {
        Fault fault;
        int status;  // -1: no answer at all
        std::function<bool(const httplib::Response&)> answer;
        int stored;
    } cases[] = {
        {Fault::CloseWithoutAnswer, -1, nullptr, 0},
        {Fault::WrongAnswer, 200, [](const httplib::Response& r) { return r.body.starts_with("<html>"); }, 0},
        {Fault::BrokenScramble, 200,
            [&](const httplib::Response& r) { return r.body.starts_with("action=decrypt&") && !unwraps(r.body); }, 1},
        {Fault::PlainOk, 200, [](const httplib::Response& r) { return r.body == "OK"; }, 0},
        {Fault::NotFound, 404, [](const httplib::Response&) { return true; }, 0},
        {Fault::NoContentLength, 200,
            [&](const httplib::Response& r) {
                return !r.has_header("Content-Length") && r.get_header_value("Transfer-Encoding") == "chunked" &&
                    unwraps(r.body);
            },
            1},
        {Fault::OversizedBody, 200, [](const httplib::Response& r) { return r.body.size() > (std::size_t(1) << 20); },
            1},
    };
    int game = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        const std::int64_t before = m_server.GetStore().CountScores();
        m_server.InjectFault(c.fault, Service::LeaderBoard, 1);
        // A new game number in each case makes the put a new entry, so the change in the count
        // belongs to this request. Score and level are the same throughout, so all the entries
        // share rank 1.
        const std::string text = PutText("qrv", {{"Ann", 500, 3, std::to_string(++game)}});
        auto result = Client().Post(kBoardPath, Scramble(text), "application/x-www-form-urlencoded");
        if (c.status < 0) {
            EXPECT_FALSE(result);
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, c.status);
            EXPECT_TRUE(c.answer(*result)) << result->body.substr(0, 200);
        }
        // Has to come before the retry below, which stores the entry in the cases where the fault
        // kept it out.
        EXPECT_EQ(m_server.GetStore().CountScores() - before, c.stored);
        // The fault was for one request: the client's next try gets through.
        EXPECT_TRUE(Board(text).starts_with("retval=ok&rank[1]=1&"));
    }
    // Two requests a case, the faulty one and its retry: requests answered with a fault are
    // counted too.
    EXPECT_EQ(m_server.RequestCount(Service::LeaderBoard), 2 * static_cast<int>(std::size(cases)));
}

TEST_F(ServiceTest, FaultRulesPickTheirServiceAndLastUntilCleared)
{
    // Without a count the rule stays until ClearFaults, so all three requests in the loop get 404.
    m_server.InjectFault(Fault::NotFound, Service::PictureList);
    m_server.InjectFault(Fault::UndecodablePicture);  // only picture files can take it
    int status = 0;
    for (int i = 0; i < 3; ++i) {
        Post(kListPath, PictureListText(0), &status);
        EXPECT_EQ(status, 404);
    }
    EXPECT_EQ(Field(Board(PutText("qrv", {{"Ann", 500, 3, "1"}})), "rank", 1), "1");
    m_server.ClearFaults();
    EXPECT_EQ(Post(kListPath, PictureListText(0), &status), "retval=ok&");
    EXPECT_EQ(m_server.RequestCount(Service::PictureList), 4);
    // Four list requests and the one put. Any adds up the services.
    EXPECT_EQ(m_server.RequestCount(Service::Any), 5);
}

TEST_F(ServiceTest, HangingRequestEndsWithoutAnswerWhenReleased)
{
    m_server.InjectFault(Fault::Hang, Service::LeaderBoard, 1);
    std::thread client([&] {
        auto result = Client().Post(kBoardPath, Scramble(GetText("qrv")), "application/x-www-form-urlencoded");
        EXPECT_FALSE(result);
    });
    // Waits until the server has counted the request. Clearing the faults sooner could remove the
    // rule before the request met it, and the client would get a normal answer.
    while (m_server.RequestCount(Service::LeaderBoard) == 0)
        std::this_thread::yield();
    m_server.ClearFaults();
    client.join();

    // A request still hanging when the server stops does not hold the stop up.
    m_server.InjectFault(Fault::Hang);
    std::thread late([&] { EXPECT_FALSE(Client().Post(kBoardPath, Scramble(GetText("qrv")), "text/plain")); });
    // The count stands at 1 from the first request, so this waits for the second to arrive.
    while (m_server.RequestCount(Service::LeaderBoard) == 1)
        std::this_thread::yield();
    m_server.Stop();
    late.join();
}

TEST_F(ServiceTest, PictureFaultsGiveTheClientBadPicturesAndBadItems)
{
    const fixtures::Bytes png = CarPicture("png");
    ASSERT_TRUE(m_server.AddPicture(png, "", ""));

    // Two rules with one use each are taken in the order they were added: the first download gets
    // the undecodable picture and the second the oversized one.
    m_server.InjectFault(Fault::UndecodablePicture, Service::Any, 1);
    m_server.InjectFault(Fault::OversizedPicture, Service::Any, 1);
    auto undecodable = Client().Get("/pictures/2132.png");
    ASSERT_TRUE(undecodable);
    platform::RasterImage image;
    EXPECT_FALSE(
        image.Decode(reinterpret_cast<const std::uint8_t*>(undecodable->body.data()), undecodable->body.size(), 0));
    auto oversized = Client().Get("/pictures/2132.png");
    ASSERT_TRUE(oversized);
    EXPECT_GT(oversized->body.size(), 102400u);
    // The oversized file begins with the whole real picture and goes on past 102400 bytes, so its
    // start alone does not give it away.
    EXPECT_EQ(oversized->body.substr(0, png.size()), std::string(png.begin(), png.end()));

    m_server.InjectFault(Fault::BadListItems, Service::Any, 1);
    const std::string answer = Post(kListPath, PictureListText(0));
    const std::string host = "127.0.0.1:" + std::to_string(m_server.Port());
    // The bad items surround a good one: first a name without a number and a lone slash, then the
    // real picture, and last a bare host with no closing &. A reader has to get past the first two
    // and still find the third.
    EXPECT_TRUE(answer.starts_with("retval=ok&get=" + host + "/pictures/nodigits.png&get=/&")) << answer;
    EXPECT_NE(answer.find("&get=" + host + "/pictures/2132.png&"), std::string::npos) << answer;
    EXPECT_TRUE(answer.ends_with("&get=" + host)) << answer;
}

TEST_F(ServiceTest, SecondServerOnTheSamePortFailsToStart)
{
    server::ServerOptions options;
    options.port = m_server.Port();
    // A folder of its own leaves the port as the one thing the two servers share, so the failure
    // must come from listening.
    options.dataDir = (m_dir / "second").string();
    server::Server second;
    std::string error;
    EXPECT_FALSE(second.Start(options, &error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

// The program itself: add-picture's answers and exit codes, then a run that serves what it
// published and stops cleanly on SIGINT.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("brakkel_server_program_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Exit status of the program with the arguments; its output in m_out and m_err.
    int Run(const std::string& arguments)
    {
        // Output goes to files because std::system returns only a status. Paths added here are put
        // in single quotes, and callers must quote those in their arguments themselves. A path
        // containing a single quote would break the command.
        const std::string command = std::string("'") + BRAKKEL_SERVER_PATH + "' " + arguments + " >'" +
                                    (m_dir / "out").string() + "' 2>'" + (m_dir / "err").string() + "'";
        const int status = std::system(command.c_str());
        m_out = ReadFile(m_dir / "out");
        m_err = ReadFile(m_dir / "err");
        // The value from std::system has to be unpacked first; a program ended by a signal has no
        // exit code and gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void Write(const fs::path& path, const fixtures::Bytes& bytes)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a program is run on it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    fs::path m_dir;
    std::string m_out, m_err;
};

TEST_F(ProgramTest, PublishesPicturesAndServesThemUntilInterrupted)
{
    const std::string data = "--data '" + (m_dir / "data").string() + "'";
    Write(m_dir / "note.txt", {'h', 'i'});
    Write(m_dir / "car.png", CarPicture("png"));
    // The exit codes differ by cause: 1 for a picture or city that is refused, 2 for a wrong
    // command line, which also prints the usage, and 0 when the picture is published.
    EXPECT_EQ(Run("add-picture '" + (m_dir / "note.txt").string() + "' " + data), 1);
    EXPECT_NE(m_err.find("not a PNG, JPEG or JPEG 2000"), std::string::npos) << m_err;
    EXPECT_EQ(Run("add-picture '" + (m_dir / "car.png").string() + "' --city Atlantis " + data), 1);
    EXPECT_EQ(Run("add-picture '" + (m_dir / "car.png").string() + "' --colour red " + data), 2);
    EXPECT_NE(m_err.find("usage:"), std::string::npos);
    EXPECT_EQ(Run("add-picture '" + (m_dir / "car.png").string() + "' --city Miami " + data), 0) << m_err;
    // Still number 2132 after the refused tries, so a refusal uses up no number. The city was
    // given as Miami and is stored in lower case.
    EXPECT_NE(m_out.find("as 2132_miami.png"), std::string::npos) << m_out;

    // Chosen here and not by the server, because the client in this process has to know the port
    // as well.
    const int port = fixtures::FreeLoopbackPort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const std::string log = (m_dir / "log").string(), folder = (m_dir / "data").string();
    // Run would wait for the program to end. Here it has to keep serving while the test sends
    // requests, and its process id is needed for the signal.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        execl(BRAKKEL_SERVER_PATH, "brakkel-server", "--listen", listen.c_str(), "--data", folder.c_str(), nullptr);
        // Reached only if execl fails. _exit ends the child at once, so it cannot go on running
        // the test as a second copy of the parent.
        _exit(127);
    }
    httplib::Client client("127.0.0.1", port);
    auto listRequest = [&] {
        return client.Post(kListPath, Scramble(PictureListText(0)), "application/x-www-form-urlencoded");
    };
    auto list = listRequest();
    // The new process needs a moment before it listens, so failed connections are repeated, up to
    // a limit that keeps a server which never starts from blocking the test.
    for (int tries = 0; tries < 100000 && !list; ++tries) {
        std::this_thread::yield();
        list = listRequest();
    }
    ASSERT_TRUE(list);
    EXPECT_EQ(ListItems(list->body),
              std::vector<std::string>{"127.0.0.1:" + std::to_string(port) + "/pictures/2132_miami.png"});
    kill(pid, SIGINT);
    int status = 0;
    // Waiting for the end comes before reading the log, so its last line is there. The check below
    // asks for a normal exit with 0, which a process killed by the signal would not give.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string lines = ReadFile(log);
    EXPECT_NE(lines.find("POST /TolBKImageServlet/TolBKImageServlet 200"), std::string::npos) << lines;
    EXPECT_NE(lines.find("stopped"), std::string::npos) << lines;
}

}  // namespace
