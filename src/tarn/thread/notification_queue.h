#pragma once

#include "tarn/thread/notification_target.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace tarn {

// A notification target for owners without a window: any thread hands notifications in, the
// owner's thread takes them out in arrival order.
class NotificationQueue : public NotificationTarget {
public:
    void PostNotification(Notification notification) override;

    // Returns once the owner has taken this notification off the queue; the owner's own thread
    // must therefore never send to its queue.
    void SendNotification(Notification notification) override;

    // The oldest notification, waiting for one up to the time-out; nullopt when none came.
    std::optional<Notification> Take(std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::condition_variable m_taken;
    std::deque<Notification> m_queue;
    std::uint64_t m_pushedCount = 0;
    std::uint64_t m_takenCount = 0;
};

} // namespace tarn
