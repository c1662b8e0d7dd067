// A link value resolved against a page URL becomes a request, a shortcut's IconFile and a file
// name in the output folder: it must stay an http(s) URL and the name must stay in the folder.
#include "fuzz/fuzz_check.h"
#include "net/download_favicon.h"
#include "tarn/http/url_parts.h"
#include "tarn/http/url_reference.h"
#include "tarn/text/multibyte_text.h"

#include <string>

namespace {

constexpr std::string_view OUTPUT_FOLDER = "/out/";

void CheckFileName(const tarn::UrlParts& parts) {
    const std::string name = IconFileName(std::string(OUTPUT_FOLDER), parts.host, parts.object);
    FuzzCheck(name.starts_with(OUTPUT_FOLDER), "the icon file lies in the output folder");
    const std::string_view leaf = std::string_view(name).substr(OUTPUT_FOLDER.size());
    FuzzCheck(leaf.find('/') == std::string_view::npos, "the file name holds no folder part");
    FuzzCheck(leaf != "." && leaf != ".." && !leaf.empty(), "the file name names a file");
}

} // namespace

// Input: the page URL, then after a zero byte the link value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = FuzzInput(data, size);
    const std::string_view page = TakeField(input);
    const std::string_view reference = input;

    if (const std::optional<tarn::UrlParts> pageParts = tarn::ParseUrl(std::string(page))) {
        CheckFileName(*pageParts);
    }
    const std::optional<std::string> resolved = tarn::ResolveUrlReference(page, reference);
    if (!resolved) {
        return 0;
    }
    const std::string scheme = tarn::ToLowerAscii(resolved->substr(0, 8));
    FuzzCheck(scheme.starts_with("http://") || scheme.starts_with("https://"),
              "a resolved link is an http or https URL");
    const std::optional<tarn::UrlParts> parts = tarn::ParseUrl(*resolved);
    FuzzCheck(parts && parts->IsHttpOrHttps() && !parts->host.empty(),
              "a resolved link can be requested");
    FuzzCheck(tarn::ResolveUrlReference(page, *resolved) == resolved,
              "an absolute link stands as written");
    CheckFileName(*parts);
    return 0;
}
