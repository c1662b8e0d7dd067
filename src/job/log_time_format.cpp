/*
 * Formats the run log's times with the C library: local wall-clock stamps through localtime_r and
 * strftime, and elapsed seconds, clipped at zero, reduced to time-of-day or seconds-only fields.
 */
#include "job/log_time_format.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::time_t SECONDS_PER_DAY = 24 * 60 * 60;

// A clock set back during the run must not make a negative duration.
std::time_t Elapsed(std::time_t start, std::time_t end) {
    return end > start ? end - start : 0;
}

} // namespace

std::string FormatLogTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 64> text{};
    // strftime returns 0 when the text does not fit, which would give an empty string; a
    // four-digit-year stamp of 19 characters fits the 64 bytes.
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y/%m/%d %H:%M:%S", &local);
    return std::string(text.data(), length);
}

std::string FormatRunDuration(std::time_t start, std::time_t end) {
    // 90061 seconds (one day and 3661 seconds) leaves 3661, printed as (01:01:01).
    const std::time_t ofDay = Elapsed(start, end) % SECONDS_PER_DAY;
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "(%02d:%02d:%02d)", static_cast<int>(ofDay / 3600),
                  static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60));
    return text.data();
}

std::string FormatItemDuration(std::time_t start, std::time_t end) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "(%02dsec)",
                  static_cast<int>(Elapsed(start, end) % 60));
    return text.data();
}
