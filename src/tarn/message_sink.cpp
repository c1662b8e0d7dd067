/*
 * Hands each message to the sink held in a process-wide atomic pointer or, with none set, writes
 * one stderr line prefixed with the executable's title.
 */
#include "tarn/message_sink.h"

#include "tarn/module_path.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace tarn {

namespace {

std::atomic<MessageSink*>& CurrentSink() {
    static std::atomic<MessageSink*> sink{nullptr};
    return sink;
}

} // namespace

void SetMessageSink(MessageSink* sink) {
    CurrentSink().store(sink);
}

void ShowMessage(std::string_view text) {
    if (MessageSink* sink = CurrentSink().load()) {
        sink->ShowMessage(text);
        return;
    }
    const std::string line = GetModuleTitle() + ": " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

} // namespace tarn
