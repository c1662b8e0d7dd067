#include "tarn/profile/profile_document.h"

#include "tarn/text/trim.h"
#include "tarn/platform/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
constexpr std::string_view BLANKS = " \t";

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

enum class LineKind { Other, Section, Key };

// One line of the text, without its line end.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0; // start of the following line
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::size_t valueBegin = 0; // for keys: just after the "="
};

Line ParseLine(std::string_view text, std::size_t begin) {
    Line line;
    line.begin = begin;
    const std::size_t newline = text.find('\n', begin);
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
        line.kind = LineKind::Section;
        line.name = Trim(trimmed.substr(1, trimmed.find(']') - 1), BLANKS);
        return line;
    }
    const std::size_t equals = content.find('=');
    if (equals != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = Trim(content.substr(0, equals), BLANKS);
        line.valueBegin = static_cast<std::size_t>(content.data() - text.data()) + equals + 1;
    }
    return line;
}

// Where a section stands: its header line and the lines that belong to it.
struct SectionSpan {
    bool found = false;
    std::size_t bodyBegin = 0;  // first line after the header
    std::size_t contentEnd = 0; // just after the section's last non-blank line
    std::optional<Line> key;
};

SectionSpan Locate(std::string_view text, std::string_view section, std::string_view key) {
    SectionSpan span;
    bool inside = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const Line line = ParseLine(text, pos);
        pos = line.next;
        if (line.kind == LineKind::Section) {
            if (inside) {
                break; // only the first section of that name counts
            }
            inside = EqualsIgnoringAsciiCase(line.name, section);
            if (inside) {
                span.found = true;
                span.bodyBegin = span.contentEnd = line.next;
            }
            continue;
        }
        if (!inside) {
            continue;
        }
        if (!Trim(text.substr(line.begin, line.end - line.begin), BLANKS).empty()) {
            span.contentEnd = line.next;
        }
        if (line.kind == LineKind::Key && !span.key && EqualsIgnoringAsciiCase(line.name, key)) {
            span.key = line;
        }
    }
    return span;
}

std::string_view LineEndOf(std::string_view text) {
    const std::size_t newline = text.find('\n');
    if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') {
        return "\r\n";
    }
    return "\n";
}

bool IsWritableName(std::string_view name) {
    return !name.empty() && Trim(name, BLANKS) == name &&
           name.find_first_of("\r\n[]=;#") == std::string_view::npos;
}

} // namespace

std::optional<ProfileDocument> ProfileDocument::Load(const std::filesystem::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
        if (errno == ENOENT && !std::filesystem::is_symlink(file)) {
            return ProfileDocument{};
        }
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode) || static_cast<std::size_t>(status.st_size) > MAX_FILE_SIZE) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : !S_ISREG(status.st_mode) ? EINVAL : EFBIG;
        return std::nullopt;
    }
    std::string text;
    char block[16384];
    for (;;) {
        const ssize_t count = ::read(fd.Get(), block, sizeof block);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        text.append(block, static_cast<std::size_t>(count));
        if (text.size() > MAX_FILE_SIZE) {
            errno = EFBIG;
            return std::nullopt;
        }
    }
    return ProfileDocument(std::move(text));
}

std::optional<std::string_view> ProfileDocument::Find(std::string_view section,
                                                      std::string_view key) const {
    const SectionSpan span = Locate(m_text, section, key);
    if (!span.key) {
        return std::nullopt;
    }
    const std::string_view text = m_text;
    return Trim(text.substr(span.key->valueBegin, span.key->end - span.key->valueBegin), BLANKS);
}

bool ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsWritableName(section) || !IsWritableName(key) ||
        value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return false;
    }
    const SectionSpan span = Locate(m_text, section, key);
    if (span.key) {
        // Blanks around the old value stay where they were.
        const std::string_view line(m_text.data() + span.key->valueBegin,
                                    span.key->end - span.key->valueBegin);
        const std::string_view old = Trim(line, BLANKS);
        const std::size_t begin =
            old.empty() ? line.size() : static_cast<std::size_t>(old.data() - line.data());
        m_text.replace(span.key->valueBegin + begin, old.size(), value);
        return true;
    }
    const std::string lineEnd(LineEndOf(m_text));
    const std::string keyLine = std::string(key) + "=" + std::string(value) + lineEnd;
    if (span.found) {
        std::string insertion = keyLine;
        if (span.contentEnd == m_text.size() && !m_text.empty() && m_text.back() != '\n') {
            insertion.insert(0, lineEnd); // the section's last line had no line end
        }
        m_text.insert(span.contentEnd, insertion);
        return true;
    }
    if (!m_text.empty() && m_text.back() != '\n') {
        m_text += lineEnd;
    }
    m_text += "[" + std::string(section) + "]" + lineEnd + keyLine;
    return true;
}

} // namespace tarn
