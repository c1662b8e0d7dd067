#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Writes the bytes to the file, creating its folders; throws when that fails.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// The whole file; throws when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

} // namespace test
