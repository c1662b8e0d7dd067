/*
 * Reads an INI-like file whole, refusing anything that is not a regular file or is over the size
 * limit, and turns a file that starts with the UTF-16 mark into UTF-8 text. ReplaceProfileFile
 * takes the ProfileFileText that ReadProfileFile returned, so the encoding and file identity
 * recorded when reading decide how the new text is stored and which file may be replaced.
 */
#include "tarn/profile/profile_file.h"

#include "tarn/files/atomic_file.h"
#include "tarn/platform/regular_file.h"
#include "tarn/text/utf16_text.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarn {

namespace {

constexpr std::string_view UTF16LE_MARK = "\xff\xfe";

std::optional<std::string> ReadWhole(int fd, std::size_t maxBytes) {
    std::string bytes;
    std::array<char, 16384> block{};
    for (;;) {
        const ssize_t count = ::read(fd, block.data(), block.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (count == 0) {
            return bytes;
        }
        bytes.append(block.data(), static_cast<std::size_t>(count));
        // Checked after every block because the file can grow after fstat; once the bytes read
        // pass maxBytes the read fails with EFBIG.
        if (bytes.size() > maxBytes) {
            errno = EFBIG;
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<ProfileFileText> ReadProfileFile(const std::filesystem::path& file,
                                               std::size_t maxBytes) {
    const UniqueFd fd = OpenRegularFile(AT_FDCWD, file.c_str(), O_RDONLY);
    if (!fd) {
        std::error_code error;
        // ENOENT on a path that is itself a link means the link dangles, which is an error;
        // otherwise the file is missing and reads as empty text without identity.
        if (errno == ENOENT && !std::filesystem::is_symlink(file, error)) {
            return ProfileFileText{};
        }
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) {
        return std::nullopt;
    }
    // Refuses an oversized file before any of it is read.
    if (static_cast<std::size_t>(status.st_size) > maxBytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    std::optional<std::string> bytes = ReadWhole(fd.Get(), maxBytes);
    if (!bytes) {
        return std::nullopt;
    }
    // The identity comes from the descriptor that was read, so a later replace can tell whether
    // the name still leads to this file.
    ProfileFileText read{std::move(*bytes), ProfileEncoding::Bytes, FileIdentity::Of(status)};
    if (read.text.starts_with(UTF16LE_MARK)) {
        std::optional<std::string> text =
            Utf16LeToUtf8(std::string_view(read.text).substr(UTF16LE_MARK.size()));
        if (!text) {
            errno = EILSEQ;
            return std::nullopt;
        }
        read.text = std::move(*text);
        read.encoding = ProfileEncoding::Utf16LittleEndian;
    }
    return read;
}

std::optional<FileIdentity> ReplaceProfileFile(const std::filesystem::path& file,
                                               const ProfileFileText& read,
                                               std::string_view newText) {
    if (read.encoding == ProfileEncoding::Bytes) {
        return ReplaceFileAtomically(file, read.identity, newText);
    }
    const std::optional<std::string> bytes = Utf8ToUtf16Le(newText);
    if (!bytes) {
        errno = EILSEQ;
        return std::nullopt;
    }
    // The mark is put back in front because the text that was read no longer holds it.
    return ReplaceFileAtomically(file, read.identity, std::string(UTF16LE_MARK) + *bytes);
}

} // namespace tarn
