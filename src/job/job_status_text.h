#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The texts that show a job's progress to the user, the same in the window and in the terminal.

inline constexpr std::string_view STATUS_TEXT_BEGIN = "処理を開始しました。";
inline constexpr std::string_view STATUS_TEXT_COLLECTING = "お気に入りを取得しています。";
inline constexpr std::string_view PRODUCT_TITLE = "Qelvari";

// "HTMLを解析しています。 " and the page URL.
std::string AnalyzingText(std::string_view pageUrl);

// "取得中： " and the icon URL.
std::string DownloadingText(std::string_view iconUrl);

// "processed/total".
std::string CounterText(std::int32_t processed, std::int32_t total);

// Processed times 100 by the total, in unsigned 32-bit arithmetic and truncated; 0 without a
// total.
std::uint32_t PercentDone(std::int32_t processed, std::int32_t total);

// "[n%] Qelvari".
std::string PercentTitle(std::int32_t processed, std::int32_t total);

// "処理完了　" for result 0, else "中止されました　", followed by the three counts.
std::string EndText(std::int32_t result, std::int32_t found, std::int32_t notFound,
                    std::int32_t processed);
