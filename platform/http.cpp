/*
 * Carries out an HTTP request through libcurl's multi interface, so its owner can move it on in
 * small steps, and tests connections through the blocking easy interface. Start resets the state,
 * sets up the handles and marks the request Running; a Step lets curl do what it can, during which
 * the callbacks collect the answer. When curl reports the end of the transfer, Finish settles the
 * outcome and frees the handles. Status and body live outside the handles and stay readable until
 * the next Start.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {

namespace {

void InitCurlOnce()
{
    // Global set-up has to come before other curl use; call_once makes it happen once even when
    // several threads create requests.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Loopback names never go through a proxy the environment may name.
constexpr const char* kNoProxy = "localhost,127.0.0.1,::1";

void SetCommonOptions(CURL* easy, const char* url, long connectTimeoutMs)
{
    curl_easy_setopt(easy, CURLOPT_URL, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    // A redirect is not followed, so a 302 ends as BadStatus.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, kNoProxy);
    // Keeps curl from using signals for its time-outs, which would be unsound in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
}

HttpOutcome OutcomeOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpOutcome::NoHost;
    case CURLE_COULDNT_CONNECT:
        return HttpOutcome::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpOutcome::TimedOut;
    default:
        return HttpOutcome::Failed;
    }
}

}  // namespace

struct HttpRequest::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;      // what is sent; curl reads it in place
    std::string answer;
    std::size_t maxBytes = 0;
    bool truncated = false;
    bool answerStarted = false;
    long status = 0;
    HttpOutcome outcome = HttpOutcome::Idle;

    ~Impl() { Release(); }

    // The easy handle must leave the multi handle before either is cleaned up, and the header list
    // goes last because the easy handle refers to it. Pointers are nulled, so a repeated call does
    // nothing. The outcome is left alone; callers set it.
    void Release()
    {
        if (easy) {
            if (multi)
                curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (multi) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        curl_slist_free_all(headers);
        headers = nullptr;
    }

    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        const std::size_t n = size * count;
        self->answerStarted = true;
        // A chunk that does not fit is refused whole: with a cap of 100 and 90 bytes held, a chunk
        // of 20 aborts the transfer and the 90 stay in answer.
        if (self->answer.size() + n > self->maxBytes) {
            self->truncated = true;
            return CURL_WRITEFUNC_ERROR;
        }
        self->answer.append(data, n);
        return n;
    }

    // Returning less than the full size would make curl abort the transfer.
    static std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user)
    {
        static_cast<Impl*>(user)->answerStarted = true;
        return size * count;
    }

    void Finish(CURLcode code)
    {
        // The status has to be read before Release frees the handle.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // Tested first, because the aborted write also reaches here as a curl error and would
        // otherwise end as Failed.
        if (truncated)
            outcome = HttpOutcome::Truncated;
        else if (code != CURLE_OK)
            outcome = OutcomeOf(code);
        else if (status < 200 || status > 299)
            outcome = HttpOutcome::BadStatus;
        else
            outcome = HttpOutcome::Done;
        Release();
    }

    HttpOutcome Step()
    {
        // Once the request has ended the handles are null, so curl must not be called again.
        if (outcome != HttpOutcome::Running)
            return outcome;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            outcome = HttpOutcome::Failed;
            Release();
            return outcome;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                Finish(message->data.result);
                // Finish has freed the multi handle and the message with it, so the loop must not
                // ask for another.
                break;
            }
        }
        return outcome;
    }
};

HttpRequest::HttpRequest() : m_pImpl(std::make_unique<Impl>()) { InitCurlOnce(); }

// Defined here, where Impl is complete, because unique_ptr needs that to delete it.
HttpRequest::~HttpRequest() = default;

bool HttpRequest::Start(const HttpRequestOptions& options)
{
    Impl& d = *m_pImpl;
    d.Release();
    // curl does not copy the POST data, so it is kept here and options may go away after Start.
    d.body = options.body;
    d.answer.clear();
    d.maxBytes = options.maxBytes;
    d.truncated = d.answerStarted = false;
    d.status = 0;
    // Stands until the handle has been added, so the early returns leave Failed behind.
    d.outcome = HttpOutcome::Failed;
    d.multi = curl_multi_init();
    d.easy = curl_easy_init();
    if (!d.multi || !d.easy) {
        d.Release();
        return false;
    }
    CURL* easy = d.easy;
    SetCommonOptions(easy, options.url.c_str(), options.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &d);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &d);
    // The empty header stops curl from announcing a larger POST with "Expect: 100-continue" and
    // waiting for the reply.
    d.headers = curl_slist_append(d.headers, "Expect:");
    if (options.verb == "POST") {
        d.headers = curl_slist_append(d.headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, d.body.c_str());
        // An explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(d.body.size()));
    } else if (options.verb != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, options.verb.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, d.headers);
    if (curl_multi_add_handle(d.multi, easy) != CURLM_OK) {
        d.Release();
        return false;
    }
    d.outcome = HttpOutcome::Running;
    return true;
}

HttpOutcome HttpRequest::Step() { return m_pImpl->Step(); }

HttpOutcome HttpRequest::Wait(int ms)
{
    Impl& d = *m_pImpl;
    // The multi handle exists only while Running. The poll returns early when there is activity.
    if (d.outcome == HttpOutcome::Running)
        curl_multi_poll(d.multi, nullptr, 0, ms, nullptr);
    return d.Step();
}

void HttpRequest::Cancel()
{
    // What has arrived of the answer and its status is kept; only the handles go.
    m_pImpl->Release();
    m_pImpl->outcome = HttpOutcome::Idle;
}

HttpOutcome HttpRequest::Outcome() const { return m_pImpl->outcome; }
bool HttpRequest::AnswerStarted() const { return m_pImpl->answerStarted; }
long HttpRequest::Status() const { return m_pImpl->status; }
const std::string& HttpRequest::Body() const { return m_pImpl->answer; }

bool TestConnection(const char* url, long timeoutMs)
{
    if (!url)
        return false;
    InitCurlOnce();
    CURL* easy = curl_easy_init();
    if (!easy)
        return false;
    SetCommonOptions(easy, url, timeoutMs);
    // Stops after the connection is made, so no HTTP request is sent.
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    const bool connected = curl_easy_perform(easy) == CURLE_OK;
    curl_easy_cleanup(easy);
    return connected;
}

}  // namespace platform
