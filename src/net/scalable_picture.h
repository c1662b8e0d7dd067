#pragma once

#include <string_view>

// Whether a response is a scalable vector picture: its type says so, or the first element of
// its text, after any XML declaration, comments and document type, is <svg>.
bool IsScalablePicture(std::string_view bodyStart, std::string_view contentType);
