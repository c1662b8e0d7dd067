#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// Resolves a reference found in a page against the page's absolute http or https URL the way a
// browser does: an absolute reference stands as written, "//host/x" takes the base's scheme,
// "/x" its scheme and authority, "x" and "../x" its directory, "?q" its path. The reference's
// own bytes are kept as they are. nullopt when the result is no http or https URL.
std::optional<std::string> ResolveUrlReference(std::string_view base, std::string_view reference);

} // namespace tarn
