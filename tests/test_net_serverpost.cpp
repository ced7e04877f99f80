// The server-post queue: the rotating host list's sequence, the end state of a post for each
// kind of answer or fault of a loopback server, and a stop that never waits on the network.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>

#include "app/Codec.h"
#include "net/NetTime.h"
#include "net/TolServerList.h"
#include "net/TolServerPost.h"
#include "platform/random.h"
#include "support/http_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(ServerList, NextHostSequences)
{
    struct Step {
        const char* mark;  // "good:host", "bad:host" or nullptr
        const char* last;
        const char* before;
        const char* expected;
    };
    struct Case {
        const char* name;
        int currentServer;
        std::vector<Step> steps;
        int serverAfter;
    };
    const Case cases[] = {
        {"three tries of one post", 5,
         {{nullptr, "", "", "try1.srv5.b.test"},
          {nullptr, "try1.srv5.b.test", "", "try2.srv5.b.test"},
          {nullptr, "try2.srv5.b.test", "try1.srv5.b.test", "try3.srv5.b.test"}},
         5},
        {"a bad mark moves the next post to the next server", 5,
         {{"bad:try1.srv5.b.test", "", "", "try1.srv6.b.test"}}, 6},
        {"server 12 wraps to 1", 12, {{"bad:try1.srv12.b.test", "", "", "try1.srv1.b.test"}}, 1},
        {"the bad try is skipped on its server", 3,
         {{"bad:try2.srv3.b.test", "try1.srv3.b.test", "", "try3.srv3.b.test"}}, 3},
        {"used-up tries go to try 1 of the next server", 4,
         {{"bad:try3.srv4.b.test", "try2.srv4.b.test", "try1.srv4.b.test", "try1.srv5.b.test"}}, 5},
        {"a good host leads every first try until a bad mark clears it", 9,
         {{"good:try2.srv3.b.test", "", "", "try2.srv3.b.test"},
          {nullptr, "try1.srv9.b.test", "", "try2.srv3.b.test"},
          {nullptr, "try2.srv3.b.test", "", "try1.srv3.b.test"},
          {"bad:try2.srv3.b.test", "", "", "try1.srv9.b.test"}},
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTolServerList list;
        ASSERT_TRUE(list.Init("b.test"));
        list.SetCurrentServer(c.currentServer);
        for (const Step& s : c.steps) {
            if (s.mark && std::strncmp(s.mark, "good:", 5) == 0)
                list.MarkGood(s.mark + 5);
            else if (s.mark)
                list.MarkBad(s.mark + 4);
            const char* host = list.NextHost(s.last, s.before);
            ASSERT_NE(host, nullptr);
            EXPECT_STREQ(host, s.expected);
        }
        EXPECT_EQ(list.CurrentServer(), c.serverAfter);
    }
}

TEST(ServerList, KeepsTheGamesSeededSequenceAndThePortOfItsBase)
{
    SRand(1234);
    const int first = Rand();
    SRand(1234);
    CTolServerList list;
    ASSERT_TRUE(list.Init("brakkel.localhost:47810"));
    EXPECT_EQ(Rand(), first);
    EXPECT_GE(list.CurrentServer(), 1);
    EXPECT_LE(list.CurrentServer(), CTolServerList::kServers);
    EXPECT_EQ(list.HostText(3, 12), "try3.srv12.brakkel.localhost:47810");
    EXPECT_EQ(list.HostText(4, 1), "");
    CTolFixedServerList fixed;
    ASSERT_TRUE(fixed.Init("127.0.0.1:9"));
    EXPECT_STREQ(fixed.NextHost("x", "y"), "127.0.0.1:9");
}

class ServerPostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        httplib::Server& s = m_Server.Server();
        const auto reply = [this](const char* path, std::string answer, int status = 200) {
            m_Server.Server().Post(path, [this, answer, status](const httplib::Request& req, httplib::Response& res) {
                m_LastBody = req.body;
                res.status = status;
                res.set_content(answer, "text/plain");
            });
        };
        char scrambled[256];
        ASSERT_TRUE(BuildScrambledRequest("rank[1]=7", scrambled, sizeof scrambled, 0));
        reply("/ok", "retval=ok&rank[1]=3");
        reply("/OK", "OK");
        reply("/scrambled", scrambled);
        reply("/badscramble", "action=decrypt&type=tolenc1&key=0&data=abcdef");
        reply("/nonsense", "<html>busy</html>");
        s.Post("/hang", [this](const httplib::Request&, httplib::Response& res) {
            ++m_nHangs;
            m_Server.Hang();
            res.status = 500;
        });
        ASSERT_GT(m_Server.Start(), 0);
        ASSERT_TRUE(m_Post.Init());
    }

    void TearDown() override
    {
        m_Server.Release();
        m_Post.Term();
        net::SetClockOffsetSeconds(0);
    }

    int WaitForEnd(CTolServerPost::Handle handle, std::chrono::seconds limit = std::chrono::seconds(10))
    {
        int state = m_Post.GetPostState(handle);
        for (const auto end = Clock::now() + limit; state == CTolServerPost::kStateRunning && Clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            state = m_Post.GetPostState(handle);
        }
        return state;
    }

    void WaitForHangs(int n)
    {
        for (const auto end = Clock::now() + std::chrono::seconds(5); m_nHangs < n && Clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    LoopbackHttpServer m_Server;
    CTolServerPost m_Post;
    std::string m_LastBody;
    std::atomic<int> m_nHangs{0};
};

TEST_F(ServerPostTest, EndStatesOfAPostByAnswerAndFault)
{
    enum class Then { Wait, Cancel, PassDeadline, SlowFailure };
    struct Case {
        const char* name;
        const char* path;
        bool closedPort;
        int tries;
        Then then;
        int state;
        const char* answer;  // checked in state 2
    };
    const Case cases[] = {
        {"plain retval=ok", "/ok", false, 3, Then::Wait, CTolServerPost::kStateSucceeded, "retval=ok&rank[1]=3"},
        {"plain OK while a scrambled answer is expected", "/OK", false, 3, Then::Wait, CTolServerPost::kStateSucceeded, "OK"},
        {"scrambled", "/scrambled", false, 3, Then::Wait, CTolServerPost::kStateSucceeded, "rank[1]=7"},
        {"bad scramble", "/badscramble", false, 3, Then::Wait, CTolServerPost::kStateAnswerRefused, nullptr},
        {"an answer of neither form", "/nonsense", false, 2, Then::Wait, CTolServerPost::kStateAnswerRefused, nullptr},
        {"refused connection", "/ok", true, 3, Then::Wait, CTolServerPost::kStateTriesOverAtOnce, nullptr},
        {"slow failure", "/hang", false, 1, Then::SlowFailure, CTolServerPost::kStateTriesOver, nullptr},
        {"hang past the deadline", "/hang", false, 3, Then::PassDeadline, CTolServerPost::kStateCancelled, nullptr},
        {"cancel", "/hang", false, 3, Then::Cancel, CTolServerPost::kStateCancelled, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::SetClockOffsetSeconds(0);
        m_nHangs = 0;
        m_Server.Rearm();
        const std::string host = "127.0.0.1:" + std::to_string(c.closedPort ? ClosedLoopbackPort() : m_Server.Port());
        char answer[256] = "untouched";
        CTolServerPost::Handle handle = 0;
        ASSERT_TRUE(m_Post.Post(host.c_str(), c.path, "name[1]=Ann&action=addscores", CTolServerPost::kFlagFixedHost, answer,
                                sizeof answer, &handle, 30, c.tries, 10));
        if (c.then != Then::Wait) {
            WaitForHangs(1);
            if (c.then == Then::Cancel)
                m_Post.CancelPost(handle);
            else
                net::SetClockOffsetSeconds(c.then == Then::PassDeadline ? 60 : 3);
            if (c.then == Then::SlowFailure)
                m_Server.Release();
        }
        EXPECT_EQ(WaitForEnd(handle), c.state);
        if (c.state == CTolServerPost::kStateSucceeded) {
            EXPECT_STREQ(answer, c.answer);
            char plain[128];
            EXPECT_TRUE(UnwrapScrambledText(m_LastBody.c_str(), plain, sizeof plain, 0));
            EXPECT_STREQ(plain, "name[1]=Ann&action=addscores");
        } else {
            EXPECT_STREQ(answer, "untouched");
        }
        // A held post keeps its state until it is released.
        EXPECT_EQ(m_Post.GetPostState(handle), c.state);
        m_Post.ReleasePost(handle);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * CTolServerPost::kPassIntervalMs));
        EXPECT_EQ(m_Post.GetPostState(handle), CTolServerPost::kStateFree);
        m_Server.Release();
    }
}

TEST_F(ServerPostTest, TermDuringAHangingTryReturnsAtOnceAndRefusesLaterPosts)
{
    char answer[64] = "untouched";
    CTolServerPost::Handle handle = 0;
    ASSERT_TRUE(m_Post.Post(m_Server.Host().c_str(), "/hang", "x=1", CTolServerPost::kFlagFixedHost, answer, sizeof answer, &handle,
                            30, 3, 10));
    WaitForHangs(1);
    const auto start = Clock::now();
    m_Post.Term();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(m_Post.GetPostState(handle), CTolServerPost::kStateFree);
    EXPECT_FALSE(m_Post.Post(m_Server.Host().c_str(), "/ok", "x=1", 0, answer, sizeof answer, &handle, 30, 3, 10));
    EXPECT_STREQ(answer, "untouched");
    // A stopped queue starts again.
    EXPECT_TRUE(m_Post.Init());
}

}  // namespace
