#pragma once

#include "tarn/platform/unique_fd.h"

#include <string>
#include <string_view>

namespace tarn {

// A file written under a hidden name beside its final one and put in place only when complete,
// so that a failed write never destroys the file stored before and leaves nothing behind. While
// it is being written it denies others write access: a second writer of the same final name, in
// this process or another, fails until this one has ended.
class DenyWriteFile {
public:
    DenyWriteFile() = default;
    DenyWriteFile(const DenyWriteFile&) = delete;
    DenyWriteFile& operator=(const DenyWriteFile&) = delete;
    // Without Commit the new bytes are thrown away.
    ~DenyWriteFile();

    // Starts writing the file. False when its folder cannot be written or another writer holds
    // the name; the existing file is left as it was either way.
    [[nodiscard]] bool Create(const std::string& path);

    // Writes all the bytes; false on any write error.
    [[nodiscard]] bool Write(std::string_view bytes);

    // Puts the written bytes in place of the final name, replacing a file or a symbolic link
    // there, never following it.
    [[nodiscard]] bool Commit();

    bool IsOpen() const { return static_cast<bool>(m_fd); }

private:
    void Discard();

    UniqueFd m_folder;
    UniqueFd m_fd;
    std::string m_partName;
    std::string m_finalName;
};

} // namespace tarn
