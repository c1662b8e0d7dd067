/*
 * Stands in as the program's message sink while it lives, keeping every text it is shown in order;
 * the mutex lets messages come from any thread while a test reads them.
 */
#pragma once

#include "tarn/platform/message_sink.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Records every message box instead of showing it; installed for its lifetime.
class RecordingMessageSink : public tarn::MessageSink {
public:
    RecordingMessageSink() { tarn::SetMessageSink(this); }
    ~RecordingMessageSink() override { tarn::SetMessageSink(nullptr); }
    RecordingMessageSink(const RecordingMessageSink&) = delete;
    RecordingMessageSink& operator=(const RecordingMessageSink&) = delete;

    void ShowMessage(std::string_view text) override {
        std::lock_guard lock(m_mutex);
        m_messages.emplace_back(text);
    }

    // Returns a copy taken under the lock, so the caller can go through it while more messages
    // arrive.
    std::vector<std::string> Messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

} // namespace test
