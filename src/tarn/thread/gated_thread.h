#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tarn {

// A thread that is created waiting at a start gate and runs its procedure once released: the
// stand-in of a thread created suspended and resumed. Whether it still runs and its exit code
// stay answerable as long as the object lives. The destructor waits for the thread; one that was
// never released ends without running its procedure.
class GatedThread {
public:
    using Procedure = std::function<std::uint32_t()>;

    explicit GatedThread(Procedure procedure);
    ~GatedThread();
    GatedThread(const GatedThread&) = delete;
    GatedThread& operator=(const GatedThread&) = delete;

    // Opens the gate; the procedure starts.
    void Resume();

    // True from creation until the procedure has returned, also while the thread waits at its
    // gate, as a suspended thread still runs.
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }

    // The procedure's result, once the thread no longer runs.
    std::uint32_t ExitCode() const { return m_exitCode.load(std::memory_order_acquire); }

    // Waits until a resumed thread has ended.
    void Join();

private:
    enum class Gate { Closed, Released, Cancelled };

    void Main(const Procedure& procedure);
    void OpenGate(Gate gate);

    std::mutex m_mutex;
    std::condition_variable m_gateChanged;
    Gate m_gate = Gate::Closed;
    std::atomic<bool> m_running{true};
    std::atomic<std::uint32_t> m_exitCode{0};
    std::once_flag m_joined;
    // Last, so that everything the thread reads exists before it starts.
    std::thread m_thread;
};

} // namespace tarn
