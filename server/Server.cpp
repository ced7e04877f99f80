/*
 * Serves the leader-board and picture requests over HTTP from a Store, and on demand spoils chosen
 * answers with injected faults. A request has its start time noted, its body read, and then goes
 * to a handler, which takes at most one fault, parses, uses the store and hands the answer to
 * Deliver; the logger writes the line last. Handlers run on pool threads and share the fault rules
 * under one lock, where hanging requests also wait. Start publishes its Impl only once the port is
 * bound, and Stop must wake the hanging requests before it joins the listener.
 */
#include "server/Server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include "app/Codec.h"
#include "server/Pictures.h"
#include "server/Protocol.h"
#include "server/Store.h"

namespace server {

namespace {

constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
// Seconds from 1601 (the game's times) to 1970 (the server's).
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr int kMaxListedPictures = 99;
constexpr std::size_t kOversizedPadding = std::size_t(1) << 20;
constexpr std::size_t kOversizedPictureBytes = 200 * 1024;
// Answers are forms: a type that is never compressed, so their lengths are what the client reads.
constexpr const char* kFormType = "application/x-www-form-urlencoded";

// The service paths match with one or two leading slashes.
constexpr const char* kLeaderBoardPath = R"(/{1,2}TolLeaderBoard1Servlet/TolLeaderBoard1Servlet)";
constexpr const char* kPictureListPath = R"(/{1,2}TolBKImageServlet/TolBKImageServlet)";
// The first group is the whole file name, such as "12_abc.jpg", and becomes the name looked up in
// the store. It cannot contain a slash or a second dot, so it cannot point into another folder.
constexpr const char* kPictureFilePath = R"(/{1,2}pictures/([0-9]{1,9}(_[a-z]{1,16})?\.(png|jpg|jp2)))";

// The log line of a request is made by the thread that serves it: the handler leaves what it
// did here for the logger.
thread_local std::string t_outcome;
// Set before routing and read by the logger on the same thread, so the logged time covers the
// whole handling, including a hang.
thread_local std::chrono::steady_clock::time_point t_started;

// Picks the faults that replace the whole exchange. For these the request is neither parsed nor
// stored; the remaining faults alter an answer that was really produced.
bool AnswerChangesNothing(Fault fault)
{
    return fault == Fault::CloseWithoutAnswer || fault == Fault::Hang || fault == Fault::WrongAnswer ||
           fault == Fault::PlainOk || fault == Fault::NotFound || fault == Fault::UndecodablePicture;
}

// Keeps a rule from being used up by a request it cannot affect: an OversizedPicture rule for any
// service waits until a picture file is asked for.
bool FaultFits(Fault fault, Service service)
{
    if (fault == Fault::UndecodablePicture || fault == Fault::OversizedPicture)
        return service == Service::PictureFile;
    if (fault == Fault::BadListItems)
        return service == Service::PictureList;
    return true;
}

// Keeps client text from breaking up the log: a line feed becomes a question mark. A cut text gets
// three dots on top of the limit.
std::string Printable(std::string_view text, std::size_t limit)
{
    std::string out;
    for (char c : text.substr(0, limit))
        out += (c >= 32 && c <= 126) ? c : '?';
    if (text.size() > limit)
        out += "...";
    return out;
}

// Accepts a name or IPv4 address with an optional port. The header ends up in picture addresses
// sent to the client, so characters such as "/" or "&" must not get through.
bool IsHostName(std::string_view host)
{
    if (host.empty() || host.size() > 255)
        return false;
    const std::size_t colon = host.find(':');
    for (std::size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        // Without a colon the position is npos, which no index exceeds, so the name rule covers
        // the whole text. After a colon only digits pass, which also refuses a second colon and
        // with it a bare IPv6 address.
        const bool ok = i > colon ? (c >= '0' && c <= '9')
                                  : (c == '.' || c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                     (c >= 'A' && c <= 'Z'));
        if (!ok && i != colon)
            return false;
    }
    // Refuses an empty name and an empty port; npos differs from both positions, so a host without
    // a port passes.
    return colon != 0 && colon != host.size() - 1;
}

// Port and address of a socket end, for finding a request's connection.
bool SocketEnd(const sockaddr_storage& address, std::string& host, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    } else {
        return false;
    }
    host = text;
    return true;
}

// The library keeps its sockets to itself; the two things done to them here find them among
// the process's descriptors. -1 when none matches.
template <class Match>
int FindSocket(Match match)
{
    // Every number tried costs a system call, and the limit on open files can be huge, so the
    // search is capped.
    const long highest = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 0; fd < highest; ++fd) {
        sockaddr_storage local{};
        // getsockname overwrites the size with the real one, so it has to start afresh for each
        // descriptor.
        socklen_t size = sizeof local;
        std::string host;
        int port = 0;
        // Descriptors that are no sockets fail the first call, and sockets of other families fail
        // SocketEnd, so the match sees only internet sockets.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 && SocketEnd(local, host, port) &&
            match(fd, port))
            return fd;
    }
    return -1;
}

// The fault hook closes a connection without answering: the request's socket is shut down, so
// that the library's answer goes nowhere.
void ShutDownConnection(const httplib::Request& req)
{
    // Connections accepted on one port share the local end, so the client's address and port are
    // needed to tell them apart. The listening socket has no peer and drops out.
    const int fd = FindSocket([&](int fd, int localPort) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        std::string peerHost;
        int peerPort = 0;
        return localPort == req.local_port && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
               SocketEnd(peer, peerHost, peerPort) && peerPort == req.remote_port && peerHost == req.remote_addr;
    });
    // The socket is shut down but not closed, because the descriptor still belongs to the library;
    // closing it here could make the library later close a reused number.
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
}

// The library listens with a backlog of 5: a burst of new connections beyond it waits a second
// for the SYN to be sent again. Listening again on the same socket raises the backlog.
void RaiseListenBacklog(int port)
{
    // Accepted connections have the same local port, so the listening state is what singles out
    // the right socket.
    const int fd = FindSocket([&](int fd, int localPort) {
        int listening = 0;
        socklen_t size = sizeof listening;
        return localPort == port && getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening;
    });
    if (fd >= 0)
        listen(fd, SOMAXCONN);
}

std::string DamageScramble(std::string scrambled)
{
    // The last letter belongs to the check byte alone: changing it fails the check for sure.
    if (!scrambled.empty()) {
        // Adding one modulo 16 always gives a different value, 15 going to 0, and the result is
        // still a letter of the scrambled form.
        char& last = scrambled.back();
        last = NibbleToLetter((LetterToNibble(last, false) + 1) % 16, false);
    }
    return scrambled;
}

// Looks only at the ending, so it works for a bare picture name and for a whole request path.
std::string ContentTypeOf(const std::string& name)
{
    if (name.ends_with(".png"))
        return "image/png";
    if (name.ends_with(".jp2"))
        return "image/jp2";
    return "image/jpeg";
}

// Rules are tried in the order they were injected, and a used-up rule is removed.
struct FaultRule {
    Fault fault;
    Service service;
    int remaining;  // -1: until cleared
};

}  // namespace

// Holds everything that belongs to one run. Stop discards it, so rules and request counts start
// empty after the next Start.
struct Server::Impl {
    ServerOptions options;
    std::unique_ptr<Store> store;
    std::unique_ptr<httplib::Server> http;
    std::thread listener;
    int port = 0;

    // Guards the rules, the clear count and the stopping flag; hangWake waits on it too.
    mutable std::mutex faultLock;
    std::condition_variable hangWake;
    std::vector<FaultRule> rules;
    std::uint64_t clearCount = 0;  // raised by ClearFaults, which releases hanging requests
    bool stopping = false;
    // Indexed by the Service value, with the total in the slot of Any. The counters are atomic
    // because RequestCount reads them without the lock.
    std::atomic<int> counts[4] = {};

    // Seconds since 1970, from the clock in the options when one is set, so that score times, the
    // daily window and picture times follow the same source.
    std::int64_t Now() const
    {
        if (options.clock)
            return options.clock();
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    struct TakenFault {
        Fault fault = Fault::None;
        std::uint64_t clearMark = 0;  // a hang lasts until ClearFaults raises clearCount past it
    };

    // Called once at the start of a handler, since it both counts the request and uses up a fault.
    // The first fitting rule wins and later ones stay for later requests.
    TakenFault TakeFault(Service service)
    {
        std::lock_guard lock(faultLock);
        ++counts[static_cast<int>(Service::Any)];
        ++counts[static_cast<int>(service)];
        for (auto it = rules.begin(); it != rules.end(); ++it) {
            if ((it->service != Service::Any && it->service != service) || !FaultFits(it->fault, service))
                continue;
            // Copied out first, because erasing the rule makes the iterator invalid.
            const Fault fault = it->fault;
            // A rule for two requests goes from 2 to 1 to 0 and is then erased; one with -1 fails
            // the first test and stays until cleared.
            if (it->remaining > 0 && --it->remaining == 0)
                rules.erase(it);
            // The mark is read under the same lock as the rule. If ClearFaults runs before the
            // request begins to wait, the counts already differ and the wait ends at once.
            return {fault, clearCount};
        }
        return {};
    }

    // Answers a fault that stands for the whole exchange; false for the others.
    bool AnswerInstead(TakenFault taken, const httplib::Request& req, httplib::Response& res)
    {
        const Fault fault = taken.fault;
        if (!AnswerChangesNothing(fault))
            return false;
        t_outcome = "fault";
        switch (fault) {
        case Fault::Hang: {
            // The wait gives up the lock while it sleeps, so other requests can still take faults,
            // but the hanging one keeps its pool thread occupied.
            std::unique_lock lock(faultLock);
            hangWake.wait(lock, [&] { return stopping || clearCount != taken.clearMark; });
        }
            // A released hang ends as a closed connection, so the client does not get a late
            // answer.
            [[fallthrough]];
        case Fault::CloseWithoutAnswer:
            ShutDownConnection(req);
            // The client does not see this status, as the socket is already shut down; it gives
            // the log line a value.
            res.status = 500;
            break;
        case Fault::WrongAnswer:
            res.set_content("<html><body>Service unavailable</body></html>", "text/html");
            break;
        case Fault::PlainOk:
            res.set_content("OK", kFormType);
            break;
        case Fault::NotFound:
            res.status = 404;
            res.set_content("not found", "text/plain");
            break;
        case Fault::UndecodablePicture:
            // The content type is the one the path calls for, so the fault lies in the bytes
            // alone.
            res.set_content(std::string(2048, 'Z'), ContentTypeOf(req.path));
            break;
        default:
            break;
        }
        return true;
    }

    // The served answer, as the fault (if any) damages it.
    void Deliver(Fault fault, std::string body, const std::string& type, httplib::Response& res)
    {
        // The cases either change the body and fall out to the normal send at the end, or, without
        // a content length, send it themselves and return.
        switch (fault) {
        case Fault::BrokenScramble:
            // Leader-board answers arrive already scrambled, while the picture list comes as plain
            // text and is scrambled first so that there is a check to break.
            body = DamageScramble(body.starts_with("action=decrypt&") ? body : ScrambleAnswer(body));
            break;
        case Fault::OversizedBody:
            body.append(kOversizedPadding, ' ');
            break;
        case Fault::OversizedPicture:
            // Smaller pictures are filled up with zeros to 204800 bytes; larger ones stay as they
            // are.
            if (body.size() < kOversizedPictureBytes)
                body.resize(kOversizedPictureBytes, '\0');
            break;
        case Fault::NoContentLength:
            // A chunked answer carries no Content-Length. The body moves into the callback because
            // the library calls it after this method has returned.
            res.set_chunked_content_provider(type, [body = std::move(body)](std::size_t, httplib::DataSink& sink) {
                sink.write(body.data(), body.size());
                sink.done();
                return true;
            });
            return;
        default:
            break;
        }
        res.set_content(body, type);
    }

    // The reason goes both to the log and to the client, in plain text and not scrambled. It is
    // escaped because it can contain a field name taken from the request.
    void Refuse(httplib::Response& res, int status, const std::string& reason)
    {
        t_outcome = "refused: " + reason;
        res.status = status;
        res.set_content("retval=error&reason=" + EscapeFieldValue(reason) + "&", kFormType);
    }

    void LeaderBoard(const httplib::Request& req, const std::string& body, httplib::Response& res)
    {
        const TakenFault taken = TakeFault(Service::LeaderBoard);
        if (AnswerInstead(taken, req, res))
            return;
        const Fault fault = taken.fault;
        std::string text, error;
        LeaderBoardRequest request;
        // The parser runs only when unwrapping succeeded, so the error comes from the first step
        // that failed.
        if (!UnwrapRequest(body, text, error) || !ParseLeaderBoardRequest(text, request, error))
            return Refuse(res, 400, error);
        // The time is read once, so the time of a put and the start of its daily window belong
        // together.
        const std::int64_t now = Now();
        std::string answer;
        if (const auto* put = std::get_if<PutRequest>(&request)) {
            // The window of a daily board starts 86400 seconds back: at time 1000000 it starts at
            // 913600. The other boards use the lowest value, which shuts out nothing.
            const std::int64_t since = put->board->daily ? now - kDaySeconds : INT64_MIN;
            std::vector<int> ranks;
            if (!store->PutScores(put->board->name, put->entries, now, since, ranks))
                return Refuse(res, 500, "storage failed");
            answer = PutAnswer(ranks);
            t_outcome = "addscores " + std::string(put->board->name) + " " + std::to_string(put->entries.size());
        } else {
            const auto& get = std::get<GetRequest>(request);
            const std::int64_t since = get.board->daily ? now - kDaySeconds : INT64_MIN;
            std::vector<ScoreEntry> entries;
            if (!store->GetScores(get.board->name, since, get.first, get.last, entries))
                return Refuse(res, 500, "storage failed");
            answer = GetAnswer(*get.board, entries);
            t_outcome = "getscores " + std::string(get.board->name) + " " + std::to_string(get.first) + ".." +
                        std::to_string(get.last) + " " + std::to_string(entries.size());
        }
        // A put has been stored by now, so a fault applied here spoils the answer but not the
        // scores. A client that sends the put again meets its own earlier entries.
        Deliver(fault, ScrambleAnswer(answer), kFormType, res);
    }

    // The configured host wins, then the client's Host header if it is well formed, then the bound
    // address. The last uses the real port, which matters when the options asked for port 0.
    std::string PublicHost(const httplib::Request& req) const
    {
        if (!options.publicHost.empty())
            return options.publicHost;
        const std::string host = req.get_header_value("Host");
        if (IsHostName(host))
            return host;
        return options.address + ":" + std::to_string(port);
    }

    void PictureList(const httplib::Request& req, const std::string& body, httplib::Response& res)
    {
        const TakenFault taken = TakeFault(Service::PictureList);
        if (AnswerInstead(taken, req, res))
            return;
        const Fault fault = taken.fault;
        std::string text, error;
        PictureListRequest request;
        if (!UnwrapRequest(body, text, error) || !ParsePictureListRequest(text, request, error))
            return Refuse(res, 400, error);
        std::vector<PictureRecord> pictures;
        // The client counts from 1601 and the store from 1970. A last time of 0 becomes
        // -11644473600, earlier than any time since 1970; as the parser refuses negative values,
        // the subtraction cannot overflow.
        if (!store->ListPictures(request.lastTime - kSecondsFrom1601To1970, kMaxListedPictures, pictures))
            return Refuse(res, 500, "storage failed");
        const std::string host = PublicHost(req);
        std::vector<std::string> urls;
        for (const PictureRecord& p : pictures)
            urls.push_back(host + "/pictures/" + p.name);
        std::string answer = PictureListAnswer(urls);
        // The insertion point 10 is the length of "retval=ok&", so the bad items go right behind
        // it; a change to that opening must be followed here.
        if (fault == Fault::BadListItems) {
            // The good items stay where the client finds them; the bad ones come around them.
            answer.insert(10, "get=" + host + "/pictures/nodigits.png&get=/&get=" + host + "/pictures/\x01&");
            // This last item has neither a path nor a closing ampersand, so the list ends in the
            // middle of a field.
            answer += "get=" + host;
        }
        t_outcome = "list " + std::to_string(pictures.size());
        Deliver(fault, answer, kFormType, res);
    }

    void PictureFile(const httplib::Request& req, httplib::Response& res)
    {
        const TakenFault taken = TakeFault(Service::PictureFile);
        if (AnswerInstead(taken, req, res))
            return;
        const Fault fault = taken.fault;
        // The first group of the route's pattern, that is the name without "/pictures/".
        const std::string name = req.matches[1];
        std::vector<std::uint8_t> bytes;
        if (!store->LoadPicture(name, bytes)) {
            t_outcome = "no such picture";
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        t_outcome = "picture " + name;
        Deliver(fault, std::string(bytes.begin(), bytes.end()), ContentTypeOf(name), res);
    }

    void Log(const httplib::Request& req, const httplib::Response& res)
    {
        // Leaving the outcome uncleared does no harm here, because the pre-routing handler clears
        // it for the next request.
        if (!options.log)
            return;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t_started).count();
        const std::time_t wall = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&wall, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        std::string line = stamp;
        // The client's method and path are cut and cleaned before they reach the line. The size is
        // that of the stored body, so an answer sent in chunks shows as 0B.
        for (const std::string& part : {req.remote_addr + ":" + std::to_string(req.remote_port),
                 Printable(req.method, 8), Printable(req.path, 120), std::to_string(res.status),
                 std::to_string(res.body.size()) + "B", std::to_string(ms) + "ms", Printable(t_outcome, 200)}) {
            line += ' ';
            line += part;
        }
        options.log(line);
        t_outcome.clear();
    }

    // Runs before the port is bound, because the socket options apply when the socket is made. The
    // handlers capture this Impl, so it must stay at its address while the library can call them.
    void Route()
    {
        // The library takes ownership of the returned pool. Start has already refused thread
        // counts below one.
        http->new_task_queue = [threads = options.threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
        // The library's default also sets SO_REUSEPORT, which lets a second server take the
        // same port and half of its connections; a second server must fail to start instead.
        http->set_socket_options([](socket_t sock) {
            // Allows a restart on the same port while old connections are still in their closing
            // wait.
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        // Headers and body leave in separate writes; without this each answer waits for a delayed ACK.
        http->set_tcp_nodelay(true);
        http->set_payload_max_length(kMaxRequestBody);
        http->set_read_timeout(10, 0);
        http->set_write_timeout(10, 0);
        // A connection kept open holds a pool thread, so idle ones are dropped after five seconds
        // and busy ones after a hundred requests.
        http->set_keep_alive_timeout(5);
        http->set_keep_alive_max_count(100);
        http->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
            t_started = std::chrono::steady_clock::now();
            t_outcome.clear();
            // Unhandled lets the normal routing go on.
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // The body is read here rather than by the library, which refuses form bodies above
        // 8 KiB: the game's largest put is twice that.
        using Serve = void (Impl::*)(const httplib::Request&, const std::string&, httplib::Response&);
        auto withBody = [this](Serve serve) {
            return [this, serve](
                       const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                std::string body;
                // Returning false stops the reading once the body passes 40000 bytes. A request
                // that fails here gets no handler, so it is not counted and uses up no fault.
                if (!reader([&](const char* data, std::size_t size) {
                        body.append(data, size);
                        return body.size() <= kMaxRequestBody;
                    }))
                    return Refuse(res, 413, "body too long or cut short");
                (this->*serve)(req, body, res);
            };
        };
        http->Post(kLeaderBoardPath, withBody(&Impl::LeaderBoard));
        http->Post(kPictureListPath, withBody(&Impl::PictureList));
        http->Get(
            kPictureFilePath, [this](const httplib::Request& req, httplib::Response& res) { PictureFile(req, res); });
        http->set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });
    }
};

Server::Server() = default;

Server::~Server() { Stop(); }

// Everything is built in a local Impl, so a failure at any step leaves the server as stopped as it
// was. Binding happens on the calling thread, which is why a taken port is reported here.
bool Server::Start(const ServerOptions& options, std::string* error)
{
    std::string reason;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_impl)
        return fail("already running");
    if (options.dataDir.empty())
        return fail("no data folder given");
    if (options.threads < 1)
        return fail("no request threads");
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->store = OpenSqliteStore(options.dataDir, reason);
    if (!impl->store)
        return fail("cannot open the database: " + reason);
    impl->http = std::make_unique<httplib::Server>();
    impl->Route();
    // Port 0 lets the system choose, and Port() then tells which one it was. A failed bind becomes
    // -1 in the explicit branch, so one test covers both.
    if (options.port == 0)
        impl->port = impl->http->bind_to_any_port(options.address);
    else
        impl->port = impl->http->bind_to_port(options.address, options.port) ? options.port : -1;
    if (impl->port <= 0)
        return fail("cannot listen on " + options.address + ":" + std::to_string(options.port));
    // Has to follow the bind, since the search looks for a socket on this port that is already
    // listening.
    RaiseListenBacklog(impl->port);
    // The thread keeps a bare pointer to the HTTP server, which stays valid because Stop joins the
    // thread before it frees the Impl.
    impl->listener = std::thread([http = impl->http.get()] { http->listen_after_bind(); });
    m_impl = std::move(impl);
    return true;
}

// Does nothing when not running, so the destructor can call it after an explicit Stop.
void Server::Stop()
{
    if (!m_impl)
        return;
    {
        // The flag is set under the lock so that a request between its check and its sleep cannot
        // miss the wake-up. Without it a hanging request would keep its pool thread, and the join
        // below would not end.
        std::lock_guard lock(m_impl->faultLock);
        m_impl->stopping = true;
    }
    m_impl->hangWake.notify_all();
    m_impl->http->stop();
    if (m_impl->listener.joinable())
        m_impl->listener.join();
    // Handlers use the store and the fault state, so these may go only after the listener has been
    // joined.
    m_impl.reset();
}

bool Server::Running() const { return m_impl != nullptr; }

int Server::Port() const { return m_impl ? m_impl->port : 0; }

// A negative count means until cleared, and zero adds nothing. Without a running server the call
// is ignored, so faults have to be injected after Start.
void Server::InjectFault(Fault fault, Service service, int requests)
{
    if (!m_impl || fault == Fault::None || requests == 0)
        return;
    std::lock_guard lock(m_impl->faultLock);
    m_impl->rules.push_back({fault, service, requests < 0 ? -1 : requests});
}

void Server::ClearFaults()
{
    if (!m_impl)
        return;
    {
        std::lock_guard lock(m_impl->faultLock);
        m_impl->rules.clear();
        // Releases the requests that hang now. A hang injected afterwards takes the new count as
        // its mark and waits as usual.
        ++m_impl->clearCount;
    }
    m_impl->hangWake.notify_all();
}

// Gives 0 when not running; counts from before a Stop are gone.
int Server::RequestCount(Service service) const
{
    return m_impl ? m_impl->counts[static_cast<int>(service)].load() : 0;
}

// May be called only between Start and Stop, and the reference ends with Stop.
Store& Server::GetStore() { return *m_impl->store; }

bool Server::AddPicture(const std::vector<std::uint8_t>& bytes, const std::string& city, const std::string& terrain,
                        PictureRecord* record, std::string* error)
{
    PictureRecord added;
    std::string reason;
    // The short circuit skips publishing when there is no store to publish to. The picture is
    // stamped with the server's own clock, so an injected clock governs it too.
    const bool ok = m_impl && PublishPicture(*m_impl->store, bytes, city, terrain, m_impl->Now(), added, reason);
    // Written on failure as well, so the caller must go by the return value before using the
    // record.
    if (record)
        *record = added;
    if (error)
        *error = m_impl ? reason : "not running";
    return ok;
}

}  // namespace server
