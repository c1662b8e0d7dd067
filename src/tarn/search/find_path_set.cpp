/*
 * Builds the folder list and the matching pattern-list texts of a search, and checks them before
 * NFileFind::Search walks them; Add keeps both lists the same length.
 */
#include "tarn/search/find_path_set.h"

#include <algorithm>

namespace tarn {

void NFindPathSet::Add(const std::string& folder, const std::string& patternList, bool recursive) {
    folders.emplace_back(folder, recursive);
    specs.push_back(patternList);
}

void NFindPathSet::Normalize() {
    for (NFindFolder& folder : folders) {
        folder.AddSeparator();
    }
    specs.EnsureDefault();
}

// A folder path left empty by Normalize has no "/", which makes the whole set invalid.
bool NFindPathSet::IsValid() const {
    return !folders.empty() && folders.size() == specs.size() &&
           std::all_of(folders.begin(), folders.end(),
                       [](const NFindFolder& folder) { return folder.HasSeparator(); });
}

} // namespace tarn
