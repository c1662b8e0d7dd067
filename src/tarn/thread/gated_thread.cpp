/*
 * Runs a procedure on a thread held at a gate. Resume releases it; the destructor cancels a gate
 * that is still closed and then joins. Only the first opening of the gate counts.
 */
#include "tarn/thread/gated_thread.h"

#include <utility>

namespace tarn {

GatedThread::GatedThread(Procedure procedure)
    : m_thread([this, procedure = std::move(procedure)] { Main(procedure); }) {}

GatedThread::~GatedThread() {
    OpenGate(Gate::Cancelled);
    Join();
}

void GatedThread::Main(const Procedure& procedure) {
    bool released = false;
    {
        std::unique_lock lock(m_mutex);
        m_gateChanged.wait(lock, [this] { return m_gate != Gate::Closed; });
        released = m_gate == Gate::Released;
    }
    if (released) {
        m_exitCode.store(procedure(), std::memory_order_release);
    }
    // Stored after the exit code with release ordering, so a reader that sees IsRunning false also
    // sees the result.
    m_running.store(false, std::memory_order_release);
}

void GatedThread::OpenGate(Gate gate) {
    std::lock_guard lock(m_mutex);
    if (m_gate == Gate::Closed) {
        m_gate = gate;
        m_gateChanged.notify_one();
    }
}

void GatedThread::Resume() {
    OpenGate(Gate::Released);
}

void GatedThread::Join() {
    std::call_once(m_joined, [this] { m_thread.join(); });
}

} // namespace tarn
