#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The text of an INI (private-profile) file with lookup and in-place editing. Section and key
// names match without regard to ASCII case, the first of duplicate sections or keys wins, and an
// edit changes only the bytes of the value it sets, so comments, blank lines, unknown sections,
// line ends and a byte-order mark all survive.
class ProfileDocument {
public:
    ProfileDocument() = default;
    explicit ProfileDocument(std::string text) : m_text(std::move(text)) {}

    // Files larger than this are refused rather than read into memory.
    static constexpr std::size_t MAX_FILE_SIZE = 32u << 20;

    // Reads a regular file. A missing file is an empty document; anything that cannot be read
    // as a whole (a directory, a dangling link, no permission, too large) is nullopt.
    static std::optional<ProfileDocument> Load(const std::filesystem::path& file);

    const std::string& Text() const { return m_text; }

    // The value of the key, blanks around it removed; nullopt when section or key is absent.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Replaces the key's value where it stands, or adds the key at the end of its section, or
    // adds the section at the end of the text. False, with nothing changed, when a name or the
    // value could not be read back as written (a line break, "=" in a key, brackets).
    bool Set(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string m_text;
};

} // namespace tarn
