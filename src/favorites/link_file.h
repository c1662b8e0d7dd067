#pragma once

#include <string_view>

// Freedesktop Link files (*.desktop with Type=Link) are the Linux desktop's own Internet
// shortcuts: the page address under URL, the icon shown under Icon, both in [Desktop Entry].
inline constexpr std::string_view LINK_FILE_SECTION = "Desktop Entry";

// Whether the path names a desktop entry rather than an Internet Shortcut.
bool HasLinkFileExtension(std::string_view path);
