#pragma once
// brakkel-server: the leader-board and picture services on one HTTP port. The program
// (server/main.cpp) runs one; the client tests start the same code in-process on 127.0.0.1
// and port 0 and steer it with the fault hook.
//
//   POST /TolLeaderBoard1Servlet/TolLeaderBoard1Servlet   addscores and getscores (scrambled)
//   POST /TolBKImageServlet/TolBKImageServlet             the picture list (scrambled request, plain answer)
//   GET  /pictures/<name>                                 a listed picture
// (A doubled leading slash is taken as well.)
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace server {

class Store;
struct PictureRecord;

// The port that the game's default service settings name ("*.brakkel.localhost:47810").
constexpr int kDefaultPort = 47810;

// What a request of the hooked kind gets in place of its answer.
enum class Fault {
    None,
    CloseWithoutAnswer,  // the connection closes before a byte of the answer; nothing is done
    Hang,                // no answer until the fault is cleared or the server stops, then a close
    WrongAnswer,         // 200 with an HTML text that the client's answer check refuses
    BrokenScramble,      // the request is served; the answer is scrambled with a damaged check
    PlainOk,             // 200 "OK", nothing is done
    NotFound,            // 404, nothing is done
    NoContentLength,     // the request is served; the answer comes chunked, without Content-Length
    OversizedBody,       // the request is served; the answer is followed by 1 MiB of padding
    // Picture files only:
    UndecodablePicture,  // 200 with bytes that are no picture
    OversizedPicture,    // the picture followed by padding up to 200 KiB, beyond the client's buffer
    // Picture lists only:
    BadListItems,        // the list behind items that the client must skip (no digit in the
                         // path, an empty host and path, a path cut by a control character),
                         // ending in an item without a "/"
};

enum class Service {
    Any,
    LeaderBoard,
    PictureList,
    PictureFile,
};

struct ServerOptions {
    std::string address = "127.0.0.1";
    int port = kDefaultPort;  // 0 takes a free port (see Server::Port)
    std::string dataDir;      // the database; created when missing
    // host[:port] that the picture list names; empty: the Host the request came to.
    std::string publicHost;
    // Server time in Unix seconds (the daily board, picture times); empty: the system clock.
    std::function<std::int64_t()> clock;
    // One line per request, called from the request threads; empty: no log.
    std::function<void(const std::string&)> log;
    int threads = 64;  // connections served at once
};

class Server {
public:
    Server();
    ~Server();  // Stop
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the store and listens; false with a reason when either fails.
    bool Start(const ServerOptions& options, std::string* error = nullptr);
    // Ends hanging requests, waits for the running ones and closes the store. Safe to repeat.
    void Stop();
    bool Running() const;
    int Port() const;  // the bound port once started

    // The next `requests` requests of the service (-1: every one until cleared) get the fault.
    // Rules apply in the order given; a request takes the first rule that matches it.
    void InjectFault(Fault fault, Service service = Service::Any, int requests = -1);
    void ClearFaults();
    // Requests that reached the service since Start (faulted ones included).
    int RequestCount(Service service) const;

    // The running server's store (tests look at what was stored). Only while running.
    Store& GetStore();
    // Checks and publishes a picture as `brakkel-server add-picture` does.
    bool AddPicture(const std::vector<std::uint8_t>& bytes, const std::string& city, const std::string& terrain,
                    PictureRecord* record = nullptr, std::string* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace server
