/*
 * Turns one text from the browser's pipe into a DevToolsMessage only when it is a JSON object
 * whose id, method, sessionId and result members, where present, have the expected types, so
 * readers can take those members without further checks.
 */
#include "tarn/browser/devtools/devtools_message.h"

#include <limits>

namespace tarn {

namespace {

using nlohmann::json;

// True when the member is absent or of the wanted type.
template <typename Check>
bool MemberIsAbsentOr(const json& object, std::string_view name, Check check) {
    const auto member = object.find(name);
    return member == object.end() || check(*member);
}

} // namespace

std::optional<DevToolsMessage> ReadDevToolsMessage(std::string_view text) {
    // Parsing without exceptions yields a discarded value for malformed text.
    json body = json::parse(text, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return std::nullopt;
    }
    const auto isString = [](const json& value) { return value.is_string(); };
    const auto isObject = [](const json& value) { return value.is_object(); };
    // Command ids are ints; a larger number cannot answer any of them.
    const auto isCommandId = [](const json& value) {
        // Checked before get<int> below; for example an id of 2147483648 is refused rather than
        // narrowed.
        return value.is_number_integer() && value >= std::numeric_limits<int>::min() &&
               value <= std::numeric_limits<int>::max();
    };
    if (!MemberIsAbsentOr(body, "id", isCommandId) || !MemberIsAbsentOr(body, "method", isString) ||
        !MemberIsAbsentOr(body, "sessionId", isString) ||
        !MemberIsAbsentOr(body, "result", isObject)) {
        return std::nullopt;
    }
    DevToolsMessage message;
    if (const auto id = body.find("id"); id != body.end()) {
        // Safe to convert: the range was checked above.
        message.id = id->get<int>();
    }
    message.method = StringMember(body, "method");
    message.sessionId = StringMember(body, "sessionId");
    message.body = std::move(body);
    return message;
}

std::string StringMember(const json& object, std::string_view name) {
    if (!object.is_object()) {
        return {};
    }
    const auto member = object.find(name);
    return member != object.end() && member->is_string() ? member->get<std::string>()
                                                         : std::string();
}

} // namespace tarn
