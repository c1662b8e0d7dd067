/*
 * Logs each request's target and headers under a mutex from a pre-routing hook that returns
 * Unhandled so routing still answers it; Requests copies the log under that lock.
 */
#include "request_recorder.h"

namespace test {

RequestRecorder::RequestRecorder(httplib::Server& server) {
    server.set_pre_routing_handler(
        [log = m_log](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(log->mutex);
            log->requests.push_back({request.target, request.headers});
            return httplib::Server::HandlerResponse::Unhandled;
        });
}

std::vector<RequestRecorder::Request> RequestRecorder::Requests() const {
    std::lock_guard lock(m_log->mutex);
    return m_log->requests;
}

} // namespace test
