#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// The value of a key of the "Desktop Entry" group in the text of a desktop file, with the
// format's escapes (\s \n \t \r \\) resolved; nullopt when the key is missing.
std::optional<std::string> ReadDesktopEntryValue(std::string_view fileText, std::string_view key);

// The arguments that open the URL with a handler's Exec command: the command up to its URL
// placeholder (%u, %U, %f or %F, with an opening quote just before it), split into arguments as
// the desktop format quotes them, then the whole URL as one argument of its own, so that no
// character of the URL is ever read by a shell. Without a placeholder the whole command is kept.
std::vector<std::string> BuildHandlerArguments(std::string_view exec, std::string_view url);

} // namespace tarn
