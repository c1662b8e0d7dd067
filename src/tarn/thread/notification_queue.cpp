/*
 * A mutex-guarded FIFO with two counters: m_pushedCount numbers each notification as it is queued
 * and m_takenCount counts removals. A sender therefore knows its own notification has been taken
 * once m_takenCount reaches its number.
 */
#include "tarn/thread/notification_queue.h"

#include <utility>

namespace tarn {

void NotificationQueue::PostNotification(Notification notification) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(notification));
    ++m_pushedCount;
    m_arrived.notify_one();
}

void NotificationQueue::SendNotification(Notification notification) {
    std::unique_lock lock(m_mutex);
    m_queue.push_back(std::move(notification));
    const std::uint64_t number = ++m_pushedCount;
    m_arrived.notify_one();
    m_taken.wait(lock, [&] { return m_takenCount >= number; });
}

std::optional<Notification> NotificationQueue::Take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_arrived.wait_for(lock, timeout, [&] { return !m_queue.empty(); })) {
        return std::nullopt;
    }
    Notification notification = std::move(m_queue.front());
    m_queue.pop_front();
    ++m_takenCount;
    // Uses notify_all because several senders may be waiting for different numbers.
    m_taken.notify_all();
    return notification;
}

} // namespace tarn
