#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace test {

// Runs the body on a thread of its own with a private mount namespace and, when asked, a
// private network namespace whose loopback is up. What the body mounts is seen only by it and
// the threads it starts, and goes away with it, whatever becomes of the test. Returns why the
// namespaces could not be had (they need root), or empty once the body has run; an exception
// from the body is passed on.
std::string RunInPrivateNamespaces(bool network, const std::function<void()>& body);

// Gives the loopback of such a body's private network another IPv4 address, so that a server can
// stand there for a host elsewhere; throws when it cannot.
void AddLoopbackAddress(const std::string& ipv4);

// Mounts, inside such a body; throw when the mount fails.
void MountSmallTmpfs(const std::filesystem::path& folder, std::size_t bytes);
// An ext4 file system of its own in a new image file of that size, for what tmpfs may lack
// (user extended attributes before Linux 6.6); unmounted when the namespace goes.
void MountExt4Image(const std::filesystem::path& image, const std::filesystem::path& folder,
                    std::size_t bytes);
void BindMount(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace test
