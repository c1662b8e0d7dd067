#pragma once

#include <string_view>

// The guard that keeps a second instance of the program, window or terminal runner, from
// starting in the same log-on.
inline constexpr std::string_view SINGLE_INSTANCE_MUTEX = "Qelvari:二重起動はできないわよー";
inline constexpr std::string_view SECOND_INSTANCE_REFUSED = "二重起動はできません";
