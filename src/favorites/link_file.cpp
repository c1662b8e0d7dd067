#include "favorites/link_file.h"

#include "tarn/multibyte_text.h"
#include "tarn/private_profile.h"

namespace {

// As much of a value as an Internet Shortcut's is read.
constexpr std::size_t VALUE_BUFFER_SIZE = 8192;

} // namespace

std::string ReadLinkFileValue(const std::filesystem::path& file, std::string_view key) {
    return tarn::GetPrivateProfileString(LINK_FILE_SECTION, key, "", VALUE_BUFFER_SIZE, file);
}

bool HasLinkFileExtension(std::string_view path) {
    // The search matches the pattern without regard to ASCII case, and so does this.
    constexpr std::string_view EXTENSION = ".desktop";
    return path.size() >= EXTENSION.size() &&
           tarn::ToLowerAscii(path.substr(path.size() - EXTENSION.size())) == EXTENSION;
}

bool IsWebLinkFile(const std::filesystem::path& file) {
    return ReadLinkFileValue(file, "Type") == "Link" && !ReadLinkFileValue(file, "URL").empty();
}

std::string EscapeLinkFileValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += c;
        }
    }
    if (escaped.starts_with(' ')) {
        escaped.replace(0, 1, "\\s");
    }
    return escaped;
}
