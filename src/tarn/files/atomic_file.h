#pragma once

#include "tarn/platform/file_identity.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tarn {

// Replaces the contents of the file that was read (read: which file it was, or nullopt when
// there was none) as one step: the new text goes to an unnamed file in the same folder, is
// flushed to disk, gets the old file's mode and owner and only then a name, which is renamed
// over the old one at once. A crash or a full disk thus leaves either the old file or the new
// one, never a mix, and no temporary file that lives longer than a rename. A symbolic link is
// followed and its target replaced. Right before the replacement the name must still stand for
// the file that was read: a file swapped, replaced or written since, or a link planted in its
// place, is left alone (ESTALE). A file with more than one hard link, or in a folder this process
// may not write, is rewritten in place, its new size reserved first so that a full disk leaves it
// untouched. A file without write permission for this process is left alone. The identity of the
// file as written; nullopt, with the old file untouched and errno telling why, on any failure.
[[nodiscard]] std::optional<FileIdentity>
ReplaceFileAtomically(const std::filesystem::path& file, const std::optional<FileIdentity>& read,
                      std::string_view contents);

} // namespace tarn
