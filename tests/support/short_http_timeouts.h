#pragma once

#include "tarn/http/http_client.h"

#include <chrono>

namespace test {

// Waits of a second for the tests that face a silent peer; the previous ones come back after.
class ShortHttpTimeouts {
public:
    ShortHttpTimeouts() : m_previous(tarn::GetHttpTimeouts()) {
        tarn::SetHttpTimeoutsForTesting({std::chrono::seconds(1), std::chrono::seconds(1)});
    }
    ~ShortHttpTimeouts() { tarn::SetHttpTimeoutsForTesting(m_previous); }
    ShortHttpTimeouts(const ShortHttpTimeouts&) = delete;
    ShortHttpTimeouts& operator=(const ShortHttpTimeouts&) = delete;

private:
    tarn::HttpTimeouts m_previous;
};

} // namespace test
