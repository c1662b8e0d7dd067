#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tarn {

// One notification of a threaded job: the message, its code (wParam) and its parameter (lParam).
// A text that goes with it travels inside the notification rather than behind a pointer, so that
// whoever holds the notification owns the text, and it is freed whether or not the notification
// is ever handled.
struct Notification {
    Notification(std::uint32_t msg, std::uintptr_t code, std::intptr_t parameter)
        : message(msg), wParam(code), lParam(parameter) {}
    Notification(std::uint32_t msg, std::uintptr_t code, std::string carriedText)
        : message(msg), wParam(code), text(std::move(carriedText)) {}

    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam = 0;
    std::string text;

    bool operator==(const Notification&) const = default;
};

// Where a job's notifications go: the owner's thread handles them. The window program posts them
// as events to its dialog; the headless runner and tests queue them.
class NotificationTarget {
public:
    virtual ~NotificationTarget() = default;

    // Hands the notification over for the owner's thread and returns at once. Notifications
    // posted by one thread reach the owner in the order they were posted.
    virtual void PostNotification(Notification notification) = 0;

    // Hands the notification over and returns once the owner has taken it up.
    virtual void SendNotification(Notification notification) = 0;
};

} // namespace tarn
