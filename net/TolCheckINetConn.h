#pragma once
// Whether the service can be reached, asked in a worker thread so that the window thread never
// blocks: the name is resolved and a connection made within the time-out. The dialog that runs
// it polls once a frame and ends it; a check still running then is left to finish alone,
// holding its own share of the state.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class CLogFile;

class CTolCheckINetConn {
public:
    enum State : std::int32_t { STATE_NONE = 0, STATE_CHECKING = 1, STATE_CONNECTED = 2, STATE_NOTCONNECTED = 3 };

    CTolCheckINetConn() = default;
    ~CTolCheckINetConn() { Term(); }
    CTolCheckINetConn(const CTolCheckINetConn&) = delete;
    CTolCheckINetConn& operator=(const CTolCheckINetConn&) = delete;

    void SetLogFile(CLogFile* log) { m_pLog = log; }
    // `url` as "http://host[:port]/..."
    bool Init(const char* url, int timeOutSeconds);
    std::int32_t Poll();
    void Term();

private:
    struct Shared;
    void StopThread();

    bool m_bInitialised = false;
    std::int32_t m_nState = STATE_NONE;
    std::shared_ptr<Shared> m_pShared;
    std::thread m_Thread;
    CLogFile* m_pLog = nullptr;
};
