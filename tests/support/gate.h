#pragma once

#include <condition_variable>
#include <mutex>

namespace test {

// Holds the callers that come after the first few until it is opened, so that a test can look at
// a run in the middle. Open until told to hold.
class Gate {
public:
    // The next `count` callers go through; those after them wait until LetThrough or Open.
    void HoldAfter(int count);
    void LetThrough(int count);
    void Open();
    // Called where the run is to be held.
    void Pass();
    int Waiting() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_bHolding = false;
    int m_nLetThrough = 0;
    int m_nWaiting = 0;
};

} // namespace test
