#include "net/page_head.h"

#include "tarn/http/http_client.h"
#include "tarn/text/multibyte_text.h"

#include <string_view>

namespace {

constexpr std::string_view BODY_MARKER = "<BODY";

} // namespace

bool PageHeadText::Take(std::string_view piece) {
    m_bytesRead += piece.size();
    // Pieces are handled as zero-terminated text, so a page in a wide encoding adds little more
    // than its first byte per piece.
    const std::string_view text = piece.substr(0, piece.find('\0'));
    m_text.append(text);
    const bool bodyStarts =
        tarn::FindText(tarn::ToUpperAscii(text), BODY_MARKER) != std::string_view::npos;
    return !bodyStarts && m_bytesRead < PAGE_READ_CAP;
}

std::optional<std::string> ReadPageHead(const std::string& pageUrl,
                                        const tarn::HttpExchangeControl& control) {
    PageHeadText head;
    const tarn::HttpOutcome outcome = tarn::HttpGetTextPieces(
        pageUrl, [&head](std::string_view piece) { return head.Take(piece); }, control);
    if (outcome == tarn::HttpOutcome::Failed) {
        return std::nullopt;
    }
    return head.Text();
}
