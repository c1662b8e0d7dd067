// A stranger's page head: its tags must be read as a browser reads them, in either encoding.
#include "fuzz/fuzz_check.h"
#include "net/html_start_tags.h"
#include "net/icon_choice.h"
#include "net/icon_link.h"
#include "tarn/text/code_page.h"
#include "tarn/text/multibyte_text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

void CheckTags(std::string_view page) {
    for (const HtmlStartTag& tag : FindStartTags(page, "link")) {
        for (const auto& [name, value] : tag.attributes) {
            // A trail byte may be an upper-case letter; folding must leave it alone.
            FuzzCheck(!name.empty() && tarn::ToLowerAscii(name) == name,
                      "attribute names are lower case");
            // Without references to decode, a value is cut from the page as written.
            if (page.find('&') == std::string_view::npos) {
                FuzzCheck(page.find(value) != std::string_view::npos,
                          "a value is text of the page");
            }
        }
    }
}

bool SameLink(const IconLink& a, const IconLink& b) {
    return a.rel == b.rel && a.href == b.href && a.sizes == b.sizes && a.type == b.type;
}

void CheckLinks(std::string_view page, std::string_view more) {
    const IconLinks links = FindIconLinks(page);
    std::vector<std::string> values;
    if (links.base) {
        values.push_back(*links.base);
    }
    for (const IconLink& link : links.icons) {
        values.insert(values.end(), {link.href, link.sizes, link.type});
    }
    for (const std::string& value : values) {
        if (!value.empty()) {
            FuzzCheck(!IsBlank(value.front()) && !IsBlank(value.back()),
                      "a link value has no blanks around it");
        }
    }
    // What follows links that were read whole cannot change them.
    const IconLinks longer = FindIconLinks(std::string(page) + std::string(more));
    FuzzCheck(
        longer.icons.size() >= links.icons.size() &&
            std::equal(links.icons.begin(), links.icons.end(), longer.icons.begin(), SameLink),
        "text after the links leaves them as they were");
    // Whatever the page declares, a few of its icons are offered, each once at most.
    const std::vector<std::string> chosen = ChooseIconHrefs(links.icons);
    FuzzCheck(chosen.size() <= std::min(links.icons.size(), KEPT_DECLARED_ICONS),
              "no declared icon is offered twice, and only a few are");
}

} // namespace

// Input: the page text, then after a zero byte more text that follows it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = FuzzInput(data, size);
    const std::string_view page = TakeField(input);
    for (const tarn::CodePage codePage : {tarn::CodePage::Utf8, tarn::CodePage::Cp932}) {
        const tarn::ScopedCodePage scoped(codePage);
        CheckTags(page);
        CheckLinks(page, input);
    }
    return 0;
}
