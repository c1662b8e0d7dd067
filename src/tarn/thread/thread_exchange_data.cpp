/*
 * Forwards notifications to the owner and owns the job's master thread.
 */
#include "tarn/thread/thread_exchange_data.h"

#include <utility>

namespace tarn {

NThreadExchangeData::NThreadExchangeData(NotificationTarget* hWnd) : m_hWnd(hWnd) {}

NThreadExchangeData::~NThreadExchangeData() {
    EndThread();
}

void NThreadExchangeData::Notify(Notification notification) {
    if (m_hWnd == nullptr) {
        return;
    }
    if (m_bPost) {
        m_hWnd->PostNotification(std::move(notification));
    } else {
        m_hWnd->SendNotification(std::move(notification));
    }
}

void NThreadExchangeData::NotifyWithSignature(std::uint32_t msg, std::intptr_t lParam) {
    Notify(Notification(msg, EXCHANGE_SIGNATURE, lParam));
}

void NThreadExchangeData::BeginThread(GatedThread::Procedure procedure) {
    // m_pThread is set before the gate opens, so IsThreadRunning answers as soon as BeginThread
    // returns.
    m_pThread = std::make_unique<GatedThread>(std::move(procedure));
    m_pThread->Resume();
}

void NThreadExchangeData::EndThread() {
    m_bStop = true;
    // Destroying the thread joins it, cancelling it first if it was never released. A repeated
    // call finds m_pThread empty.
    m_pThread.reset();
}

} // namespace tarn
