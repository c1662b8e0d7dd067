#pragma once

#include "tarn/browser/browser_profile.h"

#include <vector>

namespace test {

// Claims every browser profile there is, as the program running in that many other log-ons
// would; they stay held until the result goes.
inline std::vector<tarn::BrowserProfile> HoldEveryBrowserProfile() {
    std::vector<tarn::BrowserProfile> held;
    tarn::BrowserFailure failure = tarn::BrowserFailure::None;
    while (std::optional<tarn::BrowserProfile> profile = tarn::BrowserProfile::Claim(failure)) {
        held.push_back(std::move(*profile));
    }
    return held;
}

} // namespace test
