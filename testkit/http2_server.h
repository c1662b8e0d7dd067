#pragma once

#include "tarn/platform/child_process.h"
#include "testkit/temp_dir.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace test {

// A real HTTP/2 server over TLS on 127.0.0.1 (nghttpd), serving the files of its own folder with
// the certificate and key given. It is ended when the object goes.
class Http2Server {
public:
    Http2Server(const std::filesystem::path& certificate, const std::filesystem::path& key);
    ~Http2Server();
    Http2Server(const Http2Server&) = delete;
    Http2Server& operator=(const Http2Server&) = delete;

    // Where to put the files to serve.
    const std::filesystem::path& Folder() const { return m_folder; }
    int Port() const { return m_port; }
    // "https://127.0.0.1:PORT" followed by the path.
    std::string Url(const std::string& path) const;
    // Connections (HTTP/2 sessions) the server has taken so far.
    std::size_t CountConnections() const;
    // Requests the server has taken so far.
    std::size_t CountRequests() const;

private:
    // How many lines of the server's log match the pattern, each counted once per first group.
    std::size_t CountInLog(const std::string& pattern) const;

    TempDir m_dir;
    std::filesystem::path m_folder;
    std::filesystem::path m_log;
    int m_port = 0;
    std::unique_ptr<tarn::ChildProcess> m_server;
};

} // namespace test
