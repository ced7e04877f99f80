#pragma once
// A loopback HTTP server for the network tests: cpp-httplib on 127.0.0.1 and a free port,
// serving in its own thread for the life of the fixture. Handlers that hang wait on Release()
// (or the fixture's end), so no test leaves a thread behind.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class LoopbackHttpServer {
public:
    LoopbackHttpServer() = default;
    ~LoopbackHttpServer() { Stop(); }

    httplib::Server& Server() { return m_Server; }

    // Binds and starts serving; the port, or 0 when the bind failed.
    int Start()
    {
        m_nPort = m_Server.bind_to_any_port("127.0.0.1");
        if (m_nPort <= 0)
            return 0;
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        // A stop before the accept loop runs would be lost.
        while (!m_Server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_nPort;
    }

    void Stop()
    {
        Release();
        if (m_Thread.joinable()) {
            m_Server.stop();
            m_Thread.join();
        }
    }

    // Blocks a handler until Release, at most `limit`.
    void Hang(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Released.wait_for(hold, limit, [this] { return m_bReleased; });
    }

    void Release()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_bReleased = true;
        m_Released.notify_all();
    }

    // Handlers hang again.
    void Rearm()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_bReleased = false;
    }

    int Port() const { return m_nPort; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_nPort); }

private:
    httplib::Server m_Server;
    std::thread m_Thread;
    int m_nPort = 0;
    std::mutex m_Lock;
    std::condition_variable m_Released;
    bool m_bReleased = false;
};
