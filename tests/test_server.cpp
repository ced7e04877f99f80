// The leader-board and picture service through its real HTTP port: round trips of puts and
// gets, duplicates, ranks and the daily cut on an injected clock, refused requests that store
// nothing, the picture list, add-picture's checks, the fault hook, and a restart.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "app/Codec.h"
#include "platform/imaging.h"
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
constexpr std::int64_t kUnixTo1601 = 11644473600;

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
    if (at == std::string::npos)
        return "<none>";
    const std::size_t from = at + needle.size();
    return server::UnescapeFieldValue(answer.substr(from, answer.find('&', from) - from));
}

struct Entry {
    std::string name;
    int score;
    int level;
    std::string game;  // the game id's last part, so that entries differ
    std::string install = "{1A2B3C4D-5E6F-7A8B-9C-D-E-F-1-2-3-4}";
};

std::string PutText(const std::string& board, const std::vector<Entry>& entries)
{
    const std::string third = board.starts_with("qrv") ? "avgtime" : "singles";
    std::string text;
    int k = 1;
    for (const Entry& e : entries) {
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

std::string GetText(const std::string& board, int first = 1, int last = 20)
{
    return "action=getscores&board=" + board + "&game=bk&version=v1.0.kvo&start=" + std::to_string(first) +
           "&end=" + std::to_string(last);
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("brakkel_server_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        StartServer();
    }
    void TearDown() override
    {
        m_server.Stop();
        fs::remove_all(m_dir);
    }

    void StartServer()
    {
        server::ServerOptions options;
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
        std::string out(result->body.size() + 1, '\0');
        UnwrapScrambledText(result->body.c_str(), out.data(), out.size(), 0);
        out.resize(out.find('\0'));
        return out;
    }

    std::string Board(const std::string& text, int* status = nullptr) { return Post(kBoardPath, text, status); }

    fs::path m_dir;
    std::atomic<std::int64_t> m_now{kStart};
    server::Server m_server;
    std::mutex m_logLock;
    std::vector<std::string> m_log;
};

TEST_F(ServiceTest, PutsAndGetsRoundTripOnEveryBoard)
{
    for (const std::string board : {"qrv", "scn", "qrv_daily", "scn_daily"}) {
        SCOPED_TRACE(board);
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
        EXPECT_EQ(Field(get, "installguid", 1), "<none>");
        EXPECT_EQ(Field(get, "name", 3), "<none>");
    }
    EXPECT_EQ(m_server.GetStore().CountScores(), 8);
}

TEST_F(ServiceTest, RepeatedEntriesAreKeptOnceAndCannotBeChanged)
{
    const std::string first = Board(PutText("qrv", {{"Ann", 500, 3, "1"}, {"Bo", 700, 3, "2"}}));
    // The client sends an entry up to three times; a forger may send it with a better score.
    for (int i = 0; i < 2; ++i) {
        const std::string again = Board(PutText("qrv", {{"Ann", 500, 3, "1"}}));
        EXPECT_EQ(Field(again, "rank", 1), "2");
    }
    const std::string forged = Board(PutText("qrv", {{"Ann", 99999, 9, "1"}}));
    EXPECT_EQ(Field(forged, "rank", 1), "2") << "ranked as the entry that is kept";
    // Another installation with the same game id is another player's entry.
    Entry other{"Cy", 600, 3, "1"};
    other.install = "{5-4-3-2-1-0-1-2-3-4-5}";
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
    Board(PutText("scn", {{"A", 300, 1, "1"}, {"B", 300, 4, "2"}, {"C", 900, 1, "3"}, {"D", 100, 9, "4"}}));
    // Equal score and level share a rank.
    const std::string put = Board(PutText("scn", {{"E", 300, 4, "5"}, {"F", 0, 1, "6"}}));
    EXPECT_EQ(Field(put, "rank", 1), "2");
    EXPECT_EQ(Field(put, "rank", 2), "6");

    const std::string get = Board(GetText("scn", 2, 4));
    EXPECT_EQ(Field(get, "name", 1), "B");
    EXPECT_EQ(Field(get, "name", 2), "E");
    EXPECT_EQ(Field(get, "name", 3), "A");
    EXPECT_EQ(Field(get, "name", 4), "<none>");
    EXPECT_EQ(Board(GetText("scn", 50, 60)), "retval=ok&");
}

TEST_F(ServiceTest, DailyBoardHoldsTheLast24HoursOfServerTime)
{
    Board(PutText("qrv_daily", {{"Old", 900, 5, "1"}}));
    Board(PutText("qrv", {{"Old", 900, 5, "1"}}));
    m_now += 23 * 3600;
    EXPECT_EQ(Field(Board(PutText("qrv_daily", {{"New", 100, 1, "2"}})), "rank", 1), "2");
    EXPECT_EQ(Field(Board(GetText("qrv_daily")), "name", 2), "New");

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
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string mixed = PutText("qrv", {{"Ann", 500, 3, "1"}, {"Bo", 500, 3, "2"}});
    mixed.replace(mixed.find("score[2]=500"), 12, "score[2]=5x0");
    // Only the check byte's letter changes, so the check fails for certain.
    std::string damaged = Scramble(good);
    damaged.back() = NibbleToLetter((LetterToNibble(damaged.back(), false) + 1) % 16, false);
    std::string tooManyFields;
    for (int i = 0; i < 301; ++i)
        tooManyFields += "name[1]=a&";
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
        {"index beyond a table", Scramble(PutText("qrv", {{"Ann", 500, 3, "1"}}).replace(0, 0, "name[26]=x&")), 400, "bad field index"},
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
    EXPECT_EQ(m_server.GetStore().CountScores(), 0);
    EXPECT_EQ(Field(Board(good), "rank", 1), "1") << "the good request itself is taken";
}

}  // namespace
