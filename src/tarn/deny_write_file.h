#pragma once

#include "tarn/unique_fd.h"

#include <string>
#include <string_view>

namespace tarn {

// A file created for writing that denies others write access while it is open: a second
// creation of the same file, in this process or another, fails until this one is closed.
class DenyWriteFile {
public:
    // Creates the file or empties an existing one. False when it cannot be opened or another
    // writer holds it; an existing file is then left as it was.
    bool Create(const std::string& path);

    // Writes all the bytes; false on any write error.
    bool Write(std::string_view bytes);

    bool IsOpen() const { return static_cast<bool>(m_fd); }

private:
    UniqueFd m_fd;
};

} // namespace tarn
