/*
 * Holds back threads that call Pass while holding is on and no allowance is left. HoldAfter starts
 * holding with an allowance, LetThrough adds to it and wakes the waiters, and Open ends holding.
 * An allowance is used up only while holding is on.
 */
#include "support/gate.h"

namespace test {

void Gate::HoldAfter(int count) {
    std::lock_guard lock(m_mutex);
    m_bHolding = true;
    m_nLetThrough = count;
}

void Gate::LetThrough(int count) {
    {
        std::lock_guard lock(m_mutex);
        m_nLetThrough += count;
    }
    m_opened.notify_all();
}

void Gate::Open() {
    {
        std::lock_guard lock(m_mutex);
        m_bHolding = false;
    }
    m_opened.notify_all();
}

void Gate::Pass() {
    std::unique_lock lock(m_mutex);
    ++m_nWaiting;
    m_opened.wait(lock, [this] { return !m_bHolding || m_nLetThrough > 0; });
    --m_nWaiting;
    if (m_bHolding) {
        --m_nLetThrough;
    }
}

int Gate::Waiting() const {
    std::lock_guard lock(m_mutex);
    return m_nWaiting;
}

} // namespace test
