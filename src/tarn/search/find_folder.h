#pragma once

#include <string>
#include <utility>

namespace tarn {

// One folder of a search and whether its subfolders are searched too.
class NFindFolder {
public:
    NFindFolder() = default;
    NFindFolder(std::string folderPath, bool searchSubfolders)
        : path(std::move(folderPath)), recursive(searchSubfolders) {}
    virtual ~NFindFolder() = default;
    NFindFolder(const NFindFolder&) = default;
    NFindFolder& operator=(const NFindFolder&) = default;
    NFindFolder(NFindFolder&&) = default;
    NFindFolder& operator=(NFindFolder&&) = default;

    // Gives a non-empty path its closing "/", aware of double-byte characters.
    void AddSeparator();
    // true when the path is not empty and its last byte is "/".
    bool HasSeparator() const;

    std::string path;
    bool recursive = false;
};

} // namespace tarn
