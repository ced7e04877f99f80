// The HTTP client against a loopback server: whole answers, the byte cap, status checks,
// refused connections, the busy refusal and the own-thread mode's bounded stop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/TolCheckINetConn.h"
#include "net/TolHTTPPost.h"
#include "support/free_port.h"
#include "support/http_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every test gets its own server. The handlers are registered before Start, and each path stands
// for one kind of answer the client has to cope with.
class HttpPostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        httplib::Server& s = m_Server.Server();
        // Sends back what arrived, joined by bars. The last part stays empty when the client sent
        // no Expect header, so the expected text also proves its absence.
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string seen = req.body + "|" + req.get_header_value("User-Agent") + "|" +
                               req.get_header_value("Content-Type") + "|" + (req.has_header("Expect") ? "expect" : "");
            res.set_content(seen, "text/plain");
        });
        s.Post("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(100, 'x'), "text/plain"); });
        // The length 3 is given because a string built from the literal alone would end at the
        // NUL.
        s.Post("/nul", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string("a\0b", 3), "image/png"); });
        // Sends the answer in two pieces of 9 and 10 bytes with no total length announced, so the
        // client must join them and count 19 itself.
        s.Post("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                sink.write("retval=ok", 9);
                sink.write("&rank[1]=3", 10);
                sink.done();
                return true;
            });
        });
        // The body looks like a success; the client must go by the status and report an error.
        s.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("retval=ok", "text/plain");
        });
        s.Post("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
        // Holds the answer back until the test calls Release, which keeps a request in progress
        // for as long as needed.
        s.Post("/hang", [this](const httplib::Request&, httplib::Response& res) {
            m_Server.Hang();
            res.set_content("late", "text/plain");
        });
        ASSERT_GT(m_Server.Start(), 0);
    }

    std::string Host() const { return m_Server.Host(); }

    LoopbackHttpServer m_Server;
};

TEST_F(HttpPostTest, BlockingPostsCarryTheBodyAndHeadersAndEndByTheAnswer)
{
    // The size is the whole buffer, terminator included, while bytes counts the answer without it.
    // A null answer in a completed row stands for the 100 x characters of /big.
    struct Case {
        const char* path;
        std::uint32_t size;
        std::int32_t state;
        const char* answer;  // checked in state 1
        long status;
        std::uint32_t bytes;
    };
    // The echo row's 46 bytes are the 7 of the body, 3 of TOL, 33 of the content type and 3 bars.
    // On an error the count is 0, yet the HTTP status stays readable: a 500 or an unfollowed 302
    // can be told from an answer that was too long.
    const Case cases[] = {
        {"/echo", 256, CTolHTTPPost::kStateCompleted, "a=1&b=2|TOL|application/x-www-form-urlencoded|", 200, 46},
        // The whole answer fits exactly (100 bytes and the terminator) or it is an error.
        {"/big", 101, CTolHTTPPost::kStateCompleted, nullptr, 200, 100},
        {"/big", 100, CTolHTTPPost::kErrorReadFailed, nullptr, 200, 0},
        {"/chunked", 64, CTolHTTPPost::kStateCompleted, "retval=ok&rank[1]=3", 200, 19},
        // The count tells the length of an answer that holds a NUL.
        {"/nul", 64, CTolHTTPPost::kStateCompleted, "a", 200, 3},
        {"/fail", 64, CTolHTTPPost::kErrorEndRequestFailed, nullptr, 500, 0},
        {"/redirect", 64, CTolHTTPPost::kErrorEndRequestFailed, nullptr, 302, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + std::to_string(c.size));
        CTolHTTPPost post;
        ASSERT_EQ(post.Init(Host().c_str(), c.path, CTolHTTPPost::kModeBlocking, 5), CTolHTTPPost::kStateInitialized);
        // Filled with a visible character, so the text comparison passes only if the client writes
        // the terminator itself.
        std::string buffer(c.size, '#');
        EXPECT_EQ(post.Post("a=1&b=2", buffer.data(), c.size), c.state);
        EXPECT_EQ(post.HttpStatus(), c.status);
        EXPECT_EQ(post.BytesReceived(), c.bytes);
        if (c.state == CTolHTTPPost::kStateCompleted) {
            EXPECT_STREQ(buffer.c_str(), c.answer ? c.answer : std::string(100, 'x').c_str());
        }
    }
}

// The port travels inside the host string, and a name with several labels under localhost must
// reach the same server as 127.0.0.1.
TEST_F(HttpPostTest, TheLocalhostDomainReachesLoopback)
{
    CTolHTTPPost post;
    const std::string host = "try1.srv7.brakkel.localhost:" + std::to_string(m_Server.Port());
    ASSERT_EQ(post.Init(host.c_str(), "/echo", CTolHTTPPost::kModeBlocking, 5), CTolHTTPPost::kStateInitialized);
    char buffer[128];
    EXPECT_EQ(post.Post("x", buffer, sizeof buffer), CTolHTTPPost::kStateCompleted);
}

// In polled mode Post merely starts the request, so the refused connection shows up later, through
// Poll.
TEST_F(HttpPostTest, ARefusedConnectionIsAnError)
{
    CTolHTTPPost post;
    const std::string host = "127.0.0.1:" + std::to_string(fixtures::FreeLoopbackPort());
    ASSERT_EQ(post.Init(host.c_str(), "/echo", CTolHTTPPost::kModePolled, 5), CTolHTTPPost::kStateInitialized);
    char buffer[64];
    ASSERT_EQ(post.Post("x", buffer, sizeof buffer), CTolHTTPPost::kStateStartingPost);
    std::int32_t state = post.GetState();
    // The starting state is tested beside IsInProgress so that the loop does not stop before the
    // request has begun. The five-second limit keeps a stuck request from hanging the test.
    for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end; state = post.Poll())
        if (!CTolHTTPPost::IsInProgress(state) && state != CTolHTTPPost::kStateStartingPost)
            break;
    EXPECT_EQ(state, CTolHTTPPost::kErrorNoServer);
}

// The first request must not notice the refused one: its state stays in progress, the second
// buffer is not written, and the late answer still lands in the first buffer.
TEST_F(HttpPostTest, APostWhileInProgressIsRefusedAndChangesNothing)
{
    CTolHTTPPost post;
    ASSERT_EQ(post.Init(Host().c_str(), "/hang", CTolHTTPPost::kModePolled, 5), CTolHTTPPost::kStateInitialized);
    char buffer[64] = "untouched";
    char other[64] = "other";
    ASSERT_EQ(post.Post("x", buffer, sizeof buffer), CTolHTTPPost::kStateStartingPost);
    // One Poll takes the request past the starting state, so that the second Post meets one in
    // progress.
    post.Poll();
    EXPECT_EQ(post.Post("y", other, sizeof other), CTolHTTPPost::kErrorBusy);
    EXPECT_TRUE(CTolHTTPPost::IsInProgress(post.GetState()));
    EXPECT_STREQ(other, "other");
    // The server has to be released before the wait, or the loop would run into its time limit.
    m_Server.Release();
    std::int32_t state = post.GetState();
    for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end && CTolHTTPPost::IsInProgress(state);)
        state = post.Poll();
    EXPECT_EQ(state, CTolHTTPPost::kStateCompleted);
    EXPECT_STREQ(buffer, "late");
}

// In this mode the client's thread moves the request on, so the test watches GetState and never
// calls Poll. The second half destroys the client while the server still holds its answer.
TEST_F(HttpPostTest, TheOwnThreadDeliversAndATermDuringAHangReturnsAtOnce)
{
    {
        CTolHTTPPost post;
        ASSERT_EQ(post.Init(Host().c_str(), "/chunked", CTolHTTPPost::kModeOwnThread, 5), CTolHTTPPost::kStateInitialized);
        char buffer[64];
        post.Post("x", buffer, sizeof buffer);
        std::int32_t state = post.GetState();
        for (const auto end = Clock::now() + std::chrono::seconds(5);
             Clock::now() < end && (CTolHTTPPost::IsInProgress(state) || state == CTolHTTPPost::kStateStartingPost);)
            state = post.GetState();
        EXPECT_EQ(state, CTolHTTPPost::kStateCompleted);
        EXPECT_STREQ(buffer, "retval=ok&rank[1]=3");
        // The finished thread does not block the next request.
        EXPECT_EQ(post.Post("x", buffer, sizeof buffer), CTolHTTPPost::kStateStartingPost);
    }
    // Both objects are on the heap so that the test decides when each one goes: first the client,
    // then the buffer, with the request still open.
    auto post = std::make_unique<CTolHTTPPost>();
    ASSERT_EQ(post->Init(Host().c_str(), "/hang", CTolHTTPPost::kModeOwnThread, 5), CTolHTTPPost::kStateInitialized);
    auto buffer = std::make_unique<char[]>(64);
    post->Post("x", buffer.get(), 64);
    const auto start = Clock::now();
    post.reset();
    buffer.reset();  // the detached request must not write here when the server answers
    // The server has not been released yet, so a destructor that waited for the answer would
    // exceed this second. Release comes last and lets the handler finish.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    m_Server.Release();
}

// Before Init, both Post and Poll report that the client is not initialised. The three bad Init
// calls, with an empty host, mode 4 and a zero last argument, leave it that way, so the good one
// after them succeeds.
TEST(HttpPostArguments, RefusalsAndReinitialisation)
{
    CTolHTTPPost post;
    char buffer[8];
    EXPECT_EQ(post.Post("x", buffer, sizeof buffer), CTolHTTPPost::kErrorNotInitialized);
    EXPECT_EQ(post.Poll(), CTolHTTPPost::kErrorNotInitialized);
    EXPECT_EQ(post.Init("", "/p", 2, 5), CTolHTTPPost::kErrorInvalidParameters);
    EXPECT_EQ(post.Init("h", "/p", 4, 5), CTolHTTPPost::kErrorInvalidParameters);
    EXPECT_EQ(post.Init("h", "/p", 2, 0), CTolHTTPPost::kErrorInvalidParameters);
    EXPECT_EQ(post.Init("h", "/p", 2, 5), CTolHTTPPost::kStateInitialized);
    // A second Init is refused until Term has been called, which returns the object to its first
    // state and makes it usable again.
    EXPECT_EQ(post.Init("h", "/p", 2, 5), CTolHTTPPost::kErrorAlreadyInitialized);
    EXPECT_EQ(post.Post(nullptr, buffer, sizeof buffer), CTolHTTPPost::kErrorInvalidParameters);
    post.Term();
    EXPECT_EQ(post.GetState(), CTolHTTPPost::kErrorNotInitialized);
    EXPECT_EQ(post.Init("h", "/p", 2, 5), CTolHTTPPost::kStateInitialized);
}

}  // namespace

namespace {

// A check runs from Init to Term. Init is refused while one is active, Poll reports the progress
// without waiting, and after Term the state is back to STATE_NONE.
TEST(ConnectionCheck, ReportsConnectedOrNotAndEndsWithoutWaiting)
{
    LoopbackHttpServer server;
    ASSERT_GT(server.Start(), 0);
    struct Case {
        std::string url;
        std::int32_t state;
    };
    // The first address has a server listening and the second a port that was just found free, so
    // the same steps must end in opposite results.
    const Case cases[] = {
        {"http://brakkel.localhost:" + std::to_string(server.Port()) + "/", CTolCheckINetConn::STATE_CONNECTED},
        {"http://127.0.0.1:" + std::to_string(fixtures::FreeLoopbackPort()) + "/", CTolCheckINetConn::STATE_NOTCONNECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CTolCheckINetConn check;
        ASSERT_TRUE(check.Init(c.url.c_str(), 5));
        EXPECT_FALSE(check.Init(c.url.c_str(), 5));
        std::int32_t state = check.Poll();
        // Stops as soon as the state leaves STATE_CHECKING, or after five seconds, in which case
        // the comparison below fails.
        for (const auto end = Clock::now() + std::chrono::seconds(5); state == CTolCheckINetConn::STATE_CHECKING && Clock::now() < end;)
            state = check.Poll();
        EXPECT_EQ(state, c.state);
        check.Term();
        EXPECT_EQ(check.Poll(), CTolCheckINetConn::STATE_NONE);
    }
    // Ended at once, whether its thread has finished or not.
    CTolCheckINetConn early;
    // Term follows Init directly, so the connection attempt may still be running. It must return
    // within 100 ms all the same, and an empty address is refused even though the object is free
    // again.
    ASSERT_TRUE(early.Init(cases[0].url.c_str(), 5));
    const auto start = Clock::now();
    early.Term();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_FALSE(early.Init("", 5));
}

}  // namespace
