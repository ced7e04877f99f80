// Load benchmark of brakkel-server on loopback, run against the built program:
//   1. CLIENTS concurrent clients put ENTRIES entries (one per request) and send each of their
//      first entries again; prints puts per second and the latency percentiles, and checks
//      that every entry is stored exactly once.
//   2. The same load, with the server killed by SIGKILL midway; checks that the database
//      reopens cleanly and holds every entry whose put was answered.
// bench_server [CLIENTS] [ENTRIES]   (defaults 64 and 10000)
#include <httplib.h>
#include <signal.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/Codec.h"
#include "server/Store.h"
#include "support/free_port.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Starts the real server program as a child process, loads it from many threads and then opens its
// database directly to compare what was stored with what was answered. Each entry's game GUID is
// derived from the run and entry numbers, so main can work out afterwards which rows must exist. A
// server is waited for before its database is opened, so no live process holds the files. The exit
// code is 0 only if both the plain load and the kill scenario pass their checks.
constexpr const char* kBoardPath = "/TolLeaderBoard1Servlet/TolLeaderBoard1Servlet";

std::string Scramble(const std::string& text)
{
    // The zero-filled buffer leaves a terminator to cut at, so the result is as long as the
    // scrambled text and not the buffer.
    std::string out(2 * text.size() + 64, '\0');
    BuildScrambledRequest(text.c_str(), out.data(), out.size(), 0);
    out.resize(out.find('\0'));
    return out;
}

// Gives the key that ties a put to its stored row: run 2, entry 255 becomes
// {2-FF-1-2-3-4-5-6-7-8-9}. Main builds the same text again to look for lost entries, so both uses
// must keep one format.
std::string GameGuid(int run, int entry)
{
    char text[64];
    std::snprintf(text, sizeof text, "{%X-%X-1-2-3-4-5-6-7-8-9}", run, entry);
    return text;
}

// 200 installations share the entries.
std::string InstallGuid(int entry)
{
    char text[64];
    std::snprintf(text, sizeof text, "{ABC-1-2-3-4-5-6-7-8-9-%X}", entry % 200);
    return text;
}

// Depends on nothing but its arguments, so putting an entry a second time sends the same fields,
// game GUID included, as a true repeat. The score is spread by a multiplier: entry 13 gives 102947
// % 100000 = 2947.
std::string PutBody(int run, int entry)
{
    const std::string n = std::to_string(entry);
    return Scramble("name[1]=Player " + n + "&score[1]=" + std::to_string((entry * 7919) % 100000) +
        "&level[1]=" + std::to_string(1 + entry % 40) + "&avgtime[1]=17&gameguid[1]=" + GameGuid(run, entry) +
        "&installguid[1]=" + InstallGuid(entry) +
        "&progstart[1]=133000000000000000&gamestart[1]=133000000100000000"
        "&gameend[1]=133000000200000000&demo[1]=false&action=addscores&game=bk&board=qrv"
        "&version=v1.0.kvo (bench)");
}

// Forks and executes the server, then polls it until it answers, with up to 500 tries 10 ms apart.
// Returns the child's pid, which the caller must signal and wait for, or -1 after killing a child
// that did not answer.
pid_t StartServer(const fs::path& data, int port)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);  // the request log
        execl(BRAKKEL_SERVER_PATH, "brakkel-server", "--listen", listen.c_str(), "--data", data.c_str(), nullptr);
        // Reached only when execl fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers it inherited from the parent.
        _exit(127);
    }
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < 500; ++i) {
        // Any HTTP response counts as ready, whatever its status; only a failed connection or
        // exchange leads to another try.
        if (client.Get("/"))
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "the server did not start\n");
    kill(pid, SIGKILL);
    return -1;
}

// The merged result of all clients. Latencies include failed puts and are sorted before RunLoad
// returns, as Percentile needs; an entry sent twice can appear twice in the answered list.
struct Load {
    std::vector<double> latenciesMs;
    std::vector<int> answered;  // entries whose put got its rank back
    double seconds = 0;
    int failures = 0;
};

// Clients take entries 0..count-1 in turn; each first entry of a client is sent once more at
// its end, as the game repeats a put. `stopAfter` > 0 kills the server after that many answers.
Load RunLoad(int port, int clients, int count, int run, pid_t server, int stopAfter)
{
    Load load;
    std::mutex lock;
    // Shared by the client threads: the first hands out entry numbers, the second counts
    // successful puts, and only when a kill is wanted.
    std::atomic<int> next{0}, answers{0};
    std::atomic<bool> killed{false};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            // As the game's client: a new connection for every request, no Nagle delay.
            client.set_keep_alive(false);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10, 0);
            std::vector<double> latencies;
            std::vector<int> mine;
            int failures = 0;
            // Sends one entry and records its outcome in the thread's own lists. It returns false
            // only for a failure after the kill, which ends the client's loop; an earlier failure
            // is counted and the client goes on.
            auto put = [&](int entry) {
                // The clock starts before PutBody runs, so building and scrambling the form is
                // part of the latency.
                const auto sent = Clock::now();
                auto result = client.Post(kBoardPath, PutBody(run, entry), "application/x-www-form-urlencoded");
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                if (!result || result->status != 200 || !result->body.starts_with("action=decrypt&")) {
                    ++failures;
                    return !killed;
                }
                mine.push_back(entry);
                // The atomic increment gives each count to one thread, so a single client sees the
                // exact limit and sends the signal. Its own entry is already in the answered list
                // and must survive the kill.
                if (stopAfter > 0 && ++answers == stopAfter && !killed.exchange(true))
                    kill(server, SIGKILL);
                return true;
            };
            int first = -1;
            // The atomic increment gives each entry to exactly one client. Every client stops on
            // drawing a number that is not below count.
            for (int entry; (entry = next++) < count;) {
                if (first < 0)
                    first = entry;
                if (!put(entry))
                    break;
            }
            // A client that drew no entry still has -1 here and has nothing to repeat.
            if (first >= 0 && !killed)
                put(first);
            // Results are merged once per thread at its end, so the lock does not disturb the
            // measured puts.
            std::lock_guard guard(lock);
            load.latenciesMs.insert(load.latenciesMs.end(), latencies.begin(), latencies.end());
            load.answered.insert(load.answered.end(), mine.begin(), mine.end());
            load.failures += failures;
        });
    }
    for (std::thread& t : threads)
        t.join();
    load.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(load.latenciesMs.begin(), load.latenciesMs.end());
    return load;
}

// Takes the element at p times the size, rounded down and clamped to the last one. With 10064
// sorted latencies, p = 0.99 gives 9963.36 and so index 9963.
double Percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

// Returns the distinct game GUIDs and sets count to the store's total number of scores, or to -1
// when the database cannot be opened. A row stored twice raises the total but not the size of the
// set, which is how duplicates show.
std::set<std::string> StoredGames(const fs::path& data, std::int64_t& count)
{
    std::string error;
    std::set<std::string> games;
    const auto store = server::OpenSqliteStore(data.string(), error);
    if (!store) {
        std::fprintf(stderr, "cannot reopen the database: %s\n", error.c_str());
        count = -1;
        return games;
    }
    std::vector<server::ScoreEntry> entries;
    store->GetScores("qrv", INT64_MIN, 1, 1000000, entries);
    for (const auto& e : entries)
        games.insert(e.gameGuid);
    count = store->CountScores();
    return games;
}

// The result stays false unless SQLite's integrity check runs and reports the single word ok, so a
// database that fails to open also counts as damaged.
bool IntegrityOk(const fs::path& data)
{
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2((data / "brakkel-server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(db, "PRAGMA integrity_check", [](void* out, int, char** values, char**) {
            *static_cast<bool*>(out) = values[0] && std::string(values[0]) == "ok";
            return 0;
        }, &ok, nullptr);
    }
    // SQLite wants the handle closed even after a failed open, and closing a null one does
    // nothing.
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const int clients = argc > 1 ? std::atoi(argv[1]) : 64;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    // The process id in the name keeps simultaneous runs out of each other's directories.
    const fs::path root = fs::temp_directory_path() / ("bench_server_" + std::to_string(getpid()));
    fs::remove_all(root);
    bool ok = true;

    {
        const fs::path data = root / "load";
        const int port = fixtures::FreeLoopbackPort();
        const pid_t server = StartServer(data, port);
        if (server < 0)
            return 1;
        const Load load = RunLoad(port, clients, count, 1, server, 0);
        kill(server, SIGTERM);
        int status = 0;
        // Waiting gives the exit status for the clean-stop check and ensures the server has
        // finished with the database before it is opened here.
        waitpid(server, &status, 0);
        std::int64_t stored = 0;
        const std::set<std::string> games = StoredGames(data, stored);
        // Both tests are needed: the total exposes repeats stored twice, the distinct count
        // exposes missing entries.
        const bool once = stored == count && static_cast<int>(games.size()) == count;
        std::printf("load: %d clients, %zu puts (%d entries, %d of them twice) in %.2f s: %.0f puts/s\n", clients,
                    load.latenciesMs.size(), count, clients, load.seconds,
                    static_cast<double>(load.latenciesMs.size()) / load.seconds);
        std::printf("      latency p50 %.2f ms, p99 %.2f ms, max %.2f ms; %d failed\n",
            Percentile(load.latenciesMs, 0.5), Percentile(load.latenciesMs, 0.99),
            load.latenciesMs.empty() ? 0.0 : load.latenciesMs.back(), load.failures);
        std::printf("      stored %lld entries, %zu distinct: %s; clean stop on SIGTERM: %s\n",
                    static_cast<long long>(stored), games.size(), once ? "each once" : "WRONG",
                    WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "yes" : "NO");
        ok = ok && once && load.failures == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    {
        const fs::path data = root / "kill";
        const int port = fixtures::FreeLoopbackPort();
        const pid_t server = StartServer(data, port);
        if (server < 0)
            return 1;
        // With the default 10000 entries the kill comes at the 5000th answer. Failures are
        // expected from then on, so this scenario does not judge them.
        const Load load = RunLoad(port, clients, count, 2, server, count / 2);
        int status = 0;
        waitpid(server, &status, 0);
        std::int64_t stored = 0;
        const std::set<std::string> games = StoredGames(data, stored);
        int lost = 0;
        // Only answered entries must be present. More may be stored, since the kill can fall
        // between storing an entry and answering it.
        for (int entry : load.answered)
            lost += games.count(GameGuid(2, entry)) ? 0 : 1;
        const bool integrity = IntegrityOk(data);
        std::printf("kill: SIGKILL after %d answered puts; %zu answered in all, %lld stored, %d answered ones lost;"
                    " reopened %s, integrity %s\n",
                    count / 2, load.answered.size(), static_cast<long long>(stored), lost,
                    stored >= 0 ? "cleanly" : "WITH ERRORS", integrity ? "ok" : "FAILED");
        // The reopened database serves again.
        const pid_t again = StartServer(data, port);
        const bool serves = again > 0;
        if (serves) {
            kill(again, SIGTERM);
            waitpid(again, &status, 0);
        }
        std::printf("      restarted on it: %s\n", serves ? "serves" : "FAILED");
        ok = ok && lost == 0 && stored >= 0 && integrity && serves;
    }
    fs::remove_all(root);
    return ok ? 0 : 1;
}
