/*
 * Gives a test a private mount namespace, and on request a private network namespace, on a thread
 * of its own, plus helpers that act inside it. RunInPrivateNamespaces unshares on a new thread,
 * makes the whole mount tree private, brings the loopback up when a network was asked for, then
 * runs the body and carries any exception back to the calling thread. AddLoopbackAddress talks to
 * the kernel's routing socket directly, and each mount helper throws when its mount fails. Failure
 * reads errno, so it has to follow the failing call with nothing in between.
 */
#include "support/private_namespaces.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sched.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace test {

namespace {

// Appends the text of the current errno, so any call made between the failure and this one would
// change the message.
std::string Failure(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A new network namespace starts with its loopback down.
std::string BringLoopbackUp() {
    // Any socket serves as a handle for the interface ioctls; the flags are read first so that
    // setting IFF_UP keeps every other flag as it was.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Failure("socket");
    }
    ifreq request{};
    // Copying at most IFNAMSIZ - 1 bytes leaves the last byte of the zeroed request as the
    // terminator.
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string problem;
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        problem = Failure("SIOCGIFFLAGS lo");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
            problem = Failure("SIOCSIFFLAGS lo");
        }
    }
    ::close(fd);
    // Empty means the loopback is up; the socket is closed on both paths before the result goes
    // back.
    return problem;
}

} // namespace

// The thread writes problem and error through references, and they are read only after join, so
// its writes are seen.
std::string RunInPrivateNamespaces(bool network, const std::function<void()>& body) {
    std::string problem;
    std::exception_ptr error;
    // Namespaces are a property of the thread here; the test's own thread keeps the real ones.
    std::thread thread([&] {
        // When network is false the extra flag is 0, so only the mount namespace is new.
        if (::unshare(CLONE_NEWNS | (network ? CLONE_NEWNET : 0)) != 0) {
            problem = Failure("unshare");
            return;
        }
        // Mounts made here must not spread back to the real namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            problem = Failure("making / private");
            return;
        }
        // The assignment keeps the loopback's failure text as the result, and the body is then
        // never run.
        if (network && !(problem = BringLoopbackUp()).empty()) {
            return;
        }
        try {
            body();
        } catch (...) {
            // Carried across the join, because an exception that left the thread function would
            // end the whole process through std::terminate.
            error = std::current_exception();
        }
    });
    thread.join();
    if (error) {
        std::rethrow_exception(error);
    }
    return problem;
}

// Sends one RTM_NEWADDR request with NLM_F_ACK and reads the kernel's acknowledgement, an
// NLMSG_ERROR whose error is 0 on success; with NLM_F_EXCL an address already present fails
// instead of being kept.
void AddLoopbackAddress(const std::string& ipv4) {
    // An address request of the routing socket: the message, then the local and the peer
    // address as attributes, each laid out without padding.
    struct Request {
        nlmsghdr header;
        ifaddrmsg address;
        rtattr localAttribute;
        in_addr local;
        rtattr peerAttribute;
        in_addr peer;
    } request{};
    // inet_pton returns 1 only for a valid dotted address, which it writes straight into the
    // request in network order.
    if (::inet_pton(AF_INET, ipv4.c_str(), &request.local) != 1) {
        throw std::invalid_argument("not an IPv4 address: " + ipv4);
    }
    request.peer = request.local;
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_NEWADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL;
    request.address.ifa_family = AF_INET;
    request.address.ifa_prefixlen = 32;
    request.address.ifa_index = ::if_nametoindex("lo");
    // Each attribute's length covers its own header and the address: 4 + 4 = 8 bytes, already a
    // multiple of the 4-byte attribute alignment.
    request.localAttribute = {sizeof(rtattr) + sizeof(in_addr), IFA_LOCAL};
    request.peerAttribute = {sizeof(rtattr) + sizeof(in_addr), IFA_ADDRESS};
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        throw std::runtime_error(Failure("netlink socket"));
    }
    struct {
        nlmsghdr header;
        nlmsgerr error;
    } reply{};
    // A short send, or a reply shorter than a header plus nlmsgerr, counts as no answer; the send
    // is skipped if recv would not be reached.
    const bool answered = ::send(fd, &request, sizeof request, 0) == sizeof request &&
                          ::recv(fd, &reply, sizeof reply, 0) >= static_cast<ssize_t>(sizeof reply);
    ::close(fd);
    if (!answered || reply.header.nlmsg_type != NLMSG_ERROR || reply.error.error != 0) {
        // The acknowledgement carries a negated errno, so it is negated back before Failure turns
        // it into text.
        errno = answered ? -reply.error.error : errno;
        throw std::runtime_error(Failure("adding " + ipv4 + " to the loopback"));
    }
}

void MountSmallTmpfs(const std::filesystem::path& folder, std::size_t bytes) {
    // For example, bytes 65536 gives the option string "size=65536".
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        throw std::runtime_error(Failure("mounting a tmpfs on " + folder.string()));
    }
}

void MountExt4Image(const std::filesystem::path& image, const std::filesystem::path& folder,
                    std::size_t bytes) {
    // Creates or empties the image file, which resize_file then extends to the requested size.
    std::ofstream(image).close();
    std::filesystem::resize_file(image, bytes);
    const std::string quiet = " >/dev/null 2>&1";
    // Both steps are shell commands with their output thrown away; mount runs only if mkfs
    // succeeded, and either nonzero status gives the same exception.
    if (std::system(("mkfs.ext4 -q -F " + image.string() + quiet).c_str()) != 0 ||
        std::system(("mount -o loop " + image.string() + " " + folder.string() + quiet).c_str()) !=
            0) {
        throw std::runtime_error("no ext4 file system on a loop device at " + folder.string());
    }
}

void BindMount(const std::filesystem::path& from, const std::filesystem::path& to) {
    // MS_BIND without MS_REC binds only the mount at from, not mounts beneath it.
    if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        throw std::runtime_error(Failure("bind-mounting " + from.string()));
    }
}

} // namespace test
