#pragma once
// One HTTP request over libcurl, stepped by its owner without ever blocking (Step), or waited
// on for a bounded time (Wait). HTTP only, no redirects, no proxy for loopback names, an empty
// "Expect:", connect and total time-outs, the threaded resolver. The answer is read whole up to
// a byte cap: an answer that does not fit ends as Truncated, never as data, and an answer with
// a status other than 2xx ends as BadStatus.
//
// An object belongs to one thread at a time; nothing in it runs on any other thread.
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

enum class HttpOutcome {
    Idle,         // never started, or cancelled
    Running,
    Done,         // a 2xx answer, read whole
    NoHost,       // the name did not resolve
    Refused,      // the connection was refused or could not be made
    TimedOut,
    Truncated,    // the answer was longer than the cap
    BadStatus,    // an answer with a status other than 2xx
    Failed,       // anything else (send or receive errors, bad URL)
};

struct HttpRequestOptions {
    std::string url;             // "http://host[:port]/path"
    std::string verb = "POST";
    std::string body;            // sent as application/x-www-form-urlencoded for POST
    std::string userAgent;
    std::size_t maxBytes = 0;    // the largest answer taken
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
};

class HttpRequest {
public:
    HttpRequest();
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Starts the request (a running one is cancelled first); false when curl refuses it.
    bool Start(const HttpRequestOptions& options);
    // Moves the transfer on as far as it goes without waiting.
    HttpOutcome Step();
    // Waits up to `ms` for activity, then steps.
    HttpOutcome Wait(int ms);
    void Cancel();

    HttpOutcome Outcome() const;
    bool AnswerStarted() const;   // some of the answer (status line or more) has arrived
    long Status() const;          // the HTTP status once known, else 0
    const std::string& Body() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

// Whether a TCP connection to the URL's host and port can be made within the time (the name
// resolved, then a non-blocking connect with a deadline). Blocks the calling thread.
bool TestConnection(const char* url, long timeoutMs);

}  // namespace platform
