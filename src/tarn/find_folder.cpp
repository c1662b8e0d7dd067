/*
 * Handles the path's trailing '/': an empty path is never given one and never counts as having
 * one.
 */
#include "tarn/find_folder.h"

#include "tarn/multibyte_text.h"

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
