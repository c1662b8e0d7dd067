#include "net/html_start_tags.h"

#include "net/character_references.h"
#include "tarn/text/multibyte_text.h"

namespace {

constexpr std::string_view HTML_WHITE_SPACE = " \t\n\r\f";

bool IsWhiteSpace(char c) {
    return HTML_WHITE_SPACE.find(c) != std::string_view::npos;
}

// Reads the attributes of one tag, the text starting just after its name. Every delimiter is
// ASCII below 0x40, which no double-byte character holds as its trail byte; stepping by
// characters keeps a lead byte from being read as one.
class TagReader {
public:
    explicit TagReader(std::string_view text, std::size_t pos) : m_text(text), m_pos(pos) {}

    // nullopt when the text ends inside the tag.
    std::optional<HtmlStartTag> Read() {
        HtmlStartTag tag;
        for (;;) {
            SkipWhile([](char c) { return IsWhiteSpace(c) || c == '/'; });
            if (AtEnd()) {
                return std::nullopt;
            }
            if (m_text[m_pos] == '>') {
                return tag;
            }
            std::string name = tarn::ToLowerAscii(TakeName());
            SkipWhile(IsWhiteSpace);
            std::string value;
            if (!AtEnd() && m_text[m_pos] == '=') {
                ++m_pos;
                SkipWhile(IsWhiteSpace);
                const std::optional<std::string_view> raw = TakeValue();
                if (!raw) {
                    return std::nullopt;
                }
                value = DecodeCharacterReferences(*raw);
            }
            tag.attributes.emplace_back(std::move(name), std::move(value));
        }
    }

    // Where reading stopped: at the ">" of a complete tag.
    std::size_t Position() const { return m_pos; }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }

    template <typename Predicate>
    std::string_view SkipWhile(Predicate predicate) {
        const std::size_t start = m_pos;
        while (!AtEnd() && predicate(m_text[m_pos])) {
            m_pos += tarn::CharLength(m_text, m_pos);
        }
        return m_text.substr(start, m_pos - start);
    }

    std::string_view TakeName() {
        // A name may begin with "=", which then belongs to it.
        const std::size_t start = m_pos;
        m_pos += tarn::CharLength(m_text, m_pos);
        SkipWhile([](char c) { return !IsWhiteSpace(c) && c != '/' && c != '>' && c != '='; });
        return m_text.substr(start, m_pos - start);
    }

    std::optional<std::string_view> TakeValue() {
        if (AtEnd()) {
            return std::nullopt;
        }
        const char quote = m_text[m_pos];
        if (quote != '"' && quote != '\'') {
            return SkipWhile([](char c) { return !IsWhiteSpace(c) && c != '>'; });
        }
        ++m_pos;
        const std::string_view value = SkipWhile([quote](char c) { return c != quote; });
        if (AtEnd()) {
            return std::nullopt;
        }
        ++m_pos;
        return value;
    }

    std::string_view m_text;
    std::size_t m_pos;
};

} // namespace

std::optional<std::string> HtmlStartTag::Attribute(std::string_view name) const {
    for (const auto& [attributeName, value] : attributes) {
        if (attributeName == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::vector<HtmlStartTag> FindStartTags(std::string_view text, std::string_view name) {
    const std::string lowered = tarn::ToLowerAscii(text);
    const std::string opening = "<" + std::string(name);
    std::vector<HtmlStartTag> tags;
    for (std::size_t pos = 0; pos < text.size(); pos += tarn::CharLength(text, pos)) {
        const std::size_t afterName = pos + opening.size();
        const bool nameEnds =
            lowered.compare(pos, opening.size(), opening) == 0 && afterName < text.size() &&
            (IsWhiteSpace(text[afterName]) || text[afterName] == '/' || text[afterName] == '>');
        if (!nameEnds) {
            continue;
        }
        TagReader reader(text, afterName);
        std::optional<HtmlStartTag> tag = reader.Read();
        if (!tag) {
            // Whatever follows belongs to the unfinished tag.
            break;
        }
        tags.push_back(std::move(*tag));
        pos = reader.Position();
    }
    return tags;
}
