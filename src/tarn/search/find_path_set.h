#pragma once

#include "tarn/search/find_fname_set.h"
#include "tarn/search/find_folder.h"

#include <deque>
#include <string>

namespace tarn {

// What to search: folders in order, each with its own pattern list and recursion flag.
class NFindPathSet {
public:
    NFindPathSet() = default;
    virtual ~NFindPathSet() = default;
    NFindPathSet(const NFindPathSet&) = default;
    NFindPathSet& operator=(const NFindPathSet&) = default;
    NFindPathSet(NFindPathSet&&) = default;
    NFindPathSet& operator=(NFindPathSet&&) = default;

    // patternList is kept as one text, such as "*.url" or "*.htm,*.html".
    void Add(const std::string& folder, const std::string& patternList, bool recursive);
    // Gives every folder its closing "/" and an empty pattern list "*.*".
    void Normalize();
    // true when there is at least one folder, every folder ends with "/", and there is one
    // pattern list per folder.
    bool IsValid() const;

    std::deque<NFindFolder> folders;
    // One pattern-list text per folder, in the order of folders.
    NFindFnameSet specs;
};

} // namespace tarn
