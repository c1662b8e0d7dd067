#pragma once

namespace tarn {

// Gives the new file every extended attribute that the old one has: the desktop's comment and
// tags (user.xdg.*), the access control list (system.posix_acl_access) and the rest, as an
// editor keeps them when it replaces a file. What the file system or this process may not set
// (security.* without privilege, user.* on a file system without them) is left out. Both are
// descriptors; the old one may be read-only.
void CopyExtendedAttributes(int from, int to);

} // namespace tarn
