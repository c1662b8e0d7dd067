/*
 * Copies every extended attribute from one descriptor to another: the name list is read first,
 * then each value, each through a loop that asks for the size, reads, and asks again when the data
 * grew in between (ERANGE). A value that cannot be read is skipped, and a failed set is ignored.
 */
#include "tarn/files/extended_attributes.h"

#include <cerrno>
#include <string>
#include <sys/types.h>
#include <sys/xattr.h>

namespace tarn {

namespace {

// The value or list that a get call fills; it may grow between asking its size and reading it.
template <typename Get>
bool ReadGrowing(std::string& bytes, Get get) {
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) {
            return false;
        }
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t read = get(bytes.data(), bytes.size());
        if (read >= 0) {
            bytes.resize(static_cast<std::size_t>(read));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
}

} // namespace

void CopyExtendedAttributes(int from, int to) {
    std::string names;
    if (!ReadGrowing(
            names, [&](char* list, std::size_t size) { return ::flistxattr(from, list, size); })) {
        return;
    }
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        // The list holds NUL-terminated names back to back, so at steps past each name and its
        // terminator.
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        if (ReadGrowing(value, [&](char* bytes, std::size_t size) {
                return ::fgetxattr(from, name.c_str(), bytes, size);
            })) {
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0);
        }
    }
}

} // namespace tarn
