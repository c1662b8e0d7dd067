/*
 * Edits INI text in place, keeping every byte it does not change. WalkSection reads lines with
 * ReadIniLine and stops at the header that follows the first matching section. Locate uses it to
 * record where that section's body starts, where its last non-blank line ends and its first
 * matching key line. Find and Set both rely on Locate, comparing names exactly or ignoring ASCII
 * case as the document's match mode says. Set then replaces a value, inserts a key at the
 * section's end, or appends a new section.
 */
#include "tarn/profile/profile_document.h"

#include "tarn/profile/ini_line.h"
#include "tarn/text/ascii_case.h"
#include "tarn/text/trim.h"

namespace tarn {

namespace {

constexpr std::string_view BLANKS = " \t";

// Where a section stands: its header line and the lines that belong to it.
struct SectionSpan {
    bool found = false;
    std::size_t bodyBegin = 0;  // first line after the header
    std::size_t contentEnd = 0; // just after the section's last non-blank line
    std::optional<IniLine> key;
};

// Hands onLine the header of the first section of that name, then each line that belongs to it.
template <typename SameName, typename OnLine>
void WalkSection(std::string_view text, std::string_view section, SameName sameName,
                 OnLine onLine) {
    bool inside = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const IniLine line = ReadIniLine(text, pos);
        pos = line.next;
        if (line.kind == IniLineKind::Section) {
            if (inside) {
                return; // only the first section of that name counts
            }
            // Headers of other names leave inside false, so their lines are skipped until the
            // wanted section starts.
            inside = sameName(line.name, section);
        }
        if (inside) {
            onLine(line);
        }
    }
}

template <typename SameName>
SectionSpan Locate(std::string_view text, std::string_view section, std::string_view key,
                   SameName sameName) {
    SectionSpan span;
    WalkSection(text, section, sameName, [&](const IniLine& line) {
        if (line.kind == IniLineKind::Section) {
            span.found = true;
            // Until a non-blank line is seen, a new key is inserted right after the header.
            span.bodyBegin = span.contentEnd = line.next;
            return;
        }
        // Comment lines count as content here, so a new key goes after a trailing comment but
        // before any trailing blank lines.
        if (!Trim(text.substr(line.begin, line.end - line.begin), BLANKS).empty()) {
            span.contentEnd = line.next;
        }
        // Only the first matching key is kept, so later duplicates in the section are neither read
        // nor changed.
        if (line.kind == IniLineKind::Key && !span.key && sameName(line.name, key)) {
            span.key = line;
        }
    });
    return span;
}

std::string_view LineEndOf(std::string_view text) {
    const std::size_t newline = text.find('\n');
    // The first line's ending sets the style for every line Set adds. Text with no newline at all
    // gets \n.
    if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') {
        return "\r\n";
    }
    return "\n";
}

bool IsWritableName(std::string_view name, std::string_view forbidden) {
    return !name.empty() && Trim(name, BLANKS) == name &&
           name.find_first_of(forbidden) == std::string_view::npos;
}

bool IsWritableSection(std::string_view name) {
    return IsWritableName(name, "\r\n[]=;#");
}

// A key may carry a bracketed suffix, as a desktop entry's localized "Icon[ja]" does; only a
// leading bracket would read back as a section.
bool IsWritableKey(std::string_view name) {
    return IsWritableName(name, "\r\n=;#") && !name.starts_with('[');
}

} // namespace

bool ProfileDocument::SameName(std::string_view name, std::string_view wanted) const {
    return m_match == NameMatch::Exact ? name == wanted : EqualsIgnoringAsciiCase(name, wanted);
}

std::vector<std::string_view> ProfileDocument::Keys(std::string_view section) const {
    std::vector<std::string_view> keys;
    WalkSection(
        m_text, section,
        [this](std::string_view name, std::string_view wanted) { return SameName(name, wanted); },
        [&](const IniLine& line) {
            if (line.kind == IniLineKind::Key) {
                keys.push_back(line.name);
            }
        });
    return keys;
}

std::optional<std::string_view> ProfileDocument::Find(std::string_view section,
                                                      std::string_view key) const {
    const SectionSpan span =
        Locate(m_text, section, key, [this](std::string_view name, std::string_view wanted) {
            return SameName(name, wanted);
        });
    if (!span.key) {
        return std::nullopt;
    }
    const std::string_view text = m_text;
    return Trim(span.key->RawValue(text), BLANKS);
}

bool ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsWritableSection(section) || !IsWritableKey(key) ||
        value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return false;
    }
    const SectionSpan span =
        Locate(m_text, section, key, [this](std::string_view name, std::string_view wanted) {
            return SameName(name, wanted);
        });
    if (span.key) {
        // Blanks around the old value stay where they were.
        const std::string_view line(m_text.data() + span.key->valueBegin,
                                    span.key->end - span.key->valueBegin);
        const std::string_view old = Trim(line, BLANKS);
        // Example: for k= old the value starts one byte in, and old is replaced with both blanks
        // kept. For an empty or all-blank value, the new value goes at the line's end.
        const std::size_t begin =
            old.empty() ? line.size() : static_cast<std::size_t>(old.data() - line.data());
        m_text.replace(span.key->valueBegin + begin, old.size(), value);
        return true;
    }
    const std::string lineEnd(LineEndOf(m_text));
    const std::string keyLine = std::string(key) + "=" + std::string(value) + lineEnd;
    if (span.found) {
        std::string insertion = keyLine;
        // contentEnd equals the text's size only when the section's last content line is the last
        // line of the text.
        if (span.contentEnd == m_text.size() && !m_text.empty() && m_text.back() != '\n') {
            insertion.insert(0, lineEnd); // the section's last line had no line end
        }
        m_text.insert(span.contentEnd, insertion);
        return true;
    }
    // Example: text [a] newline k=1 with no final newline gets one before [b] newline x=2 newline
    // is appended.
    if (!m_text.empty() && m_text.back() != '\n') {
        m_text += lineEnd;
    }
    m_text += "[" + std::string(section) + "]" + lineEnd + keyLine;
    return true;
}

} // namespace tarn
