#pragma once

#include "tarn/platform/file_identity.h"
#include "tarn/profile/profile_document.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn {

// The private-profile operations of INI files: settings and Internet shortcut files.

// The key's value without a pair of double quotes around it, or the default when the key (or
// the file) is missing, cut to at most bufferSize - 1 bytes as a buffer of that size would hold
// it, at a character boundary. An unreadable file reads as missing.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize,
                                    const std::filesystem::path& file);

// The same, of a document already read.
std::string GetProfileString(const ProfileDocument& document, std::string_view section,
                             std::string_view key, std::string_view defaultValue,
                             std::size_t bufferSize);

// The key's value read as a decimal number (leading sign and digits; 0 when the text is no
// number), or the default when the key is missing or empty.
std::int32_t GetPrivateProfileInt(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue, const std::filesystem::path& file);

using ProfileValues = std::vector<std::pair<std::string, std::string>>;

// Changes the document of the file's text; false when a change could not be made.
using ProfileEditor = std::function<bool(ProfileDocument& document)>;

// Reads the file, lets edit change its text and replaces the file with the result in one atomic
// step (see ReplaceFileAtomically), stored as it was (UTF-16 stays UTF-16); everything else in
// the file is kept byte for byte. readBefore, when given, is the file as the caller read it
// earlier: a file changed or swapped since is left alone (ESTALE). A file this process may not
// write is left alone. The identity of the file as written; nullopt, with errno telling why (EINVAL
// when the edit failed), otherwise.
std::optional<FileIdentity> EditProfileFile(const std::filesystem::path& file, NameMatch match,
                                            const ProfileEditor& edit,
                                            const FileIdentity* readBefore = nullptr);

// Sets the keys of one section, in order, and replaces the file in one atomic step: either every
// value lands or the file stays as it was. Everything else in the file is kept byte for byte.
// A file this process may not write is left alone. On false, errno tells why.
bool WritePrivateProfileValues(std::string_view section, const ProfileValues& values,
                               const std::filesystem::path& file);

[[nodiscard]] bool WritePrivateProfileString(std::string_view section, std::string_view key,
                                             std::string_view value,
                                             const std::filesystem::path& file);

} // namespace tarn
