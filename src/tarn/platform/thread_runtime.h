#pragma once

#include <functional>

namespace tarn {

// The per-thread initialisation that every job thread and browser object needs before it
// talks to the browser runtime. It always succeeds on Linux; tests replace the initialiser to
// reach the failure paths.
class ThreadRuntime {
public:
    ThreadRuntime();
    ~ThreadRuntime();
    ThreadRuntime(const ThreadRuntime&) = delete;
    ThreadRuntime& operator=(const ThreadRuntime&) = delete;

    bool Succeeded() const { return m_succeeded; }

    using Initializer = std::function<bool()>;
    // Replaces the initialiser for threads that start afterwards; an empty one restores success.
    static void SetInitializerForTesting(Initializer initializer);

private:
    bool m_succeeded;
};

} // namespace tarn
