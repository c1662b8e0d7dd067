#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Lists one folder and walks the entries whose names match a wildcard pattern. The folder is
// read once and kept sorted by name ignoring ASCII case ("." and ".." first), so that every pass
// over it, and every run over the same tree, sees the same order.
class NFolderEnumerator {
public:
    NFolderEnumerator() = default;
    virtual ~NFolderEnumerator() = default;
    NFolderEnumerator(const NFolderEnumerator&) = default;
    NFolderEnumerator& operator=(const NFolderEnumerator&) = default;
    NFolderEnumerator(NFolderEnumerator&&) = default;
    NFolderEnumerator& operator=(NFolderEnumerator&&) = default;

    // Reads the folder; a relative path is taken from the current folder. false, with no entries,
    // when it does not exist or cannot be listed.
    bool Open(const std::string& folder);

    // Starts a pass over the entries matching the pattern; false when none does.
    bool FindFile(std::string_view pattern);
    // Moves to the next matching entry of the pass (the first one after FindFile); false when
    // there is none left.
    bool FindNextFile();

    // The current entry.
    const std::string& GetFileName() const;
    std::string GetFilePath() const;
    bool IsDirectory() const;
    bool IsDots() const;
    // The absolute folder without its closing "/".
    std::string GetRoot() const;

private:
    struct Entry {
        std::string name;
        // The name with ASCII letters folded, the sort key.
        std::string foldedName;
        bool directory = false;
    };

    const Entry& Current() const;
    std::size_t NextMatch(std::size_t from) const;

    std::string m_folder;
    std::vector<Entry> m_entries;
    std::string m_pattern;
    std::size_t m_next = 0;
    // Index of the current entry; an index, not a pointer, so that copies stay sound.
    std::size_t m_current = NO_ENTRY;

    static constexpr std::size_t NO_ENTRY = static_cast<std::size_t>(-1);
};

} // namespace tarn
