#pragma once

#include <filesystem>
#include <string_view>

namespace tarn {

// Replaces the file's contents as one step: the new text goes to a temporary file beside it,
// is flushed to disk and renamed over the old one, so that a crash or a full disk leaves either
// the old file or the new one, never a mix. A symbolic link is followed and its target replaced;
// an existing file keeps its permission bits. False, with the old file untouched, on any failure.
bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view contents);

} // namespace tarn
