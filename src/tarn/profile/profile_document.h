#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// How section and key names are compared: private profiles ignore ASCII case, desktop entries
// tell "Desktop Entry" from "desktop entry".
enum class NameMatch { IgnoringAsciiCase, Exact };

// The text of an INI (private-profile) file with lookup and in-place editing. The first of
// duplicate sections or keys wins, and an edit changes only the bytes of the value it sets, so
// comments, blank lines, unknown sections, line ends and a byte-order mark all survive.
class ProfileDocument {
public:
    ProfileDocument() = default;
    explicit ProfileDocument(std::string text, NameMatch match = NameMatch::IgnoringAsciiCase)
        : m_text(std::move(text)), m_match(match) {}

    // Files larger than this are refused rather than read into memory.
    static constexpr std::size_t MAX_FILE_SIZE = 32u << 20;

    const std::string& Text() const { return m_text; }

    // The names of the section's keys, in order; empty when the section is absent.
    std::vector<std::string_view> Keys(std::string_view section) const;

    // The value of the key, blanks around it removed; nullopt when section or key is absent.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Replaces the key's value where it stands, or adds the key at the end of its section, or
    // adds the section at the end of the text. False, with nothing changed, when a name or the
    // value could not be read back as written (a line break, "=" in a key, brackets in a section
    // or at the start of a key).
    bool Set(std::string_view section, std::string_view key, std::string_view value);

private:
    bool SameName(std::string_view name, std::string_view wanted) const;

    std::string m_text;
    NameMatch m_match = NameMatch::IgnoringAsciiCase;
};

} // namespace tarn
