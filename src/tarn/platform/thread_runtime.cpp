/*
 * Each ThreadRuntime copies the shared initializer under its mutex and runs it once at
 * construction. Tests swap the initializer through SetInitializerForTesting, which locks the same
 * mutex.
 */
#include "tarn/platform/thread_runtime.h"

#include <mutex>
#include <utility>

namespace tarn {

namespace {

struct InitializerSlot {
    std::mutex mutex;
    ThreadRuntime::Initializer initializer;
};

InitializerSlot& Slot() {
    static InitializerSlot slot;
    return slot;
}

} // namespace

ThreadRuntime::ThreadRuntime() {
    Initializer initializer;
    {
        std::lock_guard lock(Slot().mutex);
        initializer = Slot().initializer;
    }
    // The copy is called after the lock is released, so a slow initializer never holds up other
    // threads that are starting.
    m_succeeded = !initializer || initializer();
}

ThreadRuntime::~ThreadRuntime() = default;

void ThreadRuntime::SetInitializerForTesting(Initializer initializer) {
    std::lock_guard lock(Slot().mutex);
    Slot().initializer = std::move(initializer);
}

} // namespace tarn
