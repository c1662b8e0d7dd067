/*
 * Builds the progress texts a job shows by joining fixed prefixes with a URL, a processed/total
 * counter, a percentage for the title and the closing summary of counts; each function only
 * formats its arguments and keeps no state.
 */
#include "job/job_status_text.h"

std::string AnalyzingText(std::string_view pageUrl) {
    return "HTMLを解析しています。 " + std::string(pageUrl);
}

std::string DownloadingText(std::string_view iconUrl) {
    return "取得中： " + std::string(iconUrl);
}

std::string CounterText(std::int32_t processed, std::int32_t total) {
    return std::to_string(processed) + "/" + std::to_string(total);
}

std::uint32_t PercentDone(std::int32_t processed, std::int32_t total) {
    // A zero total would divide by zero, so an empty run reads 0%.
    if (total == 0) {
        return 0;
    }
    // Truncating division: 3 of 8 gives 300 / 8 = 37.
    return static_cast<std::uint32_t>(processed) * 100u / static_cast<std::uint32_t>(total);
}

std::string PercentTitle(std::int32_t processed, std::int32_t total) {
    return "[" + std::to_string(PercentDone(processed, total)) + "%] " + std::string(PRODUCT_TITLE);
}

std::string EndText(std::int32_t result, std::int32_t found, std::int32_t notFound,
                    std::int32_t processed) {
    // Both prefixes end in an ideographic space, which sets them off from the counts.
    const std::string prefix = result != 0 ? "中止されました　" : "処理完了　";
    return prefix + "取得数：" + std::to_string(found) + "個、未検出" + std::to_string(notFound) +
           "個、処理数" + std::to_string(processed) + "個";
}
