#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// One message the browser wrote on its pipe. A browser of another version, or a pipe broken in
// the middle of a message, may write anything; what does not have the expected shape is no
// message at all, never an exception on the thread that reads the pipe.
struct DevToolsMessage {
    // A reply: the id of the command it answers.
    std::optional<int> id;
    // An event: what happened.
    std::string method;
    // The page the message is about; empty for the browser itself.
    std::string sessionId;
    // The whole message, a JSON object; a "result" in it is an object too.
    nlohmann::json body;
};

// nullopt for text that is not a JSON object or whose members have the wrong types.
std::optional<DevToolsMessage> ReadDevToolsMessage(std::string_view text);

// The member as a string; empty when the value is no object or the member no string.
std::string StringMember(const nlohmann::json& object, std::string_view name);

} // namespace tarn
