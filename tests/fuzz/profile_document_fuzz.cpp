// An INI text edited by someone else: looking a key up, setting it and reading it back must
// keep every other line byte for byte and give back the value that was set.
#include "fuzz/fuzz_check.h"
#include "tarn/profile/profile_document.h"
#include "tarn/text/trim.h"

#include <algorithm>
#include <string>

namespace {

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    return static_cast<std::size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
}

std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && a[a.size() - 1 - length] == b[b.size() - 1 - length]) {
        ++length;
    }
    return length;
}

} // namespace

// Input: section, key and value, each ended by a zero byte, then the file's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = FuzzInput(data, size);
    const std::string_view section = TakeField(input);
    const std::string_view key = TakeField(input);
    const std::string_view value = TakeField(input);
    const std::string before(input);

    tarn::ProfileDocument document(before);
    static_cast<void>(document.Find(section, key));
    if (!document.Set(section, key, value)) {
        FuzzCheck(document.Text() == before, "a refused edit leaves the text as it was");
        return 0;
    }
    const std::string& after = document.Text();
    const tarn::ProfileDocument reread(after);
    const auto readBack = reread.Find(section, key);
    FuzzCheck(readBack.has_value(), "a key that was set is found again");
    FuzzCheck(*readBack == tarn::Trim(value, " \t"), "a value that was set reads back");

    // Whatever the edit inserted, it removed at most a part of one line: the old value.
    const std::size_t prefix = CommonPrefix(before, after);
    const std::size_t suffix =
        CommonSuffix(before, after, std::min(before.size(), after.size()) - prefix);
    const std::string_view removed =
        std::string_view(before).substr(prefix, before.size() - prefix - suffix);
    FuzzCheck(removed.find('\n') == std::string_view::npos, "every other line comes back");
    return 0;
}
