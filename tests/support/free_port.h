#pragma once
// A loopback port that is free now, for starting a server program on it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fixtures {

inline int FreeLoopbackPort()
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = bind(sock, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                       getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    close(sock);
    return bound ? ntohs(address.sin_port) : 0;
}

}  // namespace fixtures
