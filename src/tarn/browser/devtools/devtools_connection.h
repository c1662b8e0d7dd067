#pragma once

#include "tarn/browser/devtools/devtools_message.h"
#include "tarn/platform/child_process.h"
#include "tarn/platform/unique_fd.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarn {

// A command sent to the browser and the reply it waits for.
class PendingCommand {
private:
    friend class DevToolsConnection;
    std::optional<nlohmann::json> m_reply;
    bool m_lost = false;
};

using CommandTicket = std::shared_ptr<PendingCommand>;

// The DevTools protocol spoken with a browser over a pipe pair: commands go to the browser's
// fd 3, replies and events come from its fd 4, each one JSON text ended by a NUL byte. One
// reader thread hands every reply to the command waiting for its id, so any number of threads
// may send at the same time.
class DevToolsConnection {
public:
    enum class ReplyState { Waiting, Arrived, Lost };

    // Starts the browser (its command line must ask for the pipe) and connects to it; nullptr
    // when it cannot be started.
    static std::shared_ptr<DevToolsConnection> Launch(const std::vector<std::string>& commandLine);

    // Closes the browser.
    ~DevToolsConnection();
    DevToolsConnection(const DevToolsConnection&) = delete;
    DevToolsConnection& operator=(const DevToolsConnection&) = delete;

    // Sends a command to the page attached under sessionId, or with an empty one to the
    // browser. Returns at once; the ticket is lost already when the browser has gone.
    CommandTicket Send(std::string_view method, const nlohmann::json& params,
                       const std::string& sessionId);
    ReplyState Check(const CommandTicket& ticket) const;
    // The whole reply message, or nullopt when the browser went or the time ran out first.
    std::optional<nlohmann::json> Await(const CommandTicket& ticket,
                                        std::chrono::milliseconds timeout) const;
    // The result of a command that succeeded, nullopt otherwise.
    std::optional<nlohmann::json> Call(std::string_view method, const nlohmann::json& params,
                                       const std::string& sessionId,
                                       std::chrono::milliseconds timeout);

    // How many times a page has reported that it stopped loading (load event, frame stopped).
    std::uint64_t LoadEvents(const std::string& sessionId) const;
    // Returns once the page reports more load events than seen, the browser goes, or the time
    // runs out.
    void AwaitLoadEvent(const std::string& sessionId, std::uint64_t seen,
                        std::chrono::milliseconds timeout) const;

    // False once the browser has gone or the pipe has broken; it does not come back.
    bool IsConnected() const;

    // Asks the browser to close, ends its process group if it does not exit in time, and
    // reaps it. Every command still waiting is lost.
    void Close();

    // The code the browser exited with by itself, once closed.
    std::optional<int> ExitCode() const { return m_process->ExitCode(); }

private:
    DevToolsConnection(std::unique_ptr<ChildProcess> process, UniqueFd commands, UniqueFd replies,
                       UniqueFd wake);

    bool Write(std::string_view message);
    void ReadReplies();
    void Deliver(std::string_view message);
    void CountLoadEvent(const DevToolsMessage& event);
    void Disconnect();

    std::unique_ptr<ChildProcess> m_process;
    UniqueFd m_commands;
    UniqueFd m_replies;
    UniqueFd m_wake;

    std::mutex m_writeMutex;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_replyArrived;
    bool m_connected = true;
    int m_nextId = 1;
    std::map<int, CommandTicket> m_waiting;
    std::map<std::string, std::uint64_t, std::less<>> m_loadEvents;

    std::mutex m_closeMutex;
    bool m_closed = false;
    std::thread m_reader;
};

} // namespace tarn
