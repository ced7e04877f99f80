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

}  // namespace
