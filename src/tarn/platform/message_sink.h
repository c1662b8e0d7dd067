#pragma once

#include <string_view>

namespace tarn {

// Where the program's message boxes (an OK button, the executable's title as caption) go. The
// window program shows them and blocks the calling thread until they are closed, the headless
// runner prints them, tests record them. Without a sink they are written to stderr.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ShowMessage(std::string_view text) = 0;
    // A message under a caption of its own instead of the executable's title. A sink that
    // shows every message under one caption may leave this to ShowMessage.
    virtual void ShowCaptionedMessage(std::string_view text, std::string_view /*caption*/) {
        ShowMessage(text);
    }
};

// Installs the sink for every thread; nullptr restores the stderr default. The sink must
// outlive every thread that may show a message.
void SetMessageSink(MessageSink* sink);

// Shows the text with an OK button, from any thread, and returns when it has been seen.
void ShowMessage(std::string_view text);

// The same under the given caption.
void ShowMessage(std::string_view text, std::string_view caption);

} // namespace tarn
