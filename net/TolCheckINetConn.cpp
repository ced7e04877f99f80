/*
 * Runs one connection test in a worker thread and lets the owner poll for its result. Init starts
 * the thread, Poll copies the outcome once the worker has set it, and Term must come before
 * another Init.
 */
#include "net/TolCheckINetConn.h"

#include <mutex>

#include "platform/http.h"
#include "platform/logfile.h"

// Owned jointly by the object and the worker, so a detached worker can still write its result
// after Term.
struct CTolCheckINetConn::Shared {
    std::mutex lock;
    std::string url;
    long timeOutMs = 0;
    bool finished = false;
    bool connected = false;
};

bool CTolCheckINetConn::Init(const char* url, int timeOutSeconds)
{
    if (m_bInitialised || !url || !*url || timeOutSeconds <= 0)
        return false;
    if (m_pLog)
        m_pLog->Log("CTolCheckINetConn::Init sUrl=%s nTimeOut=%i\n", url, timeOutSeconds);
    auto shared = std::make_shared<Shared>();
    shared->url = url;
    shared->timeOutMs = timeOutSeconds * 1000L;
    try {
        m_Thread = std::thread([shared] {
            // The test runs before the lock is taken, so Poll never waits for the network.
            const bool connected = platform::TestConnection(shared->url.c_str(), shared->timeOutMs);
            std::lock_guard<std::mutex> hold(shared->lock);
            shared->connected = connected;
            shared->finished = true;
        });
    } catch (const std::system_error&) {
        // Nothing in the object has changed yet, so Init may be called again.
        return false;
    }
    m_pShared = std::move(shared);
    m_nState = STATE_CHECKING;
    m_bInitialised = true;
    return true;
}

std::int32_t CTolCheckINetConn::Poll()
{
    if (!m_bInitialised)
        return STATE_NONE;
    if (m_nState == STATE_CHECKING) {
        std::lock_guard<std::mutex> hold(m_pShared->lock);
        if (m_pShared->finished)
            m_nState = m_pShared->connected ? STATE_CONNECTED : STATE_NOTCONNECTED;
    }
    return m_nState;
}

void CTolCheckINetConn::StopThread()
{
    if (!m_Thread.joinable())
        return;
    bool finished;
    {
        std::lock_guard<std::mutex> hold(m_pShared->lock);
        finished = m_pShared->finished;
    }
    // A finished worker has at most its lock to release, so joining is brief; joining a running
    // one could block for the time-out.
    if (finished)
        m_Thread.join();
    else
        m_Thread.detach();
}

void CTolCheckINetConn::Term()
{
    if (!m_bInitialised)
        return;
    // This has to precede the reset, because StopThread reads the shared state.
    StopThread();
    m_pShared.reset();
    m_nState = STATE_NONE;
    m_bInitialised = false;
}
