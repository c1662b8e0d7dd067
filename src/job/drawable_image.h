#pragma once

#include <filesystem>
#include <string_view>

// Whether the bytes start as an image every file manager draws: ICO, PNG, JPEG, BMP or SVG,
// told by their signature. A file manager decodes whatever it is pointed at, so nothing else is
// offered to it.
bool IsDrawableImage(std::string_view head);

// The same for the start of a file; false when it cannot be read.
bool HoldsDrawableImage(const std::filesystem::path& file);
