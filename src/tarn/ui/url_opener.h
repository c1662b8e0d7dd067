#pragma once

#include <string>
#include <vector>

namespace tarn {

// Results of opening a URL: above OPEN_ERROR_LIMIT it worked, otherwise it is one of the error
// codes below, which the hyperlink control turns into its messages.
inline constexpr int OPEN_ERROR_OUT_OF_RESOURCES = 0;
inline constexpr int OPEN_ERROR_FILE_NOT_FOUND = 2;
inline constexpr int OPEN_ERROR_ACCESS_DENIED = 5;
inline constexpr int OPEN_ERROR_ASSOCIATION_INCOMPLETE = 27;
inline constexpr int OPEN_ERROR_NO_ASSOCIATION = 31;
inline constexpr int OPEN_ERROR_LIMIT = 32;
inline constexpr int OPEN_SUCCEEDED = 33;

// Opens the URL with the desktop's default handler (xdg-open) and maps its failure to the
// nearest error code. An opener still running after a few seconds has started the handler and
// counts as success; it is left to finish on its own.
int OpenWithDesktop(const std::string& url);

// The Exec command of the desktop's default web browser, the handler that xdg-mime names for
// http URLs; false when there is none.
bool ReadDefaultWebHandler(std::string& command);

// Starts the program with its arguments in a session of its own, without waiting for it.
bool StartDetached(const std::vector<std::string>& arguments);

} // namespace tarn
