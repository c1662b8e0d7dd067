#include "tarn/browser/devtools/browser_page.h"

#include "tarn/browser/devtools/devtools_message.h"
#include "tarn/text/percent_escape.h"

#include <chrono>

namespace tarn {

namespace {

// The lower ready states, which callers only tell from READYSTATE_COMPLETE.
constexpr int READYSTATE_UNINITIALIZED = 0;
constexpr int READYSTATE_LOADING = 1;
constexpr int READYSTATE_INTERACTIVE = 3;

using nlohmann::json;

// Commands that only touch the browser's own state; they answer in milliseconds.
constexpr auto COMMAND_TIMEOUT = std::chrono::seconds(10);

int ReadyStateFromDocument(const std::string& documentState) {
    if (documentState == "complete") {
        return READYSTATE_COMPLETE;
    }
    return documentState == "interactive" ? READYSTATE_INTERACTIVE : READYSTATE_LOADING;
}

// Bytes above ASCII as %XX escapes: the browser sends the very bytes of a URL in the program's
// multibyte text, which need not be UTF-8, as the download did; for UTF-8 text this is the
// escaping the browser applies anyway.
std::string EscapeNonAsciiBytes(const std::string& url) {
    return PercentEscapeBytes(url, [](unsigned char byte) { return byte >= 0x80; });
}

} // namespace

std::unique_ptr<BrowserPage> BrowserPage::Open(BrowserLease lease) {
    DevToolsConnection& connection = lease.Connection();
    const std::string targetId = StringMember(
        connection.Call("Target.createTarget", {{"url", "about:blank"}}, {}, COMMAND_TIMEOUT)
            .value_or(json()),
        "targetId");
    if (targetId.empty()) {
        return nullptr;
    }
    // Flattened sessions carry their id in each message instead of wrapping it.
    const std::string sessionId =
        StringMember(connection
                         .Call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}},
                               {}, COMMAND_TIMEOUT)
                         .value_or(json()),
                     "sessionId");
    if (sessionId.empty()) {
        connection.Call("Target.closeTarget", {{"targetId", targetId}}, {}, COMMAND_TIMEOUT);
        return nullptr;
    }
    // The page's load events end the waits between two looks at its ready state.
    connection.Call("Page.enable", {}, sessionId, COMMAND_TIMEOUT);
    // The page only ever shows icons; a script of a page served in their place would hold up
    // every other page, since they all share one renderer.
    connection.Call("Emulation.setScriptExecutionDisabled", {{"value", true}}, sessionId,
                    COMMAND_TIMEOUT);
    std::unique_ptr<BrowserPage> page(new BrowserPage(std::move(lease), targetId, sessionId));
    // A new page runs script only once its blank document has come up; a first navigation that
    // ends as a download before that would leave it without any, and never complete.
    if (!page->DocumentReadyState(COMMAND_TIMEOUT)) {
        return nullptr;
    }
    return page;
}

BrowserPage::~BrowserPage() {
    m_lease.Connection().Call("Target.closeTarget", {{"targetId", m_targetId}}, {},
                              COMMAND_TIMEOUT);
}

bool BrowserPage::Navigate(const std::string& url) {
    DevToolsConnection& connection = m_lease.Connection();
    m_loadEventsSeen = connection.LoadEvents(m_sessionId);
    m_navigation =
        connection.Send("Page.navigate", {{"url", EscapeNonAsciiBytes(url)}}, m_sessionId);
    return connection.Check(m_navigation) != DevToolsConnection::ReplyState::Lost;
}

int BrowserPage::ReadyState(std::chrono::milliseconds patience) {
    DevToolsConnection& connection = m_lease.Connection();
    if (!connection.IsConnected()) {
        return READYSTATE_UNINITIALIZED;
    }
    // Until the navigation has been answered the browser holds script back, and what it
    // answers afterwards describes the document before: only the answer starts the new one.
    if (m_navigation) {
        if (connection.Check(m_navigation) == DevToolsConnection::ReplyState::Waiting) {
            return READYSTATE_LOADING;
        }
        m_navigation.reset();
    }
    const std::optional<std::string> documentState = DocumentReadyState(patience);
    if (!documentState) {
        return connection.IsConnected() ? READYSTATE_LOADING : READYSTATE_UNINITIALIZED;
    }
    return ReadyStateFromDocument(*documentState);
}

std::optional<std::string> BrowserPage::DocumentReadyState(std::chrono::milliseconds timeout) {
    const std::optional<json> evaluation = m_lease.Connection().Call(
        "Runtime.evaluate", {{"expression", "document.readyState"}, {"returnByValue", true}},
        m_sessionId, timeout);
    if (!evaluation || !evaluation->is_object()) {
        return std::nullopt;
    }
    return StringMember(evaluation->value("result", json()), "value");
}

void BrowserPage::AwaitProgress(std::chrono::milliseconds limit) {
    DevToolsConnection& connection = m_lease.Connection();
    if (m_navigation) {
        connection.Await(m_navigation, limit);
        return;
    }
    connection.AwaitLoadEvent(m_sessionId, m_loadEventsSeen, limit);
    m_loadEventsSeen = connection.LoadEvents(m_sessionId);
}

void BrowserPage::Stop() {
    // Not waited for: the aborted navigation's answer shows when the stop has taken effect.
    m_lease.Connection().Send("Page.stopLoading", {}, m_sessionId);
}

} // namespace tarn
