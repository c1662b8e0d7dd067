#include "favorites/link_file.h"

#include "tarn/profile/desktop_entry.h"
#include "tarn/text/ascii_case.h"

#include <array>
#include <fstream>

namespace {

// A desktop entry is a few lines; a file beyond this is no Link file worth reading whole.
constexpr std::size_t LINK_FILE_MAX_BYTES = 1024 * 1024;

std::string ReadLinkFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text;
    std::array<char, 4096> block{};
    while (text.size() < LINK_FILE_MAX_BYTES &&
           in.read(block.data(), static_cast<std::streamsize>(block.size())).gcount() > 0) {
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

} // namespace

bool HasLinkFileExtension(std::string_view path) {
    // The search matches the pattern without regard to ASCII case, and so does this.
    constexpr std::string_view EXTENSION = ".desktop";
    return path.size() >= EXTENSION.size() &&
           tarn::EqualsIgnoringAsciiCase(path.substr(path.size() - EXTENSION.size()), EXTENSION);
}

std::string ReadLinkFileValue(const std::filesystem::path& file, std::string_view key) {
    return tarn::ReadDesktopEntryValue(ReadLinkFileText(file), key).value_or("");
}

bool IsWebLinkFile(const std::filesystem::path& file) {
    const std::string text = ReadLinkFileText(file);
    return tarn::ReadDesktopEntryValue(text, "Type") == "Link" &&
           !tarn::ReadDesktopEntryValue(text, "URL").value_or("").empty();
}
