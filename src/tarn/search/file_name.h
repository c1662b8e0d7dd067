#pragma once

#include <cstdint>
#include <string>

namespace tarn {

// A path split into drive, folder, base name and extension, each part given by where it starts
// in path. Paths have no drive here, so the folder starts at 0; the folder part ends with its
// last "/", the extension starts at the last "." of the file name.
class NFileName {
public:
    explicit NFileName(std::string filePath);
    virtual ~NFileName() = default;
    NFileName(const NFileName&) = default;
    NFileName& operator=(const NFileName&) = default;
    NFileName(NFileName&&) = default;
    NFileName& operator=(NFileName&&) = default;

    std::string path;
    std::int32_t driveStart = 0;
    std::int32_t dirStart = 0;
    std::int32_t nameStart = 0;
    std::int32_t extStart = 0;
};

} // namespace tarn
