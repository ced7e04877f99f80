// The server-post queue: the rotating host list's sequence, the end state of a post for each
// kind of answer or fault of our service, and a stop that never waits on the network.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "net/NetTime.h"
#include "net/TolServerList.h"
#include "net/TolServerPost.h"
#include "platform/random.h"
#include "net/HighScoreMgr.h"
#include "support/free_port.h"
#include "support/http_fixture.h"
#include "support/service_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// NextHost gets the last host tried for a post and the one before it, and picks the next from
// those two, the current server and any good host. The steps of a case share one list, so marks
// from earlier steps still apply.
TEST(ServerList, NextHostSequences)
{
    // last and before are empty for the first try of a post. A mark is applied before the host is
    // asked for.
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
    // A bad mark on try 2 of server 3, after try 1, leaves try 3 of the same server. With all
    // three tries of server 4 used up, the list moves to try 1 of server 5. In the last case the
    // good host on server 3 goes first, and once it has itself been tried, try 1 of its server
    // follows. Its bad mark does not move the current server, which is 9 throughout.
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
        // Init picks a starting server of its own, so the case sets the one it needs afterwards.
        list.SetCurrentServer(c.currentServer);
        for (const Step& s : c.steps) {
            // The mark's prefix is five characters for "good:" and four for "bad:"; what follows
            // it is the host.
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

// The list picks its starting server without drawing from the game's seeded random numbers: after
// the same seed, the first number is the same with and without an Init in between. Otherwise a
// replayed seed would give a different game.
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
    // The port stays at the end of the whole name. Tries run from 1 to 3, so try 4 gives an empty
    // text.
    EXPECT_EQ(list.HostText(3, 12), "try3.srv12.brakkel.localhost:47810");
    EXPECT_EQ(list.HostText(4, 1), "");
    CTolFixedServerList fixed;
    ASSERT_TRUE(fixed.Init("127.0.0.1:9"));
    // A fixed list has one host and ignores what was tried before.
    EXPECT_STREQ(fixed.NextHost("x", "y"), "127.0.0.1:9");
}

// Posts to our service's leader board with the hosts of the service's own fault hook.
class ServerPostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The end states tell a failure within a second from a slower one: by the test's
        // offsets only, however slowly the machine runs.
        net::HoldClock();
        ASSERT_TRUE(m_Service.Start());
        ASSERT_TRUE(m_Post.Init());
    }

    void TearDown() override
    {
        m_Service.Server().ClearFaults();
        m_Post.Term();
        net::SetClockOffsetSeconds(0);
        net::ReleaseClock();
    }

    // The state once it is no longer `from`; the limit only stops a broken queue.
    int WaitForStateAfter(CTolServerPost::Handle handle, int from)
    {
        int state = m_Post.GetPostState(handle);
        for (const auto end = Clock::now() + std::chrono::seconds(10); state == from && Clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            state = m_Post.GetPostState(handle);
        }
        return state;
    }

    int WaitForEnd(CTolServerPost::Handle handle) { return WaitForStateAfter(handle, CTolServerPost::kStateRunning); }

    // Returns once the service has counted n requests, so that a cancel, a clock jump or a stop
    // meets a request that is really under way. It gives up silently after five seconds.
    void WaitForRequests(int n)
    {
        for (const auto end = Clock::now() + std::chrono::seconds(5);
             m_Service.Server().RequestCount(server::Service::LeaderBoard) < n && Clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // Declared before the queue so that it is destroyed after it, and the queue never outlives the
    // server it talks to.
    LocalService m_Service{"serverpost"};
    CTolServerPost m_Post;
};

// A complete put of one entry in plain text. Several rows send it again, and the expected rank
// stays 1.
constexpr const char* kPut =
    "name[1]=Ann&score[1]=500&level[1]=3&avgtime[1]=40&gameguid[1]={1-2-3-4-5-6-7-8-9-A-B}&"
    "installguid[1]={C-2-3-4-5-6-7-8-9-A-B}&progstart[1]=1&gamestart[1]=2&"
    "gameend[1]=3&demo[1]=false&action=addscores&game=bk&board=qrv&version=v1.0.kvo";

TEST_F(ServerPostTest, EndStatesOfAPostByAnswerAndFault)
{
    using server::Fault;
    enum class Then { Wait, Cancel, PassDeadline, SlowFailure };
    struct Case {
        const char* name;
        Fault fault;
        bool closedPort;
        Then then;
        int state;
        const char* answer;  // checked in state 2
    };
    const Case cases[] = {
        {"scrambled answer", Fault::None, false, Then::Wait, CTolServerPost::kStateSucceeded, "retval=ok&rank[1]=1&"},
        {"plain OK while a scrambled answer is expected", Fault::PlainOk, false, Then::Wait, CTolServerPost::kStateSucceeded, "OK"},
        {"no Content-Length", Fault::NoContentLength, false, Then::Wait, CTolServerPost::kStateSucceeded, "retval=ok&rank[1]=1&"},
        {"bad scramble", Fault::BrokenScramble, false, Then::Wait, CTolServerPost::kStateAnswerRefused, nullptr},
        {"an answer of neither form", Fault::WrongAnswer, false, Then::Wait, CTolServerPost::kStateAnswerRefused, nullptr},
        {"an answer larger than the buffer", Fault::OversizedBody, false, Then::Wait, CTolServerPost::kStateTriesOverAtOnce, nullptr},
        {"closed without an answer", Fault::CloseWithoutAnswer, false, Then::Wait, CTolServerPost::kStateTriesOverAtOnce, nullptr},
        {"refused connection", Fault::None, true, Then::Wait, CTolServerPost::kStateTriesOverAtOnce, nullptr},
        {"slow failure", Fault::Hang, false, Then::SlowFailure, CTolServerPost::kStateTriesOver, nullptr},
        {"hang past the deadline", Fault::Hang, false, Then::PassDeadline, CTolServerPost::kStateCancelled, nullptr},
        {"cancel", Fault::Hang, false, Then::Cancel, CTolServerPost::kStateCancelled, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::SetClockOffsetSeconds(0);
        m_Service.Server().ClearFaults();
        if (c.fault != Fault::None)
            m_Service.Server().InjectFault(c.fault, server::Service::LeaderBoard);
        const int before = m_Service.Server().RequestCount(server::Service::LeaderBoard);
        const std::string host = c.closedPort ? "127.0.0.1:" + std::to_string(fixtures::FreeLoopbackPort()) : m_Service.FixedHost();
        char answer[256] = "untouched";
        CTolServerPost::Handle handle = 0;
        ASSERT_TRUE(m_Post.Post(host.c_str(), CHighScoreMgr::kObjectPath, kPut, CTolServerPost::kFlagFixedHost, answer, sizeof answer,
                                &handle, 30, c.then == Then::SlowFailure ? 1 : 3, 10));
        if (c.then != Then::Wait) {
            WaitForRequests(before + 1);
            if (c.then == Then::Cancel)
                m_Post.CancelPost(handle);
            else
                net::SetClockOffsetSeconds(c.then == Then::PassDeadline ? 60 : 3);
            if (c.then == Then::SlowFailure)
                m_Service.Server().ClearFaults();
        }
        EXPECT_EQ(WaitForEnd(handle), c.state);
        if (c.state == CTolServerPost::kStateSucceeded)
            EXPECT_EQ(std::string(answer).substr(0, std::strlen(c.answer)), c.answer);
        else
            EXPECT_STREQ(answer, "untouched");
        // A held post keeps its state until it is released.
        EXPECT_EQ(m_Post.GetPostState(handle), c.state);
        m_Post.ReleasePost(handle);
        EXPECT_EQ(WaitForStateAfter(handle, c.state), CTolServerPost::kStateFree);
    }
}

// A stop must not wait for a server that does not answer, or the game would hang on exit.
TEST_F(ServerPostTest, TermDuringAHangingTryReturnsAtOnceAndRefusesLaterPosts)
{
    m_Service.Server().InjectFault(server::Fault::Hang, server::Service::LeaderBoard);
    char answer[64] = "untouched";
    CTolServerPost::Handle handle = 0;
    ASSERT_TRUE(m_Post.Post(m_Service.FixedHost().c_str(), CHighScoreMgr::kObjectPath, kPut, CTolServerPost::kFlagFixedHost, answer,
                            sizeof answer, &handle, 30, 3, 10));
    // Without this wait Term could run before the try has started, and the test would prove
    // nothing about a hanging one.
    WaitForRequests(1);
    const auto start = Clock::now();
    m_Post.Term();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    // Stopping gives up held posts as well: the handle reads as free although nobody released it.
    EXPECT_EQ(m_Post.GetPostState(handle), CTolServerPost::kStateFree);
    EXPECT_FALSE(m_Post.Post(m_Service.FixedHost().c_str(), "/x", "x=1", 0, answer, sizeof answer, &handle, 30, 3, 10));
    // Neither the abandoned try nor the refused post may write to the caller's buffer, which might
    // be gone by then.
    EXPECT_STREQ(answer, "untouched");
    // A stopped queue starts again.
    EXPECT_TRUE(m_Post.Init());
}

}  // namespace
