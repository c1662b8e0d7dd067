#pragma once

#include <filesystem>

namespace test {

// A FIFO planted where the program will open a file by name. Whoever opens it for reading or
// writing blocks until the other end is opened; the FIFO opens both ends when it goes, so that a
// program that blocked on it makes its test fail instead of hang.
class PlantedFifo {
public:
    explicit PlantedFifo(std::filesystem::path path);
    ~PlantedFifo();
    PlantedFifo(const PlantedFifo&) = delete;
    PlantedFifo& operator=(const PlantedFifo&) = delete;

private:
    std::filesystem::path m_path;
};

} // namespace test
