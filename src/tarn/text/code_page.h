#pragma once

#include <cstddef>
#include <string_view>

namespace tarn {

// The multibyte encoding of the program's text. On Linux this is the locale's UTF-8; code page
// 932 (Shift-JIS) stays selectable because its trail bytes can equal ASCII characters such as
// "\" and "A", which is what every double-byte-aware helper has to get right.
enum class CodePage { Utf8, Cp932 };

CodePage ActiveCodePage();

// Process-wide switch, meant for tests and set before any thread uses the helpers.
void SetActiveCodePage(CodePage codePage);

// Restores the previous code page when it goes out of scope.
class ScopedCodePage {
public:
    explicit ScopedCodePage(CodePage codePage);
    ~ScopedCodePage();
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;

private:
    CodePage m_previous;
};

// True when the byte opens a character of more than one byte.
bool IsLeadByte(unsigned char byte, CodePage codePage = ActiveCodePage());

// Length in bytes of the character starting at pos, never running past the end of the text. In
// UTF-8 a byte that does not open a complete sequence is a character of its own.
std::size_t CharLength(std::string_view text, std::size_t pos,
                       CodePage codePage = ActiveCodePage());

} // namespace tarn
