#pragma once
// Our leader-board and picture service, started in-process on 127.0.0.1 and a free port with a
// fresh database and a server clock that tests move, for the game's network code to talk to.
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <string>

#include "server/Server.h"

class LocalService {
public:
    explicit LocalService(const std::string& tag)
        : m_Dir(std::filesystem::temp_directory_path() / ("brakkel_service_" + std::to_string(::getpid()) + "_" + tag))
    {
        std::filesystem::remove_all(m_Dir);
    }
    ~LocalService()
    {
        m_Server.Stop();
        std::filesystem::remove_all(m_Dir);
    }

    bool Start(std::string* error = nullptr)
    {
        server::ServerOptions options;
        options.port = 0;
        options.dataDir = m_Dir.string();
        options.clock = [this] { return m_nNow.load(); };
        return m_Server.Start(options, error);
    }

    server::Server& Server() { return m_Server; }
    int Port() const { return m_Server.Port(); }
    // The base host of the rotating list: "*.localhost" names reach loopback.
    std::string BaseHost() const { return "brakkel.localhost:" + std::to_string(m_Server.Port()); }
    std::string FixedHost() const { return "127.0.0.1:" + std::to_string(m_Server.Port()); }
    // Server time, Unix seconds.
    void AdvanceClock(std::int64_t seconds) { m_nNow += seconds; }

private:
    std::filesystem::path m_Dir;
    std::atomic<std::int64_t> m_nNow{static_cast<std::int64_t>(std::time(nullptr))};
    server::Server m_Server;
};
