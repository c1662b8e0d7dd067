/*
 * Creates a uniquely named temporary folder for one test and deletes it with everything inside
 * when the object is destroyed. It also offers two helpers that write and read whole files in
 * binary mode. The constructor has mkdtemp fill in the XXXXXX of the pattern. Before remove_all,
 * the destructor gives the owner full rights on every folder, so entries under folders a test made
 * read-only can still be deleted.
 */
#include "testkit/temp_dir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>

namespace test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qelvari-test-XXXXXX").string();
    // mkdtemp rewrites the six trailing X characters of the buffer in place, so on success pattern
    // holds the created path; on failure it returns null.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    // Every filesystem call below reports into this error_code rather than throwing, so the
    // destructor never throws; the walk stops at the first error.
    std::error_code error;
    // Tests may leave read-only folders behind; give them back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // permissions follows symlinks by default, so symlinked folders are skipped to keep the
        // changes inside the temporary tree.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    // The iterator never visits the root itself, so its rights are restored separately.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    if (file.has_parent_path()) {
        // create_directories throws filesystem_error on failure; the stream check below covers
        // only the open and the write.
        std::filesystem::create_directories(file.parent_path());
    }
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream bad too, so this one check covers both the open and the
    // write; trunc drops any earlier contents.
    if (!stream) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

} // namespace test
