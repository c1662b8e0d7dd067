#pragma once

#include "favorites/favorite.h"

#include <string>

// The writes a run makes into a favorite. Each one changes the file only while it is still the
// file the scan read (the same device and inode, size and modification time), checked again
// right before the replacement; a favorite swapped, replaced or written by another program in
// between is left alone (errno ESTALE). On success the favorite holds the identity of the file
// as written, so that the run's next write to it finds it as it left it. On false, errno tells why.

// Records the icon URL that the page named: IconFile, with IconIndex "1"; both land together or
// the file stays as it was.
bool WriteShortcutIconUrl(Favorite& favorite, const std::string& iconUrl);

// Has a Link file show the picture: Icon, and every localized Icon[...] the file has, so that no
// translation keeps showing the old one.
bool WriteLinkFileIcon(Favorite& favorite, const std::string& picturePath);
