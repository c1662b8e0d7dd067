/*
 * Holds a free TCP port on 127.0.0.1. It binds port 0, reads back the port the system chose and
 * listens only when asked.
 */
#include "testkit/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace test {

LoopbackSocket BindLoopback(int backlog, int extraFlags) {
    LoopbackSocket bound{
        tarn::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | extraFlags, 0))};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address asks for port 0, so the system picks a free one. getsockname then writes
    // the chosen port back into the same structure.
    socklen_t length = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (!bound.fd || ::bind(bound.fd.Get(), generic, length) != 0 ||
        ::getsockname(bound.fd.Get(), generic, &length) != 0 ||
        (backlog != NOT_LISTENING && ::listen(bound.fd.Get(), backlog) != 0)) {
        throw std::runtime_error("cannot hold a port on 127.0.0.1");
    }
    bound.port = ntohs(address.sin_port);
    return bound;
}

} // namespace test
