#pragma once

#include "tarn/thread/gated_thread.h"
#include "tarn/thread/notification_target.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tarn {

// The code of the begin and end notifications; a receiver acts on those only when it is theirs.
inline constexpr std::uintptr_t EXCHANGE_SIGNATURE = 90125;

// What a threaded job that reports to an owner carries: the owner, the stop request, the result
// and the forwarding of notifications. The owner starts the master thread, may raise the stop
// flag, learns the end through a notification and then deletes the job.
class NThreadExchangeData {
public:
    explicit NThreadExchangeData(NotificationTarget* hWnd);
    virtual ~NThreadExchangeData();
    NThreadExchangeData(const NThreadExchangeData&) = delete;
    NThreadExchangeData& operator=(const NThreadExchangeData&) = delete;

    // Hands the notification to the owner: posted or sent as m_bPost says; dropped without one.
    virtual void Notify(Notification notification);
    virtual void NotifyWithSignature(std::uint32_t msg, std::intptr_t lParam);

    // Creates the master thread at its start gate, keeps it in m_pThread, then releases it.
    // Called once.
    void BeginThread(GatedThread::Procedure procedure);

    // The owner's question whether the master thread still runs; it stays answerable until the
    // job is deleted, also after the thread has ended.
    bool IsThreadRunning() const { return m_pThread && m_pThread->IsRunning(); }

    std::unique_ptr<GatedThread> m_pThread;
    // The owner that receives the notifications; without one they are dropped.
    NotificationTarget* m_hWnd;
    std::atomic<bool> m_bStop{false};
    bool m_bPost = false;
    std::atomic<std::int32_t> m_nResult{0};

protected:
    // Raises the stop flag and waits for the master thread. A derived job calls it first thing in
    // its destructor, so that the thread never meets a half-destroyed job.
    void EndThread();
};

} // namespace tarn
