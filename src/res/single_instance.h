#pragma once

#include <string>
#include <string_view>

// The guard that keeps a second instance of the program, window or terminal runner, from
// starting for the same user, in any of the user's log-ons.
inline constexpr std::string_view SINGLE_INSTANCE_MUTEX = "Qelvari:二重起動はできないわよー";
inline constexpr std::string_view SECOND_INSTANCE_REFUSED = "二重起動はできません";

// When the guard's lock file cannot be used at all, which is no sign of a second instance.
inline std::string LockUnavailableText(std::string_view lockFile, std::string_view reason) {
    return "二重起動を確かめるためのロックファイルを使用できないため、終了します。\n" +
           std::string(lockFile) + "\n" + std::string(reason);
}
