// A stranger's page, read piece by piece as the HTTP client hands it over, up to the start of
// its body, then searched for its icon link, in either encoding.
#include "fuzz/fuzz_check.h"
#include "net/icon_link.h"
#include "net/page_head.h"
#include "tarn/http/http_client.h"
#include "tarn/text/code_page.h"
#include "tarn/text/multibyte_text.h"

#include <string>
#include <vector>

namespace {

// The client's text pieces: up to a line feed, or the longest piece a read gives.
std::vector<std::string_view> Pieces(std::string_view body) {
    std::vector<std::string_view> pieces;
    while (!body.empty()) {
        std::size_t length = std::min(body.size(), tarn::HTTP_TEXT_PIECE_MAX);
        if (const std::size_t lineFeed = body.substr(0, length).find('\n');
            lineFeed != std::string_view::npos) {
            length = lineFeed + 1;
        }
        pieces.push_back(body.substr(0, length));
        body.remove_prefix(length);
    }
    return pieces;
}

bool HoldsBodyMarker(std::string_view text) {
    return tarn::FindText(tarn::ToUpperAscii(text), "<BODY") != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = FuzzInput(data, size);
    for (const tarn::CodePage codePage : {tarn::CodePage::Utf8, tarn::CodePage::Cp932}) {
        const tarn::ScopedCodePage scoped(codePage);
        PageHeadText head;
        std::string expected;
        bool stopped = false;
        for (const std::string_view piece : Pieces(body)) {
            const std::string_view text = piece.substr(0, piece.find('\0'));
            expected.append(text);
            if (!head.Take(piece)) {
                FuzzCheck(HoldsBodyMarker(text), "reading stops at the body's start tag");
                stopped = true;
                break;
            }
            FuzzCheck(!HoldsBodyMarker(text), "reading goes on only before the body");
        }
        FuzzCheck(head.Text() == expected, "the text is every piece read, up to its zero byte");
        FuzzCheck(stopped || head.Text().size() <= body.size(), "nothing is added");
        static_cast<void>(FindIconLinks(head.Text()));
    }
    return 0;
}
