#pragma once

#include "tarn/platform/file_identity.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// How an INI-like file stores its text: as bytes in the locale's encoding, or, as some Windows
// programs write it, as UTF-16 little-endian after a byte-order mark.
enum class ProfileEncoding { Bytes, Utf16LittleEndian };

// An INI-like file as it was read: its text (UTF-8 for a UTF-16 file, the mark left out), how
// it was stored, and which file it was (nullopt when there was none).
struct ProfileFileText {
    std::string text;
    ProfileEncoding encoding = ProfileEncoding::Bytes;
    std::optional<FileIdentity> identity;
};

// Reads a regular file of at most maxBytes without ever waiting on a FIFO or a device planted
// under its name; symbolic links are followed. A missing file is an empty text without
// identity; anything that cannot be read as a whole (a directory, a dangling link, no
// permission, too large, a UTF-16 file that is no UTF-16) is nullopt, with errno telling why.
std::optional<ProfileFileText> ReadProfileFile(const std::filesystem::path& file,
                                               std::size_t maxBytes);

// Replaces the file that was read with the new text, stored as the old one was, when it is
// still the file that was read (see ReplaceFileAtomically). The identity of the file as written;
// nullopt, with errno telling why, otherwise.
std::optional<FileIdentity> ReplaceProfileFile(const std::filesystem::path& file,
                                               const ProfileFileText& read,
                                               std::string_view newText);

} // namespace tarn
