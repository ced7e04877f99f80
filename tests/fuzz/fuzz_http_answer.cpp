// HTTP answers as a service might send them: the input (after a byte that picks the size of
// the answer buffer) is the whole answer, status line, headers and body, sent raw by a small
// loopback server to a blocking post, which must end in one of its states with a terminated
// answer inside its buffer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_input.h"
#include "net/TolHTTPPost.h"

namespace {

// Answers every connection with the current input, once the request has been read whole.
class RawServer {
public:
    RawServer()
    {
        m_nListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_nListener < 0 || bind(m_nListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_nListener, 16) != 0 || getsockname(m_nListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_nPort = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();
    }

    void SetAnswer(std::string answer)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_sAnswer = std::move(answer);
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_nPort); }

private:
    void Serve()
    {
        for (;;) {
            const int connection = accept(m_nListener, nullptr, nullptr);
            if (connection < 0)
                continue;
            ReadRequest(connection);
            std::string answer;
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                answer = m_sAnswer;
            }
            for (std::size_t sent = 0; sent < answer.size();) {
                const ssize_t n = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            shutdown(connection, SHUT_WR);
            close(connection);
        }
    }

    // The head up to its blank line, then as many body bytes as its Content-Length names.
    static void ReadRequest(int connection)
    {
        std::string request;
        char buffer[4096];
        std::size_t headEnd = std::string::npos, wanted = 0;
        while (headEnd == std::string::npos || request.size() < headEnd + 4 + wanted) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(n));
            if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
                const std::size_t field = request.find("Content-Length: ");
                if (field != std::string::npos && field < headEnd)
                    wanted = std::strtoul(request.c_str() + field + 16, nullptr, 10);
            }
        }
    }

    int m_nListener = -1;
    int m_nPort = 0;
    std::mutex m_Lock;
    std::string m_sAnswer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static RawServer server;
    const std::uint32_t bufferSize = 1 + fuzz::TakeByte(data, size) * 64u;
    server.SetAnswer(std::string(reinterpret_cast<const char*>(data), size));

    std::vector<char> buffer(bufferSize + 1, '\x7f');
    CTolHTTPPost post;
    if (post.Init(server.Host().c_str(), "/fuzz", CTolHTTPPost::kModeBlocking, 5) != CTolHTTPPost::kStateInitialized)
        std::abort();
    const std::int32_t state = post.Post("game=bk&board=scn", buffer.data(), bufferSize);
    if (state == CTolHTTPPost::kStateCompleted && !std::memchr(buffer.data(), '\0', bufferSize))
        __builtin_trap();  // a delivered answer is terminated inside its buffer
    if (buffer[bufferSize] != '\x7f')
        __builtin_trap();  // nothing is written past the buffer
    post.Term();
    return 0;
}
