#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Freedesktop Link files (*.desktop with Type=Link) are the Linux desktop's own Internet
// shortcuts: the page address under URL, the icon shown under Icon, both in [Desktop Entry].
inline constexpr std::string_view LINK_FILE_SECTION = "Desktop Entry";

// Whether the path names a desktop entry rather than an Internet Shortcut.
bool HasLinkFileExtension(std::string_view path);

// A value of the file's [Desktop Entry], its escapes resolved; empty when missing.
std::string ReadLinkFileValue(const std::filesystem::path& file, std::string_view key);

// Whether the desktop entry is a link to a page: Type=Link and a URL.
bool IsWebLinkFile(const std::filesystem::path& file);
