#pragma once

#include "tarn/ui/message_box.h"

#include <string>
#include <string_view>
#include <vector>

namespace test {

// Records the message boxes of the widgets under test instead of showing them, so that no test
// waits for a click; installed for its lifetime.
class RecordingMessageBoxes {
public:
    struct Message {
        std::string text;
        tarn::MessageIcon icon;
    };

    RecordingMessageBoxes() {
        tarn::SetMessageBoxHandlerForTesting([this](std::string_view text, tarn::MessageIcon icon) {
            m_messages.push_back({std::string(text), icon});
        });
    }
    ~RecordingMessageBoxes() { tarn::SetMessageBoxHandlerForTesting({}); }
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    const std::vector<Message>& Messages() const { return m_messages; }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Message& message : m_messages) {
            texts.push_back(message.text);
        }
        return texts;
    }
    void Clear() { m_messages.clear(); }

private:
    std::vector<Message> m_messages;
};

} // namespace test
