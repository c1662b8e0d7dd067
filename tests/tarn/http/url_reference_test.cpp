/*
 * Checks ResolveUrlReference against a table of base page URLs and references, each mapped to the
 * absolute URL expected, or to std::nullopt when the result is nothing an http client could fetch.
 */
#include "tarn/http/url_reference.h"

#include <gtest/gtest.h>

namespace {

TEST(ResolveUrlReference, ResolvesAsABrowserDoes) {
    struct Case {
        std::string base;
        std::string reference;
        std::optional<std::string> expected;
    };
    const std::string page = "https://Host:8443/dir/sub/page.html?x=/y#top";
    // Traced from page: "../f.ico" drops the file and one folder, giving /dir/f.ico; surplus ".."
    // segments stop at the root; "?v=3" keeps the path but swaps the query; "//other:81" borrows
    // only the base's https. An absolute reference keeps its own scheme's case, and the base's
    // host and port carry through unchanged.
    const Case cases[] = {
        {page, "http://Other/F.ico", "http://Other/F.ico"},
        {page, "HTTPS://other/f.ico", "HTTPS://other/f.ico"},
        {page, "//other:81/f.ico", "https://other:81/f.ico"},
        {page, "/f.ico", "https://Host:8443/f.ico"},
        {page, "Fav.ICO", "https://Host:8443/dir/sub/Fav.ICO"},
        {page, "./img/f.ico?v=2", "https://Host:8443/dir/sub/img/f.ico?v=2"},
        {page, "../f.ico", "https://Host:8443/dir/f.ico"},
        {page, "../../../../f.ico", "https://Host:8443/f.ico"},
        {page, "/a/./b/../c.ico", "https://Host:8443/a/c.ico"},
        {page, "?v=3", "https://Host:8443/dir/sub/page.html?v=3"},
        {page, "f.ico#frag", "https://Host:8443/dir/sub/f.ico#frag"},
        {"http://host", "f.ico", "http://host/f.ico"},
        {"http://host/", "..", "http://host/"},
        {"http://host/a/b", "\xE3\x82\xA2/\x83\x41.ico", "http://host/a/\xE3\x82\xA2/\x83\x41.ico"},
        // Nothing an http client could fetch.
        {page, "data:image/png;base64,AAAA", std::nullopt},
        {page, "ftp://other/f.ico", std::nullopt},
        {page, "javascript:void(0)", std::nullopt},
        {page, "http://", std::nullopt},
        {page, "https:/host/f.ico", std::nullopt},
        {"https:/Host/a/page.html", "../f.ico", std::nullopt},
        {page, std::string("f.ico\0.html", 11), std::nullopt},
    };
    for (const Case& c : cases) {
        // Base and reference are joined in the trace, so a failing row names both.
        SCOPED_TRACE(c.base + " + " + c.reference);
        EXPECT_EQ(tarn::ResolveUrlReference(c.base, c.reference), c.expected);
    }
}

} // namespace
