/*
 * Adds and checks the closing "/" of a search folder's path; an empty path stays empty and never
 * counts as having one.
 */
#include "tarn/search/find_folder.h"

#include "tarn/text/multibyte_text.h"

namespace tarn {

void NFindFolder::AddSeparator() {
    if (!path.empty()) {
        AppendSeparatorIfMissing(path, '/');
    }
}

bool NFindFolder::HasSeparator() const {
    return !path.empty() && path.back() == '/';
}

} // namespace tarn
