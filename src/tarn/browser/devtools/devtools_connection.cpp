/*
 * Runs the browser as a child process and speaks the DevTools protocol with it over two pipes, one
 * reader thread and any number of sending threads sharing one mutex and condition variable. Launch
 * creates the pipes and an eventfd, spawns the browser with its pipe ends mapped to fds 3 and 4,
 * and builds the connection, whose constructor starts the reader. Send registers a ticket under a
 * fresh id before writing; the reader splits the reply stream at NUL bytes, fills the matching
 * ticket or counts a load event, and wakes every waiter. Disconnect marks all waiting tickets
 * lost, and Close stops the browser and joins the reader.
 */
#include "tarn/browser/devtools/devtools_connection.h"

#include "tarn/platform/write_all.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace tarn {

namespace {

// The descriptor numbers the browser reads commands from and writes replies to, as the
// --remote-debugging-pipe flag expects.
constexpr int BROWSER_COMMAND_FD = 3;
constexpr int BROWSER_REPLY_FD = 4;
// Lowest number a copied pipe end may get; it lies above 3 and 4.
constexpr int FIRST_FD_ABOVE_MAPPED = 10;
// A browser that reads no commands for this long is taken for hung.
constexpr auto WRITE_TIMEOUT = std::chrono::seconds(10);
// Time for the browser to save its profile and exit after Browser.close.
constexpr auto EXIT_GRACE = std::chrono::seconds(3);
// A browser that closed the pipe is exiting by itself; its exit code says why.
constexpr auto LOST_GRACE = std::chrono::milliseconds(500);
constexpr std::size_t READ_CHUNK = 64 * 1024;

struct PipeEnds {
    UniqueFd read;
    UniqueFd write;
};

// Both ends lie above the numbers the child gets them under, so that mapping one of them onto
// fd 3 or 4 cannot overwrite the other before it has been mapped.
std::optional<PipeEnds> MakePipeAboveMappedFds() {
    // Example: when pipe2 hands out 4 for the command read end and 3 for the reply write end,
    // mapping the command end onto 3 first would replace the reply end before it is mapped; copies
    // at 10 or above cannot collide like that.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const UniqueFd read(fds[0]);
    const UniqueFd write(fds[1]);
    // F_DUPFD_CLOEXEC gives the lowest free number at or above 10 and keeps close-on-exec, so only
    // the mapped copies reach the browser.
    PipeEnds ends{UniqueFd(::fcntl(read.Get(), F_DUPFD_CLOEXEC, FIRST_FD_ABOVE_MAPPED)),
                  UniqueFd(::fcntl(write.Get(), F_DUPFD_CLOEXEC, FIRST_FD_ABOVE_MAPPED))};
    if (!ends.read || !ends.write) {
        return std::nullopt;
    }
    return ends;
}

// Clamped at zero so a passed deadline reads as no time left; a deadline 1500 ms ahead gives 1500.
int RemainingMilliseconds(std::chrono::steady_clock::time_point deadline) {
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return remaining.count() > 0 ? static_cast<int>(remaining.count()) : 0;
}

} // namespace

std::shared_ptr<DevToolsConnection>
DevToolsConnection::Launch(const std::vector<std::string>& commandLine) {
    // A browser that dies while we write must give us EPIPE, not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    std::optional<PipeEnds> commands = MakePipeAboveMappedFds();
    std::optional<PipeEnds> replies = MakePipeAboveMappedFds();
    // The reader thread polls this eventfd next to the reply pipe; Close writes to it to end that
    // thread.
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC));
    if (!commands || !replies || !wake) {
        return nullptr;
    }
    std::unique_ptr<ChildProcess> process =
        ChildProcess::Spawn(commandLine, {{commands->read.Get(), BROWSER_COMMAND_FD},
                                          {replies->write.Get(), BROWSER_REPLY_FD}});
    if (!process) {
        return nullptr;
    }
    // From here the browser holds the only other ends, so its exit shows as the end of the
    // replies.
    commands->read.Reset();
    replies->write.Reset();
    // Non-blocking writes let Write stop at its deadline instead of blocking on a browser that
    // reads nothing.
    const int flags = ::fcntl(commands->write.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(commands->write.Get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        return nullptr;
    }
    // Allocation, or starting the reader thread in the constructor, may throw; either becomes
    // nullptr.
    try {
        return std::shared_ptr<DevToolsConnection>(
            new DevToolsConnection(std::move(process), std::move(commands->write),
                                   std::move(replies->read), std::move(wake)));
    } catch (...) {
        return nullptr;
    }
}

// m_reader is the last member declared, so the thread starts only once every other member, mutexes
// and maps included, is built.
DevToolsConnection::DevToolsConnection(std::unique_ptr<ChildProcess> process, UniqueFd commands,
                                       UniqueFd replies, UniqueFd wake)
    : m_process(std::move(process)), m_commands(std::move(commands)), m_replies(std::move(replies)),
      m_wake(std::move(wake)), m_reader([this] { ReadReplies(); }) {}

DevToolsConnection::~DevToolsConnection() {
    Close();
}

CommandTicket DevToolsConnection::Send(std::string_view method, const nlohmann::json& params,
                                       const std::string& sessionId) {
    // The ticket is filed under its id before the message is written, so a reply that comes back
    // before Write returns still finds it.
    auto ticket = std::make_shared<PendingCommand>();
    int id = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_connected) {
            ticket->m_lost = true;
            return ticket;
        }
        id = m_nextId++;
        m_waiting.emplace(id, ticket);
    }
    // A null params, as from {}, goes out as an empty object.
    nlohmann::json message = {{"id", id},
                              {"method", method},
                              {"params", params.is_null() ? nlohmann::json::object() : params}};
    if (!sessionId.empty()) {
        message["sessionId"] = sessionId;
    }
    // Addresses from shortcut files need not be valid UTF-8; the browser gets them repaired
    // rather than the sender an exception.
    std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The NUL byte ends the message, the same delimiter ReadReplies splits on.
    text.push_back('\0');
    if (!Write(text)) {
        // Part of a message may have gone out; nothing after it could be understood.
        Disconnect();
    }
    return ticket;
}

DevToolsConnection::ReplyState DevToolsConnection::Check(const CommandTicket& ticket) const {
    std::lock_guard lock(m_mutex);
    // A reply counts even when the connection was lost afterwards.
    if (ticket->m_reply) {
        return ReplyState::Arrived;
    }
    return ticket->m_lost ? ReplyState::Lost : ReplyState::Waiting;
}

std::optional<nlohmann::json> DevToolsConnection::Await(const CommandTicket& ticket,
                                                        std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // The predicate returns at once for a ticket already answered or lost; a timeout leaves the
    // reply empty, so nullopt.
    m_replyArrived.wait_for(lock, timeout, [&] { return ticket->m_reply || ticket->m_lost; });
    return ticket->m_reply;
}

std::optional<nlohmann::json> DevToolsConnection::Call(std::string_view method,
                                                       const nlohmann::json& params,
                                                       const std::string& sessionId,
                                                       std::chrono::milliseconds timeout) {
    std::optional<nlohmann::json> reply = Await(Send(method, params, sessionId), timeout);
    // An error reply carries no "result" and so also gives nullopt.
    if (!reply || !reply->contains("result")) {
        return std::nullopt;
    }
    return (*reply)["result"];
}

bool DevToolsConnection::IsConnected() const {
    std::lock_guard lock(m_mutex);
    return m_connected;
}

void DevToolsConnection::Close() {
    std::lock_guard closing(m_closeMutex);
    // Guarded by its own mutex, so a Close from the destructor after an explicit Close does
    // nothing.
    if (m_closed) {
        return;
    }
    m_closed = true;
    std::chrono::milliseconds grace = LOST_GRACE;
    // A browser still connected is asked to exit and gets the longer grace; one already lost only
    // needs reaping.
    if (IsConnected()) {
        Send("Browser.close", nlohmann::json::object(), {});
        grace = EXIT_GRACE;
    }
    m_process->End(grace);
    const std::uint64_t one = 1;
    // Wakes the reader's poll so the join returns even if the reply pipe never reaches end of
    // file.
    [[maybe_unused]] const ssize_t woken = ::write(m_wake.Get(), &one, sizeof one);
    m_reader.join();
    // Marks whatever still waits as lost, in case the reader ended before doing so.
    Disconnect();
}

bool DevToolsConnection::Write(std::string_view message) {
    // One writer at a time, so the bytes of two messages are never interleaved on the pipe.
    std::lock_guard lock(m_writeMutex);
    const auto deadline = std::chrono::steady_clock::now() + WRITE_TIMEOUT;
    while (!WritePending(m_commands.Get(), message)) {
        // Any error but a full pipe, such as EPIPE from an exited browser, fails the write at
        // once.
        if (errno != EAGAIN) {
            return false;
        }
        const int remaining = RemainingMilliseconds(deadline);
        if (remaining == 0) {
            return false;
        }
        pollfd writable{m_commands.Get(), POLLOUT, 0};
        ::poll(&writable, 1, remaining);
    }
    return true;
}

void DevToolsConnection::ReadReplies() {
    std::string buffer;
    std::string chunk(READ_CHUNK, '\0');
    pollfd fds[2] = {{m_replies.Get(), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Any event on the eventfd, written only by Close, ends the loop before the pipe is read
        // again.
        if (fds[1].revents != 0) {
            break;
        }
        const ssize_t received = ::read(m_replies.Get(), chunk.data(), chunk.size());
        if (received < 0 && errno == EINTR) {
            continue;
        }
        // Zero is end of file: the browser closed its end or exited.
        if (received <= 0) {
            break;
        }
        buffer.append(chunk.data(), static_cast<std::size_t>(received));
        // Example: buffer "A\0B\0C" delivers A and B, leaves start at 4, and keeps "C" for the
        // next read to complete.
        std::size_t start = 0;
        for (std::size_t end = buffer.find('\0'); end != std::string::npos;
             end = buffer.find('\0', start)) {
            Deliver(std::string_view(buffer).substr(start, end - start));
            start = end + 1;
        }
        buffer.erase(0, start);
    }
    // Every way out of the loop drops the connection, so waiters learn that no more replies come.
    Disconnect();
}

void DevToolsConnection::Deliver(std::string_view text) {
    // Parsed outside the lock; text of the wrong shape is dropped.
    std::optional<DevToolsMessage> message = ReadDevToolsMessage(text);
    if (!message) {
        return;
    }
    // Messages without an id are events, not replies.
    if (!message->id) {
        CountLoadEvent(*message);
        return;
    }
    std::lock_guard lock(m_mutex);
    const auto waiting = m_waiting.find(*message->id);
    // An id no one is waiting for, such as a second reply to the same command, is ignored.
    if (waiting == m_waiting.end()) {
        return;
    }
    waiting->second->m_reply = std::move(message->body);
    m_waiting.erase(waiting);
    m_replyArrived.notify_all();
}

void DevToolsConnection::CountLoadEvent(const DevToolsMessage& event) {
    // Both events mean the page stopped loading; all others are dropped.
    if (event.method != "Page.loadEventFired" && event.method != "Page.frameStoppedLoading") {
        return;
    }
    std::lock_guard lock(m_mutex);
    // Counted per session; browser-level events count under the empty session id.
    ++m_loadEvents[event.sessionId];
    m_replyArrived.notify_all();
}

std::uint64_t DevToolsConnection::LoadEvents(const std::string& sessionId) const {
    std::lock_guard lock(m_mutex);
    const auto count = m_loadEvents.find(sessionId);
    return count == m_loadEvents.end() ? 0 : count->second;
}

void DevToolsConnection::AwaitLoadEvent(const std::string& sessionId, std::uint64_t seen,
                                        std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    m_replyArrived.wait_for(lock, timeout, [&] {
        const auto count = m_loadEvents.find(sessionId);
        // A lost connection also ends the wait, as no more events can come.
        return !m_connected || (count != m_loadEvents.end() && count->second > seen);
    });
}

// Can run on a sending thread, the reader and Close alike; repeating it changes nothing.
void DevToolsConnection::Disconnect() {
    std::lock_guard lock(m_mutex);
    m_connected = false;
    for (auto& [id, ticket] : m_waiting) {
        ticket->m_lost = true;
    }
    m_waiting.clear();
    m_replyArrived.notify_all();
}

} // namespace tarn
