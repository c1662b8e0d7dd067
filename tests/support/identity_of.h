#pragma once

#include "tarn/platform/file_identity.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace test {

// The file as a caller that read it just now would name it to a replacement; nullopt when there
// is none.
inline std::optional<tarn::FileIdentity> IdentityOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return tarn::FileIdentity::Of(status);
}

} // namespace test
