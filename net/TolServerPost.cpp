#include "net/TolServerPost.h"

#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "app/Codec.h"
#include "net/NetTime.h"
#include "net/TolHTTPPost.h"
#include "net/TolServerList.h"
#include "platform/logfile.h"

CTolServerPost g_ServerPost;

namespace {

constexpr int kStopTries = 10;
constexpr int kStopWaitMs = 10;

}  // namespace

// One post with its tries. http, buffers and tryHosts run in parallel, indexed by try; a buffer
// must stay in place while its try is initialised, because the transfer writes into it.
struct CTolServerPost::Record {
    Handle id = 0;
    std::string path;
    std::string data;
    char* answer = nullptr;
    std::size_t answerSize = 0;
    int totalTimeOut = 0;
    int tries = 0;
    int pause = 0;
    int flags = 0;
    bool held = false;
    bool cancelRequested = false;
    bool answerRefused = false;
    CTolServerListBase* list = nullptr;
    int state = kStateFree;
    std::int64_t start = 0, nextTry = 0, deadline = 0;
    int triesStarted = 0;
    std::string lastHost, hostBefore;
    // Kept for reuse when the record is recycled.
    std::vector<std::unique_ptr<CTolHTTPPost>> http;
    std::vector<std::vector<char>> buffers;
    std::vector<std::string> tryHosts;

    void TermTries()
    {
        for (auto& h : http)
            h->Term();
    }
};

struct CTolServerPost::Shared {
    mutable std::mutex lock;
    // Records point into these lists, so a list stays until TermAll. Held by unique_ptr, the lists
    // keep their addresses when the vector grows.
    std::vector<std::unique_ptr<CTolServerListBase>> lists;
    std::list<std::unique_ptr<Record>> inUse;
    std::list<std::unique_ptr<Record>> free;
    bool stopRequest = false;
    bool workerFinished = false;
    CLogFile* log = nullptr;
    Handle lastId = 0;

    template <class... Args>
    void Log(const char* format, Args... args)
    {
        if (log)
            log->Log(format, args...);
    }

    Record* Find(Handle id) const
    {
        if (id == 0)
            return nullptr;
        for (const auto& r : inUse)
            if (r->id == id)
                return r.get();
        return nullptr;
    }

    CTolServerListBase* ListFor(const char* host, bool fixed)
    {
        for (auto& list : lists)
            if (list->IsFixed() == fixed && strcasecmp(list->BaseHost().c_str(), host) == 0)
                return list.get();
        std::unique_ptr<CTolServerListBase> list;
        if (fixed)
            list = std::make_unique<CTolFixedServerList>();
        else
            list = std::make_unique<CTolServerList>();
        list->Init(host);
        lists.insert(lists.begin(), std::move(list));
        return lists.front().get();
    }

    // Checks a completed try's answer and delivers it; false when the answer was refused.
    bool TakeAnswer(Record& r, int i)
    {
        const char* got = r.buffers[i].data();
        const std::string& host = r.tryHosts[i];
        // The check is dropped only when both flags are set; with either one alone the answer
        // still has to begin with an accepted word.
        const bool checkAnswer = (r.flags & (kFlagPlainAnswer | kFlagNoAnswerCheck)) != (kFlagPlainAnswer | kFlagNoAnswerCheck);
        // Only the beginning is compared, without regard to case, so "OK" and "okay" both pass.
        bool plain = !checkAnswer || strncasecmp(got, "retval=ok", 9) == 0 || strncasecmp(got, "ok", 2) == 0;
        const bool scrambled = !plain && !(r.flags & kFlagPlainAnswer) && strncasecmp(got, "action=de", 9) == 0;
        if (!plain && !scrambled) {
            Log("CTolServerPost::DoUpdateThread : Failed response check. sUrl=%s response=%s flags=%i post=%p\n", host.c_str(),
                got, r.flags, static_cast<void*>(r.http[i].get()));
            return false;
        }
        // Without a buffer an accepted answer still makes the post succeed; a scrambled one is
        // then not unwrapped at all.
        if (r.answer && r.answerSize > 0) {
            if (plain) {
                std::snprintf(r.answer, r.answerSize, "%s", got);
            } else {
                // A failed unwrapping leaves the caller's buffer as it was.
                std::vector<char> unwrapped(r.answerSize);
                if (!UnwrapScrambledText(got, unwrapped.data(), unwrapped.size(), 0)) {
                    Log("CTolServerPost::DoUpdateThread : Decryption failed. sUrl=%s flags=%i post=%p\n", host.c_str(), r.flags,
                        static_cast<void*>(r.http[i].get()));
                    return false;
                }
                std::memcpy(r.answer, unwrapped.data(), r.answerSize);
            }
        }
        return true;
    }

    // Goes through the tries in the order they were started: the first accepted answer wins and
    // ends the others. A refused or failed try marks its host bad and is ended, while the
    // remaining ones go on.
    void LookAtTries(Record& r)
    {
        for (int i = 0; i < r.triesStarted; ++i) {
            CTolHTTPPost& http = *r.http[i];
            if (!http.IsInitialised())
                continue;
            const std::int32_t state = http.GetState();
            if (state == CTolHTTPPost::kStateCompleted) {
                if (!TakeAnswer(r, i)) {
                    r.answerRefused = true;
                    r.list->MarkBad(r.tryHosts[i].c_str());
                    http.Term();
                    continue;
                }
                r.state = kStateSucceeded;
                r.list->MarkGood(r.tryHosts[i].c_str());
                r.TermTries();
                return;
            }
            if (CTolHTTPPost::IsError(state)) {
                r.list->MarkBad(r.tryHosts[i].c_str());
                http.Term();
            }
        }
    }

    bool AnyTryInitialised(const Record& r) const
    {
        for (int i = 0; i < r.triesStarted; ++i)
            if (r.http[i]->IsInitialised())
                return true;
        return false;
    }

    void StartTry(Record& r)
    {
        // Counted before anything can fail, so a try without a host or with a failed Init still
        // uses up its turn and the post comes to an end.
        const int i = r.triesStarted++;
        // With a start at 100 and a pause of 5, the second try is due at 105 while the first still
        // runs. If the first fails at 102, Pass sets nextTry to 102, the second starts in that
        // same pass, and this line makes the third due at 107.
        r.nextTry += r.pause;
        const char* host = r.list->NextHost(r.lastHost.c_str(), r.hostBefore.c_str());
        if (!host)
            return;
        r.tryHosts[i] = host;
        // A scrambled answer gets more room than its text: 100 bytes wanted give 250. A plain post
        // that wants no answer gets 64, so the reply can still be checked.
        std::size_t size = (r.flags & kFlagPlainAnswer) ? r.answerSize : r.answerSize * 2 + 50;
        if (size < 16)
            size = 64;
        r.buffers[i].assign(size, '\0');
        CTolHTTPPost& http = *r.http[i];
        http.SetLogFile(log);
        // A late try also gets the full time-out, but the record's deadline in Pass still ends it
        // with the rest of the post.
        if (http.Init(host, r.path.c_str(), CTolHTTPPost::kModePolled, r.totalTimeOut + 1) != CTolHTTPPost::kStateInitialized)
            return;
        r.hostBefore = r.lastHost;
        r.lastHost = r.tryHosts[i];
        // Started now rather than at the next pass.
        if (http.Post(r.data.c_str(), r.buffers[i].data(), static_cast<std::uint32_t>(size)) == CTolHTTPPost::kStateStartingPost)
            http.Poll();
    }

    void Pass()
    {
        for (auto& r : inUse)
            for (int i = 0; i < r->triesStarted; ++i)
                if (r->http[i]->IsInitialised())
                    r->http[i]->Poll();
        // Read after the polls: an end they saw is judged by the time it was seen at.
        const std::int64_t now = NowSeconds();
        for (auto& owned : inUse) {
            Record& r = *owned;
            if (r.state == kStateRunning && !stopRequest && !r.cancelRequested) {
                LookAtTries(r);
                if (r.state == kStateSucceeded)
                    continue;
            }
            if (r.state == kStateRunning && r.triesStarted >= r.tries && !AnyTryInitialised(r)) {
                r.state = r.answerRefused ? kStateAnswerRefused : now > r.start + 1 ? kStateTriesOver : kStateTriesOverAtOnce;
                r.TermTries();
            }
            if (r.state == kStateRunning && (stopRequest || r.cancelRequested || now > r.deadline)) {
                r.TermTries();
                r.state = kStateCancelled;
            }
            if (!AnyTryInitialised(r))
                r.nextTry = now;
            if (r.state == kStateRunning && now >= r.nextTry && r.triesStarted < r.tries)
                StartTry(r);
        }
        for (auto it = inUse.begin(); it != inUse.end();) {
            Record& r = **it;
            if (r.state != kStateRunning && !r.held) {
                Recycle(r);
                free.push_back(std::move(*it));
                it = inUse.erase(it);
            } else {
                ++it;
            }
        }
    }

    static void Recycle(Record& r)
    {
        r.path.clear();
        r.data.clear();
        r.lastHost.clear();
        r.hostBefore.clear();
        for (auto& host : r.tryHosts)
            host.clear();
        r.answer = nullptr;
        r.state = kStateFree;
        r.id = 0;
    }

    // Runs without the lock, so the worker must have been joined first. Records go before the
    // lists they point to.
    void TermAll()
    {
        for (auto* posts : {&inUse, &free})
            for (auto& r : *posts)
                r->TermTries();
        inUse.clear();
        free.clear();
        for (auto& list : lists)
            list->Destroy();
        lists.clear();
    }
};

CTolServerPost::~CTolServerPost()
{
    if (m_bInitialised)
        Term();
}

bool CTolServerPost::Init(CLogFile* log)
{
    if (m_bInitialised)
        return false;
    m_pLog = log;
    if (m_pLog)
        m_pLog->Log("CTolServerPost::Init\n");
    m_pShared = std::make_shared<Shared>();
    m_pShared->log = log;
    // The first pass waits until Init has returned.
    std::lock_guard<std::mutex> hold(m_pShared->lock);
    try {
        m_Worker = std::thread(&CTolServerPost::WorkerMain, m_pShared);
    } catch (const std::system_error&) {
        m_pShared.reset();
        return false;
    }
    m_bInitialised = true;
    return true;
}

void CTolServerPost::WorkerMain(std::shared_ptr<Shared> shared)
{
    Shared& s = *shared;
    std::unique_lock<std::mutex> hold(s.lock);
    for (;;) {
        // Read before the pass and under the same hold of the lock, so the loop ends only after a
        // whole pass has seen the stop and cancelled the running posts. Testing afterwards could
        // skip that pass.
        const bool stopping = s.stopRequest;
        s.Pass();
        if (stopping)
            break;
        hold.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPassIntervalMs));
        hold.lock();
    }
    s.workerFinished = true;
}

void CTolServerPost::Term()
{
    if (!m_bInitialised)
        return;
    if (m_pLog)
        m_pLog->Log("CTolServerPost::Term start\n");
    Shared& s = *m_pShared;
    std::unique_lock<std::mutex> hold(s.lock);
    s.stopRequest = true;
    // Whatever the worker still does, it does without the log, which may close after us.
    s.log = nullptr;
    for (auto* posts : {&s.inUse, &s.free})
        for (auto& r : *posts)
            for (auto& h : r->http)
                h->SetLogFile(nullptr);
    // The lock is let go during each sleep; the worker needs it for its last pass.
    for (int i = 0; i < kStopTries && !s.workerFinished; ++i) {
        hold.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopWaitMs));
        hold.lock();
    }
    if (s.workerFinished) {
        hold.unlock();
        m_Worker.join();
        s.TermAll();
    } else {
        hold.unlock();
        // The worker keeps the shared block alive through its own shared_ptr. With stopRequest
        // set, its remaining passes cancel posts and deliver no answers, so callers' buffers are
        // left alone.
        m_Worker.detach();
    }
    m_pShared.reset();
    m_bInitialised = false;
    if (m_pLog)
        m_pLog->Log("CTolServerPost::Term end\n");
    m_pLog = nullptr;
}

bool CTolServerPost::Post(const char* host, const char* path, const char* data, int flags, char* answer, std::size_t answerSize,
                          Handle* handle, int totalTimeOutSeconds, int tries, int secondsBetweenTries)
{
    if (!m_bInitialised || !host || !*host || !path || !*path || !data || !*data || totalTimeOutSeconds <= 0 || tries <= 0 ||
        secondsBetweenTries <= 0)
        return false;
    // The request text carries player names and the install identity: its size is enough here.
    if (m_pLog)
        m_pLog->Log("CTolServerPost::Post sURLSuffix=%s sFileName=%s, sData=(%zu bytes) flags=%i\n", host, path,
                    std::strlen(data), flags);
    Shared& s = *m_pShared;
    std::lock_guard<std::mutex> hold(s.lock);
    std::unique_ptr<Record> record;
    if (!s.free.empty()) {
        record = std::move(s.free.front());
        s.free.pop_front();
    } else {
        record = std::make_unique<Record>();
    }
    Record& r = *record;
    r.list = s.ListFor(host, (flags & kFlagFixedHost) != 0);
    r.path = path;
    if (flags & kFlagSendPlain) {
        r.data = data;
    } else {
        std::vector<char> scrambled(std::strlen(data) * 2 + 64);
        if (!BuildScrambledRequest(data, scrambled.data(), scrambled.size(), 0)) {
            Shared::Recycle(r);
            s.free.push_back(std::move(record));
            return false;
        }
        r.data = scrambled.data();
    }
    // A reused record keeps its HTTP objects when the number of tries is the same. Its tries were
    // ended before it was recycled, so the buffers can be replaced below.
    if (static_cast<int>(r.http.size()) != tries) {
        r.TermTries();
        r.http.clear();
        for (int i = 0; i < tries; ++i)
            r.http.push_back(std::make_unique<CTolHTTPPost>());
    }
    r.buffers.assign(tries, {});
    r.tryHosts.assign(tries, {});
    r.answer = answer;
    r.answerSize = answer ? answerSize : 0;
    r.pause = secondsBetweenTries;
    r.totalTimeOut = totalTimeOutSeconds;
    r.tries = tries;
    r.flags = flags;
    r.held = r.cancelRequested = r.answerRefused = false;
    r.state = kStateRunning;
    r.triesStarted = 0;
    r.lastHost.clear();
    r.hostBefore.clear();
    r.start = NowSeconds();
    r.nextTry = r.start;
    r.deadline = r.start + totalTimeOutSeconds;
    // Steps over 0 when the counter comes round, since Find takes 0 as no post.
    r.id = ++s.lastId == 0 ? ++s.lastId : s.lastId;
    // With a handle the record stays after its end, so its state can be read until ReleasePost;
    // without one, Pass recycles it once it has ended.
    if (handle) {
        r.held = true;
        *handle = r.id;
    }
    s.inUse.push_front(std::move(record));
    return true;
}

// An unknown handle, or one whose record has been recycled after its release, gives kStateFree.
int CTolServerPost::GetPostState(Handle handle) const
{
    if (!m_bInitialised)
        return kStateFree;
    std::lock_guard<std::mutex> hold(m_pShared->lock);
    const Record* r = m_pShared->Find(handle);
    return r ? r->state : kStateFree;
}

// Only leaves a request: the state turns to kStateCancelled in the worker's next pass. The answer
// buffer is no longer written once this returns, and a post that has already ended keeps its
// state.
void CTolServerPost::CancelPost(Handle handle)
{
    if (!m_bInitialised)
        return;
    std::lock_guard<std::mutex> hold(m_pShared->lock);
    if (Record* r = m_pShared->Find(handle))
        r->cancelRequested = true;
}

// Has to be called for each handle Post gave out, or the record stays in inUse until Term. The
// next pass ends the post if it still runs and recycles the record.
void CTolServerPost::ReleasePost(Handle handle)
{
    if (!m_bInitialised)
        return;
    std::lock_guard<std::mutex> hold(m_pShared->lock);
    if (Record* r = m_pShared->Find(handle)) {
        r->held = false;
        // A released post that still runs must not deliver into a buffer its caller gives up.
        r->cancelRequested = true;
    }
}
