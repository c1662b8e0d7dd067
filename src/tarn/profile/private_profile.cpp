/*
 * Reads and writes INI settings over a ProfileDocument. Reads load the file within the document's
 * size limit, drop one pair of surrounding quotes and cut the result to the caller's buffer; an
 * unreadable file reads as a missing key. Writes go through EditProfileFile, which rereads the
 * file, optionally compares its identity, applies the editor and passes the new text to
 * ReplaceProfileFile.
 */
#include "tarn/profile/private_profile.h"

#include "tarn/profile/profile_file.h"
#include "tarn/text/multibyte_text.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace tarn {

namespace {

std::optional<std::string> FindValue(const ProfileDocument& document, std::string_view section,
                                     std::string_view key) {
    std::optional<std::string_view> value = document.Find(section, key);
    if (!value) {
        return std::nullopt;
    }
    // A value may be quoted to keep its blanks; the quotes are not part of it.
    if (value->size() >= 2 && value->front() == '"' && value->back() == '"') {
        value = value->substr(1, value->size() - 2);
    }
    return std::string(*value);
}

std::optional<std::string> ReadValue(std::string_view section, std::string_view key,
                                     const std::filesystem::path& file) {
    std::optional<ProfileFileText> read = ReadProfileFile(file, ProfileDocument::MAX_FILE_SIZE);
    if (!read) {
        return std::nullopt;
    }
    return FindValue(ProfileDocument(std::move(read->text)), section, key);
}

std::string CutToBuffer(std::optional<std::string> value, std::string_view defaultValue,
                        std::size_t bufferSize) {
    // A buffer of size zero holds nothing, not even a terminator, so even the default is dropped.
    if (bufferSize == 0) {
        return {};
    }
    std::string text = std::move(value).value_or(std::string(defaultValue));
    // Never half a character, which a later write would store as broken text.
    TruncateAtCharBoundary(text, bufferSize - 1);
    return text;
}

std::int32_t ParseInteger(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint32_t value = 0; // wraps like the platform's 32-bit conversion
    // Example: "-12abc" gives -12, "abc" gives 0, and 4294967297 wraps to 1.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    }
    // Negation is done on the unsigned value, so -2147483648 comes out without signed overflow.
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

} // namespace

std::string GetProfileString(const ProfileDocument& document, std::string_view section,
                             std::string_view key, std::string_view defaultValue,
                             std::size_t bufferSize) {
    return CutToBuffer(FindValue(document, section, key), defaultValue, bufferSize);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::filesystem::path& file) {
    return CutToBuffer(ReadValue(section, key, file), defaultValue, bufferSize);
}

std::int32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue, const std::filesystem::path& file) {
    const std::optional<std::string> value = ReadValue(section, key, file);
    // An empty value gives the default rather than 0, while a non-numeric value such as "x" gives
    // 0.
    if (!value || value->empty()) {
        return defaultValue;
    }
    return ParseInteger(*value);
}

std::optional<FileIdentity> EditProfileFile(const std::filesystem::path& file, NameMatch match,
                                            const ProfileEditor& edit,
                                            const FileIdentity* readBefore) {
    std::optional<ProfileFileText> read = ReadProfileFile(file, ProfileDocument::MAX_FILE_SIZE);
    if (!read) {
        return std::nullopt; // never replace a file that could not be read whole
    }
    // The comparison is made against this fresh read, so the edit below works on the very bytes
    // whose identity was checked.
    if (readBefore != nullptr && read->identity != *readBefore) {
        errno = ESTALE;
        return std::nullopt;
    }
    // read is still passed to ReplaceProfileFile below, so its text is not moved from here, unlike
    // in ReadValue.
    ProfileDocument document(read->text, match);
    if (!edit(document)) {
        errno = EINVAL;
        return std::nullopt;
    }
    return ReplaceProfileFile(file, *read, document.Text());
}

bool WritePrivateProfileValues(std::string_view section, const ProfileValues& values,
                               const std::filesystem::path& file) {
    return EditProfileFile(file, NameMatch::IgnoringAsciiCase,
                           [&](ProfileDocument& document) {
                               // all_of stops at the first value that Set rejects. The editor then
                               // returns false and EditProfileFile writes nothing, so a partial
                               // set is never stored.
                               return std::ranges::all_of(values, [&](const auto& value) {
                                   return document.Set(section, value.first, value.second);
                               });
                           })
        .has_value();
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file) {
    // A single key becomes a one-element list and so follows the same all-or-nothing path.
    return WritePrivateProfileValues(section, {{std::string(key), std::string(value)}}, file);
}

} // namespace tarn
