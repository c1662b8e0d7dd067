#pragma once

#include <cstdint>

// The notifications of a favicon job, their codes and the job's result codes.

inline constexpr std::uint32_t WM_FAVICON_BEGIN = 0x490;
inline constexpr std::uint32_t WM_FAVICON_END = 0x491;
inline constexpr std::uint32_t WM_FAVICON_STATUS = 0x492;
inline constexpr std::uint32_t WM_FAVICON_ITEM = 0x493;

// Codes of WM_FAVICON_STATUS.
inline constexpr std::uintptr_t STATUS_COLLECT_BEGIN = 32;
inline constexpr std::uintptr_t STATUS_COLLECT_END = 33;
inline constexpr std::uintptr_t STATUS_ICONS_BEGIN = 34;
inline constexpr std::uintptr_t STATUS_ICONS_END = 35;
inline constexpr std::uintptr_t STATUS_ANALYZE_BEGIN = 38; // text: the page URL
inline constexpr std::uintptr_t STATUS_ANALYZE_END = 39;   // lParam: the analysis result
inline constexpr std::uintptr_t STATUS_ITEM_DONE = 40;

// Codes of WM_FAVICON_ITEM.
inline constexpr std::uintptr_t ITEM_DOWNLOAD_END = 128;   // lParam: 1 obtained, 0 not
inline constexpr std::uintptr_t ITEM_DOWNLOAD_BEGIN = 129; // text: the icon URL

// Results of a job.
inline constexpr std::int32_t JOB_DONE = 0;
inline constexpr std::int32_t JOB_STOPPED = 1;
inline constexpr std::int32_t JOB_NO_COM = 2;
inline constexpr std::int32_t JOB_NO_FAVORITES = 10;
inline constexpr std::int32_t JOB_EXCEPTION = 100;
