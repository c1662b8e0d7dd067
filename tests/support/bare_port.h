#pragma once

#include "testkit/loopback_socket.h"

#include <string>
#include <vector>

namespace test {

// A port on 127.0.0.1 held by a bare socket. Refusing turns every connection away; Silent lets
// the system complete connections that then never see a byte read or written; Dropping answers
// no connection attempt at all, as a host that is down or behind a firewall that drops them.
class BarePort {
public:
    enum class Mode { Refusing, Silent, Dropping };

    explicit BarePort(Mode mode);

    // "http://127.0.0.1:PORT" followed by the path.
    std::string Url(const std::string& path) const;

    // Whether a client has connected to the silent port since the last call.
    bool TakeConnection();

private:
    LoopbackSocket m_socket;
    // The connections that fill the accept queue of a dropping port.
    std::vector<tarn::UniqueFd> m_queued;
};

} // namespace test
