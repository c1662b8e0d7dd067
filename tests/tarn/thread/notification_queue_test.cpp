/*
 * Exercises NotificationQueue across threads. Posts from two senders may interleave, but each
 * sender's own order must survive. Take waits at most its time-out and yields nothing if no
 * notification arrives. SendNotification must block its caller until the owner's Take has removed
 * the notification.
 */
#include "tarn/thread/notification_queue.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(NotificationQueue, KeepsTheOrderOfEachSenderThread) {
    tarn::NotificationQueue queue;
    constexpr int PER_SENDER = 500;
    std::vector<std::jthread> senders;
    for (std::uint32_t sender = 0; sender < 2; ++sender) {
        senders.emplace_back([&queue, sender] {
            for (int i = 0; i < PER_SENDER; ++i) {
                queue.PostNotification(tarn::Notification(sender, 0, i));
            }
        });
    }
    // The sender index travels as the message, so it also selects the slot: next[s] is the lParam
    // expected next from sender s, and it starts at 0 because each sender posts 0, 1, 2 and so on.
    std::intptr_t next[2] = {0, 0};
    for (int taken = 0; taken < 2 * PER_SENDER; ++taken) {
        const std::optional<tarn::Notification> notification = queue.Take(10s);
        ASSERT_TRUE(notification);
        EXPECT_EQ(notification->lParam, next[notification->message]++);
    }
    // Once all 1000 notifications are taken the queue is empty, and a zero time-out returns at
    // once with nothing.
    EXPECT_FALSE(queue.Take(0ms));
}

TEST(NotificationQueue, TakeGivesUpAfterItsTimeOut) {
    tarn::NotificationQueue queue;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.Take(20ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

TEST(NotificationQueue, SendReturnsOnlyOnceTheOwnerHasTakenTheNotification) {
    tarn::NotificationQueue queue;
    std::atomic<bool> returned{false};
    std::jthread sender([&] {
        queue.SendNotification(tarn::Notification(1, 2, "text"));
        returned = true;
    });
    // The pause gives SendNotification time to return if it did not block, so that the check below
    // would catch it.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned);
    const std::optional<tarn::Notification> notification = queue.Take(10s);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->text, "text");
    // Take only releases the sender, and returned is set afterwards, so the sender thread must be
    // joined before returned is read.
    sender.join();
    EXPECT_TRUE(returned);
}

} // namespace
