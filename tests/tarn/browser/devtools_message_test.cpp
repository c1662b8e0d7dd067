/*
 * Table tests for the DevTools message reader and for StringMember. Each case gives a text,
 * whether it must be read, and the id, method and sessionId it must yield: a reply carries an id,
 * an event a method and session. Broken text, anything that is not an object, and members of the
 * wrong type must be refused, not thrown.
 */
#include "tarn/browser/devtools/devtools_message.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadDevToolsMessage, ReadsRepliesAndEventsAndRefusesAnythingElse) {
    struct Case {
        std::string text;
        bool readable;
        std::optional<int> id;
        std::string method;
        std::string sessionId;
    };
    // Ids that do not fit, such as 4294967297, which is 2^32 + 1, and non-integers such as 1.5 are
    // refused rather than cut down; a result must be an object.
    const Case cases[] = {
        {R"({"id":7,"result":{"frameId":"F"}})", true, 7, "", ""},
        {R"({"id":-3,"error":{"code":-32000}})", true, -3, "", ""},
        {R"({"method":"Page.loadEventFired","params":{},"sessionId":"S1"})", true, std::nullopt,
         "Page.loadEventFired", "S1"},
        // A pipe broken in the middle of a message, or text that is no message.
        {R"({"id":7,"result":{"frameId":"F")", false, std::nullopt, "", ""},
        {"", false, std::nullopt, "", ""},
        {"[1,2]", false, std::nullopt, "", ""},
        {"\xff\xfe{}", false, std::nullopt, "", ""},
        // Members of the wrong type: once an exception on the thread that reads the pipe.
        {R"({"method":5})", false, std::nullopt, "", ""},
        {R"({"method":"Page.loadEventFired","sessionId":["S"]})", false, std::nullopt, "", ""},
        {R"({"id":"7","result":{}})", false, std::nullopt, "", ""},
        {R"({"id":1.5})", false, std::nullopt, "", ""},
        {R"({"id":4294967297,"result":{}})", false, std::nullopt, "", ""},
        {R"({"id":7,"result":"done"})", false, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<tarn::DevToolsMessage> message = tarn::ReadDevToolsMessage(c.text);
        // ASSERT ends the whole test at the first wrong verdict, before the field checks could
        // read an empty optional.
        ASSERT_EQ(message.has_value(), c.readable);
        if (message) {
            EXPECT_EQ(message->id, c.id);
            EXPECT_EQ(message->method, c.method);
            EXPECT_EQ(message->sessionId, c.sessionId);
        }
    }
}

TEST(StringMember, IsEmptyForAnythingButAStringMemberOfAnObject) {
    // StringMember must give the string only for a string member of an object: a number, a missing
    // name, an array and null all give empty.
    const nlohmann::json object = {{"name", "value"}, {"number", 3}};
    EXPECT_EQ(tarn::StringMember(object, "name"), "value");
    EXPECT_EQ(tarn::StringMember(object, "number"), "");
    EXPECT_EQ(tarn::StringMember(object, "missing"), "");
    EXPECT_EQ(tarn::StringMember(nlohmann::json::array({"name"}), "name"), "");
    EXPECT_EQ(tarn::StringMember(nlohmann::json(), "name"), "");
}

} // namespace
