/*
 * Open reads the whole directory once into sorted entries, each holding the name, its folded sort
 * key and whether it leads to a directory; later passes only scan that list. FindFile records the
 * pattern and the first matching index without selecting it. FindNextFile then selects matches one
 * by one, and the accessors read the current entry, so they are meaningful only after FindNextFile
 * returned true.
 */
#include "tarn/search/folder_enumerator.h"

#include "tarn/platform/unique_fd.h"
#include "tarn/text/multibyte_text.h"
#include "tarn/text/wildcard.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace tarn {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsDotsName(std::string_view name) {
    return name == "." || name == "..";
}

// A link counts as what it points to; a dangling one as a file.
bool IsDirectoryEntry(DIR* dir, const dirent& entry) {
    // Only a link or DT_UNKNOWN needs fstatat, whose flag 0 follows links.
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat status {};
    return ::fstatat(::dirfd(dir), entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

std::string MakeAbsolute(const std::string& folder) {
    if (folder.starts_with('/')) {
        return folder;
    }
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // If the current folder cannot be found, the path stays relative.
    return error ? folder : (current / folder).string();
}

} // namespace

bool NFolderEnumerator::Open(const std::string& folder) {
    m_folder = MakeAbsolute(folder);
    AppendSeparatorIfMissing(m_folder, '/');
    // Cleared first, so a failed Open leaves no entries or pattern from an earlier folder.
    m_entries.clear();
    m_pattern.clear();
    m_next = 0;
    m_current = NO_ENTRY;

    UniqueFd fd(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return false;
    }
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd.Get()));
    if (!dir) {
        return false;
    }
    // The DIR now owns the descriptor and closes it through closedir; releasing it here avoids
    // closing it twice.
    fd.Release();
    while (const dirent* entry = ::readdir(dir.get())) {
        m_entries.push_back(
            {entry->d_name, ToLowerAscii(entry->d_name), IsDirectoryEntry(dir.get(), *entry)});
    }
    // Example: ".", "B", "a", "A" sort as ".", "A", "a", "B". The dot entries come first, then the
    // folded names, with "A" before "a" by raw bytes on a tie.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        const bool aDots = IsDotsName(a.name);
        const bool bDots = IsDotsName(b.name);
        if (aDots != bDots) {
            return aDots;
        }
        if (a.foldedName != b.foldedName) {
            return a.foldedName < b.foldedName;
        }
        return a.name < b.name;
    });
    return true;
}

bool NFolderEnumerator::FindFile(std::string_view pattern) {
    m_pattern = pattern;
    m_current = NO_ENTRY;
    // m_current stays empty; FindNextFile finds this same index again and makes it current.
    m_next = NextMatch(0);
    return m_next < m_entries.size();
}

bool NFolderEnumerator::FindNextFile() {
    m_next = NextMatch(m_next);
    if (m_next >= m_entries.size()) {
        m_current = NO_ENTRY;
        return false;
    }
    m_current = m_next++;
    return true;
}

const std::string& NFolderEnumerator::GetFileName() const {
    return Current().name;
}

std::string NFolderEnumerator::GetFilePath() const {
    return m_folder + Current().name;
}

bool NFolderEnumerator::IsDirectory() const {
    return Current().directory;
}

bool NFolderEnumerator::IsDots() const {
    return IsDotsName(Current().name);
}

std::string NFolderEnumerator::GetRoot() const {
    // Requiring a size above one keeps the root folder "/" intact.
    if (m_folder.size() > 1 && m_folder.ends_with('/')) {
        return m_folder.substr(0, m_folder.size() - 1);
    }
    return m_folder;
}

const NFolderEnumerator::Entry& NFolderEnumerator::Current() const {
    // With no current entry the accessors see an empty name and no directory, so GetFilePath
    // returns just the folder.
    static const Entry none;
    return m_current < m_entries.size() ? m_entries[m_current] : none;
}

std::size_t NFolderEnumerator::NextMatch(std::size_t from) const {
    while (from < m_entries.size() && !MatchesWildcard(m_entries[from].name, m_pattern)) {
        ++from;
    }
    return from;
}

} // namespace tarn
