// Whatever the browser writes on its pipe, whole or cut short, is read as a message of the
// expected shape or refused; the reader thread must never meet an exception.
#include "fuzz/fuzz_check.h"
#include "tarn/browser/devtools/devtools_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = FuzzInput(data, size);
    const std::optional<tarn::DevToolsMessage> message = tarn::ReadDevToolsMessage(text);
    if (!message) {
        return 0;
    }
    const nlohmann::json& body = message->body;
    FuzzCheck(body.is_object(), "a message is an object");
    FuzzCheck(message->id.has_value() == body.contains("id"), "a reply keeps its id");
    if (message->id) {
        FuzzCheck(body["id"] == *message->id, "the id is the one written");
    }
    FuzzCheck(!body.contains("result") || body["result"].is_object(), "a result is an object");
    // What the pages read of a result never throws, whatever its members hold.
    if (body.contains("result")) {
        for (const char* member : {"targetId", "sessionId", "frameId", "errorText", "result"}) {
            static_cast<void>(tarn::StringMember(body["result"], member));
        }
        static_cast<void>(
            tarn::StringMember(body["result"].value("result", nlohmann::json()), "value"));
    }
    // A message cut short is refused or read as another whole message, never half-read.
    if (size > 1) {
        const std::optional<tarn::DevToolsMessage> cut =
            tarn::ReadDevToolsMessage(text.substr(0, size / 2));
        FuzzCheck(!cut || cut->body.is_object(), "a cut message is whole or refused");
    }
    return 0;
}
