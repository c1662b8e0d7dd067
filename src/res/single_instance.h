#pragma once

#include "tarn/platform/named_mutex.h"

#include <optional>
#include <string>
#include <string_view>

// The guard that keeps a second instance of the program, window or terminal runner, from
// starting for the same user, in any of the user's log-ons.
inline constexpr std::string_view SINGLE_INSTANCE_MUTEX = "Qelvari:二重起動はできないわよー";
inline constexpr std::string_view SECOND_INSTANCE_REFUSED = "二重起動はできません";

// When the guard's lock file cannot be used at all, which is no sign of a second instance.
std::string LockUnavailableText(std::string_view lockFile, std::string_view reason);

// Why this instance may not run: another one holds the guard, or the guard cannot be used.
struct InstanceRefusal {
    bool heldElsewhere = false;
    std::string text;
};

// Takes the guard for this instance and, once it holds it, removes what a killed instance left
// in the staging folder; nullopt when taken, else what to tell the user.
std::optional<InstanceRefusal> TakeSingleInstanceGuard(tarn::NamedMutex& guard);
