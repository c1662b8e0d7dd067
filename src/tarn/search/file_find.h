#pragma once

#include "tarn/search/find_fname_set.h"
#include "tarn/search/find_path_set.h"
#include "tarn/search/sadp_provider.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>

namespace tarn {

// Walks the folders of a path set and collects the full path of every entry matching one of the
// folder's patterns: a folder's own matches first, pattern by pattern, then its subfolders depth
// first, each folder in name order ignoring ASCII case. A matched directory gets a closing "/".
// Symbolic links are followed, but a directory already seen in the same folder tree is not
// entered again, so that a link to an ancestor cannot make the search run for ever.
// Nothing here locks: a finder whose found list is shared between threads is guarded by its
// owner.
class NFileFind : public NSadpProvider {
public:
    NFileFind() = default;
    ~NFileFind() override = default;

    // Searches a normalised copy of the set; false when the set is not valid or when no match
    // has been counted yet by this finder, in this search or an earlier one.
    bool Search(const NFindPathSet& pathSet);
    // Searches one folder, whose path ends with "/".
    void SearchFolder(const std::string& folder, const NFindFnameSet& patterns, bool recursive);

    // Full paths of the matched entries in match order; the owner takes them off the front.
    std::deque<std::string> found;
    // Whether matches are appended to found.
    bool collect = true;
    // Set when a sink asked the search to stop.
    bool aborted = false;
    // Entries matched by a pattern, over every search of this finder.
    std::int32_t matchCount = 0;

private:
    // Device and inode of every folder entered in the tree being searched.
    using VisitedFolders = std::set<std::pair<std::uint64_t, std::uint64_t>>;

    // true when a sink asked to stop during this walk. aborted stays set for the owner to see,
    // but a later search on the same finder is not cut short by it.
    bool SearchTree(const std::string& folder, const NFindFnameSet& patterns, bool recursive,
                    VisitedFolders& visited);
};

} // namespace tarn
