#pragma once
// One HTTP request (POST unless another verb is given) to one host, its answer read into the
// caller's buffer, driven three ways: mode 1 blocking (Post runs the whole request), mode 2
// polled (the owner calls Poll; the server-post worker does), mode 3 on the object's own
// thread (the picture download). The state codes are what the owners watch: high word 1 in
// progress, 2 an error, 3 ready; 1 is a completed request with its answer in the buffer.
//
// The own thread shares its state with the object and never writes the caller's buffer once
// a stop is asked: a thread that does not stop in time is left to finish alone, and what it
// still touches stays alive with it.
#include <cstdint>
#include <memory>
#include <thread>

class CLogFile;

class CTolHTTPPost {
public:
    enum : std::int32_t {
        kStateNone = 0x00000,
        kStateCompleted = 0x00001,
        kStateWaitingOpen = 0x10001,
        kStateWaitingCreate = 0x10002,
        kStateWaitingSendRequest = 0x10003,
        kStateWaitingEndRequest = 0x10004,
        kStateReading = 0x10005,
        kErrorUnknown = 0x20001,
        kErrorInvalidParameters = 0x20002,
        kErrorNoMemory = 0x20003,
        kErrorNoServer = 0x20004,
        kErrorNoInternet = 0x20005,
        kErrorStatusCallbackFailed = 0x20006,
        kErrorSendRequestFailed = 0x20007,
        kErrorEndRequestFailed = 0x20008,
        kErrorNotInitialized = 0x20009,
        kErrorCreateFailed = 0x2000a,
        kErrorOpenFailed = 0x2000b,
        kErrorBusy = 0x2000c,
        kErrorThreadCreateFailed = 0x2000d,
        kErrorAlreadyInitialized = 0x2000e,
        kErrorReadFailed = 0x2000f,
        kStateInitialized = 0x30001,
        kStateStartingPost = 0x30002,
    };
    enum : int { kModeBlocking = 1, kModePolled = 2, kModeOwnThread = 3 };

    static constexpr const char* kUserAgent = "TOL";
    // The connect time-out; the whole request is bounded by the time-out given to Init.
    static constexpr long kConnectTimeoutMs = 10000;

    static bool IsInProgress(std::int32_t state) { return (state >> 16) == 1; }
    static bool IsError(std::int32_t state) { return (state >> 16) == 2; }

    CTolHTTPPost();
    ~CTolHTTPPost();
    CTolHTTPPost(const CTolHTTPPost&) = delete;
    CTolHTTPPost& operator=(const CTolHTTPPost&) = delete;

    // Set before Init; lines start with the class and operation.
    void SetLogFile(CLogFile* log) { m_pLog = log; }

    std::int32_t Init(const char* host, const char* path, int mode, int timeOutSeconds, const char* verb = nullptr);
    // `data` and `response` stay the caller's and must live until the request ends or Term.
    // Polled and own-thread posts answer "starting post" once under way, whatever the thread did since.
    std::int32_t Post(const char* data, char* response, std::uint32_t responseSize);
    std::int32_t Poll();
    std::int32_t GetState() const;
    // Of the last request: the bytes put into the buffer (an answer may hold NULs), and the
    // HTTP status once an answer began (else 0). A completed request had a 2xx status.
    std::uint32_t BytesReceived() const;
    long HttpStatus() const;
    void Term();
    bool IsInitialised() const { return m_bInitialised; }

private:
    struct Shared;

    static void ThreadMain(std::shared_ptr<Shared> shared);
    void DoCancel();
    bool StopThread();

    bool m_bInitialised = false;
    int m_nMode = 0;
    std::shared_ptr<Shared> m_pShared;
    std::thread m_Thread;
    CLogFile* m_pLog = nullptr;
};
