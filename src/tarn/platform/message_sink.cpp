/*
 * Routes messages to the sink held in a process-wide atomic pointer or, with none set, to one
 * stderr line of caption, colon and text. The one-argument form takes the executable's title as
 * caption; the captioned form passes its caption on to the sink's ShowCaptionedMessage.
 */
#include "tarn/platform/message_sink.h"

#include "tarn/platform/module_path.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace tarn {

namespace {

std::atomic<MessageSink*>& CurrentSink() {
    static std::atomic<MessageSink*> sink{nullptr};
    return sink;
}

void PrintMessage(std::string_view text, std::string_view caption) {
    // The whole line is built first and written by one fputs call.
    const std::string line = std::string(caption) + ": " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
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
    PrintMessage(text, GetModuleTitle());
}

void ShowMessage(std::string_view text, std::string_view caption) {
    if (MessageSink* sink = CurrentSink().load()) {
        sink->ShowCaptionedMessage(text, caption);
        return;
    }
    PrintMessage(text, caption);
}

} // namespace tarn
