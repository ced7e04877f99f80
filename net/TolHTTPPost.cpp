/*
 * Runs one HTTP request as a small state machine whose state sits in a shared block, so that a
 * worker thread can outlive the object. Init fills the block, Post arms it with the caller's
 * buffers, then Advance starts the transfer and TakeOutcome turns its progress into a state code.
 * Who calls Advance depends on the mode: Post in a loop, the owner through Poll, or ThreadMain.
 * Term stops the thread or lets it go before the object gives up the block.
 */
#include "net/TolHTTPPost.h"

#include <chrono>
#include <cinttypes>
#include <cstring>
#include <mutex>
#include <string>

#include "net/NetTime.h"
#include "platform/http.h"
#include "platform/logfile.h"

namespace {

constexpr int kThreadStepMs = 50;
constexpr int kBlockingWaitMs = 20;
constexpr int kStopTries = 10;
constexpr int kStopWaitMs = 10;

}  // namespace

struct CTolHTTPPost::Shared {
    mutable std::mutex lock;
    std::string url;
    std::string verb;
    std::int64_t timeOutSeconds = 0;
    std::int64_t startSeconds = 0;
    const char* data = nullptr;
    char* response = nullptr;     // the caller's; written only while no stop is asked
    std::uint32_t responseSize = 0;
    std::int32_t state = kStateNone;
    std::uint32_t received = 0;
    long status = 0;
    bool stopRequest = false;
    bool threadFinished = false;
    platform::HttpRequest request;

    // Whole seconds and a strict comparison: started at 100 with a time-out of 5, the request is
    // still in time at 105 and out at 106.
    bool TimedOut() const { return NowSeconds() > startSeconds + timeOutSeconds; }

    // Starts the transfer (state "starting post") or takes its progress; never waits.
    void Advance()
    {
        if (state == kStateStartingPost) {
            platform::HttpRequestOptions options;
            options.url = url;
            options.verb = verb;
            options.body = data;
            options.userAgent = kUserAgent;
            // One byte is kept back for the NUL that TakeOutcome appends, so a 64-byte buffer asks
            // for at most 63. The test for 0 keeps the unsigned subtraction from wrapping.
            options.maxBytes = responseSize > 0 ? responseSize - 1 : 0;
            options.connectTimeoutMs = kConnectTimeoutMs;
            options.totalTimeoutMs = static_cast<long>(timeOutSeconds * 1000);
            state = request.Start(options) ? kStateWaitingSendRequest : kErrorCreateFailed;
            return;
        }
        if (!IsInProgress(state))
            return;
        TakeOutcome(request.Step());
    }

    void TakeOutcome(platform::HttpOutcome outcome)
    {
        using platform::HttpOutcome;
        status = request.Status();
        switch (outcome) {
        case HttpOutcome::Running:
            state = request.AnswerStarted() ? kStateReading : kStateWaitingSendRequest;
            break;
        case HttpOutcome::Done:
            if (response && responseSize > 0) {
                const std::string& body = request.Body();
                std::memcpy(response, body.data(), body.size());
                response[body.size()] = '\0';
                received = static_cast<std::uint32_t>(body.size());
            }
            state = kStateCompleted;
            break;
        case HttpOutcome::NoHost:
            state = kErrorNoInternet;
            break;
        case HttpOutcome::Refused:
            state = kErrorNoServer;
            break;
        case HttpOutcome::BadStatus:
            state = kErrorEndRequestFailed;
            break;
        case HttpOutcome::TimedOut:
        case HttpOutcome::Truncated:
            state = kErrorReadFailed;
            break;
        case HttpOutcome::Idle:
        case HttpOutcome::Failed:
            state = kErrorUnknown;
            break;
        }
    }
};

CTolHTTPPost::CTolHTTPPost() = default;

CTolHTTPPost::~CTolHTTPPost()
{
    if (m_bInitialised)
        Term();
}

std::int32_t CTolHTTPPost::Init(const char* host, const char* path, int mode, int timeOutSeconds, const char* verb)
{
    if (m_bInitialised)
        return kErrorAlreadyInitialized;
    if (!host || !*host || !path || !*path || mode < kModeBlocking || mode > kModeOwnThread || timeOutSeconds <= 0)
        return kErrorInvalidParameters;
    if (m_pLog)
        m_pLog->Log("CTolHTTPPost::Init sUrl=%s sFile=%s nMode=%i nTimeOut=%i\n", host, path, mode, timeOutSeconds);
    // A fresh block for each Init: a thread detached by an earlier Term may still hold the old one
    // and must not meet the new request.
    m_pShared = std::make_shared<Shared>();
    Shared& s = *m_pShared;
    // Nothing is put between host and path, so the slash has to come with one of them, as in "/a".
    s.url = std::string("http://") + host + path;
    s.verb = verb && *verb ? verb : "POST";
    s.timeOutSeconds = timeOutSeconds;
    s.startSeconds = NowSeconds();
    s.state = kStateInitialized;
    m_nMode = mode;
    m_bInitialised = true;
    return s.state;
}

std::int32_t CTolHTTPPost::Post(const char* data, char* response, std::uint32_t responseSize)
{
    if (!m_bInitialised)
        return kErrorNotInitialized;
    if (!data)
        return kErrorInvalidParameters;
    Shared& s = *m_pShared;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // The last test covers a thread that has reached a final state but not yet left its loop;
        // the block must not be refilled under it.
        if (IsInProgress(s.state) || s.state == kStateStartingPost || (m_Thread.joinable() && !s.threadFinished))
            return kErrorBusy;
    }
    // Returns quickly, as threadFinished is the last thing the thread sets. Still needed:
    // assigning a new std::thread over a joinable one terminates the program.
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_pLog)
        m_pLog->Log("CTolHTTPPost::Post m_sUrl=%s m_nMode=%i m_nTimeOut=%" PRId64 " sData=%p sResponse=%p dwResponseSize=%u\n",
                    s.url.c_str(), m_nMode, s.timeOutSeconds, static_cast<const void*>(data), static_cast<void*>(response),
                    responseSize);
    s.data = data;
    s.response = response;
    s.responseSize = responseSize;
    s.received = 0;
    s.status = 0;
    s.state = kStateStartingPost;
    s.startSeconds = NowSeconds();
    switch (m_nMode) {
    case kModeBlocking:
        while (!s.TimedOut()) {
            s.Advance();
            if (!IsInProgress(s.state))
                break;
            s.TakeOutcome(s.request.Wait(kBlockingWaitMs));
            if (!IsInProgress(s.state))
                break;
        }
        return s.state;
    // Nothing is sent yet: the first Poll makes Advance start the transfer.
    case kModePolled:
        return s.state;
    case kModeOwnThread: {
        s.stopRequest = s.threadFinished = false;
        try {
            m_Thread = std::thread(&CTolHTTPPost::ThreadMain, m_pShared);
        } catch (const std::system_error&) {
            s.state = kErrorThreadCreateFailed;
            return s.state;
        }
        // The thread may have moved on already; GetState tells how far.
        return kStateStartingPost;
    }
    default:
        s.state = kErrorUnknown;
        return s.state;
    }
}

// Takes the shared_ptr by value so that the block outlives a Term that detached this thread. While
// the thread runs it alone writes the state, which is why it may read it during the unlocked
// stretch around the network wait.
void CTolHTTPPost::ThreadMain(std::shared_ptr<Shared> shared)
{
    Shared& s = *shared;
    std::unique_lock<std::mutex> hold(s.lock);
    while (!s.stopRequest && !s.TimedOut() && (IsInProgress(s.state) || s.state == kStateStartingPost)) {
        s.Advance();
        // The transfer waits for the network without the lock, so GetState never waits on it.
        hold.unlock();
        const platform::HttpOutcome outcome = IsInProgress(s.state) ? s.request.Wait(kThreadStepMs) : s.request.Outcome();
        hold.lock();
        // A stop may have been asked during the wait, and the caller may have dropped its buffer
        // since; a completed answer must then not be copied into it.
        if (!s.stopRequest && IsInProgress(s.state))
            s.TakeOutcome(outcome);
    }
    s.threadFinished = true;
}

std::int32_t CTolHTTPPost::Poll()
{
    if (!m_bInitialised)
        return kErrorNotInitialized;
    if (m_nMode == kModeOwnThread)
        return GetState();
    Shared& s = *m_pShared;
    if (IsInProgress(s.state) || s.state == kStateStartingPost)
        s.Advance();
    return s.state;
}

std::int32_t CTolHTTPPost::GetState() const
{
    if (!m_bInitialised)
        return kErrorNotInitialized;
    std::lock_guard<std::mutex> hold(m_pShared->lock);
    return m_pShared->state;
}

std::uint32_t CTolHTTPPost::BytesReceived() const
{
    if (!m_bInitialised)
        return 0;
    std::lock_guard<std::mutex> hold(m_pShared->lock);
    return m_pShared->received;
}

long CTolHTTPPost::HttpStatus() const
{
    if (!m_bInitialised)
        return 0;
    std::lock_guard<std::mutex> hold(m_pShared->lock);
    return m_pShared->status;
}

// Asks the thread to stop and waits about 100 ms (10 times 10 ms), against network waits of 50 ms
// in the thread. True means no thread is left, false that it was detached and still uses the
// block.
bool CTolHTTPPost::StopThread()
{
    if (!m_Thread.joinable())
        return true;
    Shared& s = *m_pShared;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.stopRequest = true;
    }
    for (int i = 0; i < kStopTries; ++i) {
        {
            std::lock_guard<std::mutex> hold(s.lock);
            if (s.threadFinished)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopWaitMs));
    }
    // Looked at once more because the thread may finish during the last sleep, after the loop's
    // final test.
    bool finished = false;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        finished = s.threadFinished;
    }
    if (finished) {
        m_Thread.join();
        return true;
    }
    // It holds its own share of the state and writes nothing of the caller's any more.
    m_Thread.detach();
    return false;
}

void CTolHTTPPost::DoCancel()
{
    if (!m_pShared)
        return;
    if (m_pLog)
        m_pLog->Log("CTolHTTPPost::DoCancel this=%p m_nState=%i\n", static_cast<void*>(this), GetState());
    // A detached thread still works on the request, so it is not cancelled from here. Past this
    // point no thread is left, and the state can be read without the lock.
    if (!StopThread())
        return;
    if (IsInProgress(m_pShared->state))
        m_pShared->request.Cancel();
}

void CTolHTTPPost::Term()
{
    if (m_pLog)
        m_pLog->Log("CTolHTTPPost::Term this=%p\n", static_cast<void*>(this));
    // Comes before the resets: DoCancel needs the block, and its log line gets the real state only
    // while m_bInitialised is set.
    DoCancel();
    m_pShared.reset();
    m_nMode = 0;
    m_bInitialised = false;
}
