#include "favorites/link_file.h"

#include "tarn/text/ascii_case.h"

bool HasLinkFileExtension(std::string_view path) {
    // The search matches the pattern without regard to ASCII case, and so does this.
    constexpr std::string_view EXTENSION = ".desktop";
    return path.size() >= EXTENSION.size() &&
           tarn::EqualsIgnoringAsciiCase(path.substr(path.size() - EXTENSION.size()), EXTENSION);
}
