#pragma once
// The server-post queue: HTTP POSTs to a service run in the background by one worker thread.
// Each post is tried up to a number of times on hosts that its server list picks, with a pause
// between tries and an overall deadline; an answer is checked (plain "retval=ok"/"ok", or the
// codec's scrambled form) and delivered into the caller's buffer.
//
// The worker holds the queue's lock during each pass (every 50 ms) and never blocks in it: the
// tries are polled HTTP requests. Term asks it to stop and waits a bounded time; a worker that
// does not stop in time is left to end alone, holding its own share of the queue's state. Once
// a stop or a cancel is asked, the worker writes nothing more into callers' buffers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

class CLogFile;

class CTolServerPost {
public:
    enum : int {
        kFlagFixedHost = 1,     // the host as given; else the rotating list on that base host
        kFlagSendPlain = 2,     // the data unchanged; else scrambled into the request form
        kFlagPlainAnswer = 4,   // a plain answer expected; else a scrambled one
        kFlagNoAnswerCheck = 8, // with kFlagPlainAnswer: any answer is taken
    };
    enum : int {
        kStateFree = 0,
        kStateRunning = 1,
        kStateSucceeded = 2,
        kStateCancelled = 3,        // cancelled, the queue stopping, or the deadline passed
        kStateAnswerRefused = 4,    // all tries over and some answer failed the check
        kStateTriesOver = 5,        // all tries over, more than a second after the start
        kStateTriesOverAtOnce = 6,  // all tries over within a second of the start
    };
    using Handle = std::uint32_t;  // 0 = none
    static constexpr int kPassIntervalMs = 50;

    CTolServerPost() = default;
    ~CTolServerPost();
    CTolServerPost(const CTolServerPost&) = delete;
    CTolServerPost& operator=(const CTolServerPost&) = delete;

    bool Init(CLogFile* log = nullptr);
    void Term();
    bool IsInitialised() const { return m_bInitialised; }

    // Queues a post. `answer` (of `answerSize` bytes) stays the caller's and must live until the
    // post ends, is cancelled or the queue stops. With a handle output the post is held: it
    // keeps its final state until ReleasePost; without one it is recycled when it ends.
    bool Post(const char* host, const char* path, const char* data, int flags, char* answer, std::size_t answerSize,
              Handle* handle, int totalTimeOutSeconds, int tries, int secondsBetweenTries);
    int GetPostState(Handle handle) const;
    void CancelPost(Handle handle);
    void ReleasePost(Handle handle);

private:
    struct Shared;
    struct Record;

    static void WorkerMain(std::shared_ptr<Shared> shared);

    bool m_bInitialised = false;
    std::shared_ptr<Shared> m_pShared;
    std::thread m_Worker;
    CLogFile* m_pLog = nullptr;
};

// The global queue of the leader boards: started at start-up, stopped at shut-down.
extern CTolServerPost g_ServerPost;
