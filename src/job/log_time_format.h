#pragma once

#include <ctime>
#include <string>

// The three time formats of the run log.

// The local wall-clock time of an event: "2024/01/31 23:59:59".
std::string FormatLogTime(std::time_t time);

// A run's duration by the hours of the day, minutes and seconds: "(01:02:03)". Whole days are
// not shown, so 25 hours read "(01:00:00)".
std::string FormatRunDuration(std::time_t start, std::time_t end);

// An item's duration by the seconds part only: "(15sec)" also after 75 seconds.
std::string FormatItemDuration(std::time_t start, std::time_t end);
