/*
 * Checks how NThreadExchangeData hands notifications to its NotificationTarget. Notify sends until
 * m_bPost is set and posts afterwards. NotifyWithSignature places EXCHANGE_SIGNATURE as the middle
 * value of the notification. A null owner makes every notification vanish. Deleting the object
 * while its thread runs sets m_bStop and waits for the thread, so anything the thread notifies
 * while stopping has already arrived by the time the deletion returns.
 */
#include "tarn/thread/notification_queue.h"
#include "tarn/thread/thread_exchange_data.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Tells which way each notification arrived.
class RecordingTarget : public tarn::NotificationTarget {
public:
    void PostNotification(tarn::Notification notification) override {
        ways.push_back("post");
        received.push_back(std::move(notification));
    }
    void SendNotification(tarn::Notification notification) override {
        ways.push_back("send");
        received.push_back(std::move(notification));
    }

    // ways[i] records whether received[i] came through SendNotification or PostNotification.
    std::vector<std::string> ways;
    std::vector<tarn::Notification> received;
};

TEST(NThreadExchangeData, SendsUnlessToldToPost) {
    RecordingTarget target;
    tarn::NThreadExchangeData data(&target);
    EXPECT_FALSE(data.m_bStop);
    EXPECT_EQ(data.m_nResult, 0);
    EXPECT_FALSE(data.IsThreadRunning());
    data.Notify(tarn::Notification(0x492, 40, 7));
    data.m_bPost = true;
    data.NotifyWithSignature(0x491, 3);
    EXPECT_EQ(target.ways, (std::vector<std::string>{"send", "post"}));
    EXPECT_EQ(target.received, (std::vector<tarn::Notification>{
                                   tarn::Notification(0x492, 40, 7),
                                   tarn::Notification(0x491, tarn::EXCHANGE_SIGNATURE, 3)}));
}

TEST(NThreadExchangeData, DropsNotificationsWithoutAnOwner) {
    tarn::NThreadExchangeData data(nullptr);
    data.m_bPost = true;
    data.Notify(tarn::Notification(0x493, 129, "http://a/favicon.ico"));
    // With no owner nothing is delivered, and no window handle is created for the notification.
    EXPECT_EQ(data.m_hWnd, nullptr);
}

TEST(NThreadExchangeData, DeletingARunningJobStopsItAndWaitsForItsThread) {
    tarn::NotificationQueue queue;
    auto data = std::make_unique<tarn::NThreadExchangeData>(&queue);
    data->m_bPost = true;
    // The procedure holds a reference to the object; it stays valid only because destroying the
    // object waits for this thread to finish.
    data->BeginThread([&data = *data] {
        data.Notify(tarn::Notification(1, 0, 0));
        while (!data.m_bStop) {
            std::this_thread::yield();
        }
        data.Notify(tarn::Notification(2, 0, 0));
        return 0u;
    });
    // The first notification proves that the thread is inside its wait loop before the object is
    // deleted.
    ASSERT_TRUE(queue.Take(10s));
    EXPECT_TRUE(data->IsThreadRunning());
    data.reset();
    // A zero time-out finds message 2 without waiting, so the thread's last Notify must have
    // finished before reset returned.
    const std::optional<tarn::Notification> last = queue.Take(0ms);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->message, 2u);
}

} // namespace
