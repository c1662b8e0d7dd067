#include "tarn/profile/private_profile.h"

#include "tarn/files/atomic_file.h"
#include "tarn/profile/profile_document.h"
#include "tarn/text/multibyte_text.h"

#include <cerrno>
#include <optional>

namespace tarn {

namespace {

std::optional<std::string> ReadValue(std::string_view section, std::string_view key,
                                     const std::filesystem::path& file) {
    const std::optional<ProfileDocument> document = ProfileDocument::Load(file);
    if (!document) {
        return std::nullopt;
    }
    std::optional<std::string_view> value = document->Find(section, key);
    if (!value) {
        return std::nullopt;
    }
    // A value may be quoted to keep its blanks; the quotes are not part of it.
    if (value->size() >= 2 && value->front() == '"' && value->back() == '"') {
        value = value->substr(1, value->size() - 2);
    }
    return std::string(*value);
}

std::int32_t ParseInteger(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint32_t value = 0; // wraps like the platform's 32-bit conversion
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::filesystem::path& file) {
    if (bufferSize == 0) {
        return {};
    }
    std::string value = ReadValue(section, key, file).value_or(std::string(defaultValue));
    // Never half a character, which a later write would store as broken text.
    TruncateAtCharBoundary(value, bufferSize - 1);
    return value;
}

std::int32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue, const std::filesystem::path& file) {
    const std::optional<std::string> value = ReadValue(section, key, file);
    if (!value || value->empty()) {
        return defaultValue;
    }
    return ParseInteger(*value);
}

bool WritePrivateProfileValues(std::string_view section, const ProfileValues& values,
                               const std::filesystem::path& file) {
    std::optional<ProfileDocument> document = ProfileDocument::Load(file);
    if (!document) {
        return false; // never replace a file that could not be read whole
    }
    for (const auto& [key, value] : values) {
        if (!document->Set(section, key, value)) {
            errno = EINVAL;
            return false;
        }
    }
    return ReplaceFileAtomically(file, document->Text());
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file) {
    return WritePrivateProfileValues(section, {{std::string(key), std::string(value)}}, file);
}

} // namespace tarn
