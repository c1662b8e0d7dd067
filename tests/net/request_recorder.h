#pragma once

#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// Records each request as it arrives, before it is answered: the server's own log is written
// after the answer, so a client that has already returned may not be in it yet.
class RequestRecorder {
public:
    struct Request {
        std::string target; // the path with its query, or the absolute URL sent to a proxy
        httplib::Headers headers;
    };

    explicit RequestRecorder(httplib::Server& server);

    std::vector<Request> Requests() const;

private:
    struct Log {
        std::mutex mutex;
        std::vector<Request> requests;
    };
    // Shared with the server's handler, which may outlive this object.
    std::shared_ptr<Log> m_log = std::make_shared<Log>();
};

} // namespace test
