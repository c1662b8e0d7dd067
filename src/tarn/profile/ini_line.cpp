/*
 * Classifies one line of INI-style text. It finds the line end and strips a carriage return and,
 * on the first line, the byte-order mark. It then decides from the trimmed content whether the
 * line is blank or a comment, a section header, or a key line.
 */
#include "tarn/profile/ini_line.h"

#include "tarn/text/trim.h"

namespace tarn {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr std::string_view BLANKS = " \t";

} // namespace

IniLine ReadIniLine(std::string_view text, std::size_t begin) {
    IniLine line;
    line.begin = begin;
    const std::size_t newline = text.find('\n', begin);
    // next steps past the newline while end stops before it. On a last line without a newline,
    // both equal the text's size.
    line.next = newline == std::string_view::npos ? text.size() : newline + 1;
    line.end = newline == std::string_view::npos ? text.size() : newline;
    if (line.end > begin && text[line.end - 1] == '\r') {
        --line.end;
    }
    std::string_view content = text.substr(begin, line.end - begin);
    if (begin == 0 && content.starts_with(UTF8_BOM)) {
        content.remove_prefix(UTF8_BOM.size());
    }
    const std::string_view trimmed = Trim(content, BLANKS);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') {
        return line;
    }
    if (trimmed.front() == '[') {
        line.kind = IniLineKind::Section;
        line.name = Trim(trimmed.substr(1, trimmed.find(']') - 1), BLANKS);
        return line;
    }
    const std::size_t equals = content.find('=');
    if (equals != std::string_view::npos) {
        line.kind = IniLineKind::Key;
        line.name = Trim(content.substr(0, equals), BLANKS);
        // valueBegin is an offset into the whole text, measured through content so that a removed
        // byte-order mark is still counted.
        line.valueBegin = static_cast<std::size_t>(content.data() - text.data()) + equals + 1;
    }
    return line;
}

} // namespace tarn
