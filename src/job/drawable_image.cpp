#include "job/drawable_image.h"

#include "tarn/platform/regular_file.h"
#include "tarn/platform/unique_fd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using namespace std::string_view_literals;

constexpr std::array BINARY_SIGNATURES = {
    "\x00\x00\x01\x00"sv,  // ICO
    "\x89PNG\r\n\x1a\n"sv, // PNG
    "\xff\xd8\xff"sv,      // JPEG
};

// "BM" alone would let a text starting with those letters pass; the size of the header that
// follows the file header is one of the few a bitmap has.
bool IsBitmap(std::string_view head) {
    constexpr std::size_t INFO_HEADER_AT = 14;
    if (!head.starts_with("BM"sv) || head.size() < INFO_HEADER_AT + 4) {
        return false;
    }
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        size |= std::uint32_t{static_cast<unsigned char>(head[INFO_HEADER_AT + i])} << (8 * i);
    }
    constexpr std::array<std::uint32_t, 6> INFO_HEADER_SIZES = {12, 40, 52, 56, 108, 124};
    return std::ranges::find(INFO_HEADER_SIZES, size) != INFO_HEADER_SIZES.end();
}

// Enough to get past an XML declaration and comments to the root element.
constexpr std::size_t HEAD_SIZE = 4096;

bool IsSvg(std::string_view head) {
    if (head.starts_with("\xef\xbb\xbf"sv)) {
        head.remove_prefix(3);
    }
    const std::size_t start = head.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || head[start] != '<') {
        return false;
    }
    // The root element is the first one that is not a declaration, a comment or a doctype.
    for (std::size_t at = head.find('<', start); at != std::string_view::npos;
         at = head.find('<', at + 1)) {
        const std::string_view tag = head.substr(at + 1);
        if (tag.starts_with('?') || tag.starts_with('!')) {
            continue;
        }
        return tag.starts_with("svg"sv) &&
               (tag.size() == 3 ||
                std::string_view(" \t\r\n>/").find(tag[3]) != std::string_view::npos);
    }
    return false;
}

} // namespace

bool IsDrawableImage(std::string_view head) {
    return std::ranges::any_of(
               BINARY_SIGNATURES,
               [&](std::string_view signature) { return head.starts_with(signature); }) ||
           IsBitmap(head) || IsSvg(head);
}

bool HoldsDrawableImage(const std::filesystem::path& file) {
    // The output folder may be shared, so a FIFO or a device may stand at the icon's name.
    const tarn::UniqueFd fd = tarn::OpenRegularFile(AT_FDCWD, file.c_str(), O_RDONLY);
    if (!fd) {
        return false;
    }
    std::string head(HEAD_SIZE, '\0');
    std::size_t filled = 0;
    while (filled < head.size()) {
        const ssize_t count = ::read(fd.Get(), head.data() + filled, head.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    head.resize(filled);
    return IsDrawableImage(head);
}
