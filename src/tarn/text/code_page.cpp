#include "tarn/text/code_page.h"

#include <algorithm>
#include <atomic>

namespace tarn {

namespace {

std::atomic<CodePage>& CurrentCodePage() {
    static std::atomic<CodePage> codePage{CodePage::Utf8};
    return codePage;
}

std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC2) {
        return 2;
    }
    return 1;
}

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

CodePage ActiveCodePage() {
    return CurrentCodePage().load(std::memory_order_relaxed);
}

void SetActiveCodePage(CodePage codePage) {
    CurrentCodePage().store(codePage, std::memory_order_relaxed);
}

ScopedCodePage::ScopedCodePage(CodePage codePage) : m_previous(ActiveCodePage()) {
    SetActiveCodePage(codePage);
}

ScopedCodePage::~ScopedCodePage() {
    SetActiveCodePage(m_previous);
}

bool IsLeadByte(unsigned char byte, CodePage codePage) {
    if (codePage == CodePage::Cp932) {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
    return byte >= 0xC2 && byte <= 0xF4;
}

std::size_t CharLength(std::string_view text, std::size_t pos, CodePage codePage) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (!IsLeadByte(lead, codePage)) {
        return 1;
    }
    const std::size_t wanted = codePage == CodePage::Cp932 ? 2 : Utf8SequenceLength(lead);
    // A lead byte at the very end stands alone rather than swallowing the terminator.
    const std::size_t available = std::max<std::size_t>(1, std::min(wanted, text.size() - pos));
    if (codePage == CodePage::Cp932) {
        return available;
    }
    // Text in another encoding (a Latin-1 or Shift-JIS page) is not valid UTF-8: a byte that
    // does not open a complete sequence stands alone, so the ASCII after it stays visible.
    const bool complete =
        available == wanted && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos) + 1,
                                           text.begin() + static_cast<std::ptrdiff_t>(pos + wanted),
                                           [](char byte) { return IsUtf8Continuation(byte); });
    return complete ? wanted : 1;
}

} // namespace tarn
