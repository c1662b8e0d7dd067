#include "tarn/http/public_address.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <string>

namespace tarn {

namespace {

// Every address in its IPv6 form: an IPv4 one mapped into ::ffff:0:0/96, so that a mapped
// address is judged as the IPv4 address it reaches.
using Address = std::array<std::uint8_t, 16>;

struct Prefix {
    Address address;
    std::size_t bits;
};

constexpr Prefix MappedIpv4(std::uint8_t a, std::uint8_t b, std::size_t bits) {
    return {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, a, b, 0, 0}, 96 + bits};
}

constexpr Prefix NON_PUBLIC[] = {
    MappedIpv4(0, 0, 8),      // "this network": 0.0.0.0 reaches the machine itself
    MappedIpv4(10, 0, 8),     // private
    MappedIpv4(100, 64, 10),  // shared by carrier-grade NAT
    MappedIpv4(127, 0, 8),    // loopback
    MappedIpv4(169, 254, 16), // link-local, the cloud's metadata service among them
    MappedIpv4(172, 16, 12),  // private
    MappedIpv4(192, 168, 16), // private
    {{}, 128},                // ::, which reaches the machine itself
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128}, // loopback
    {{0xfe, 0x80}, 10},                                      // link-local
    {{0xfc}, 7},                                             // unique-local
};

bool InPrefix(const Address& address, const Prefix& prefix) {
    const std::size_t wholeBytes = prefix.bits / 8;
    const std::size_t restBits = prefix.bits % 8;
    if (!std::equal(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(wholeBytes),
                    prefix.address.begin())) {
        return false;
    }
    if (restBits == 0) {
        return true;
    }
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - restBits));
    return (address[wholeBytes] & mask) == (prefix.address[wholeBytes] & mask);
}

bool IsPublic(const Address& address) {
    return std::ranges::none_of(NON_PUBLIC,
                                [&](const Prefix& prefix) { return InPrefix(address, prefix); });
}

Address FromIpv4(const in_addr& ipv4) {
    Address address{};
    address[10] = 0xff;
    address[11] = 0xff;
    std::memcpy(address.data() + 12, &ipv4, 4);
    return address;
}

Address FromIpv6(const in6_addr& ipv6) {
    Address address{};
    std::memcpy(address.data(), &ipv6, address.size());
    return address;
}

} // namespace

bool IsPublicAddress(const sockaddr& address, std::size_t length) {
    if (address.sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in ipv4{};
        std::memcpy(&ipv4, &address, sizeof ipv4);
        return IsPublic(FromIpv4(ipv4.sin_addr));
    }
    if (address.sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 ipv6{};
        std::memcpy(&ipv6, &address, sizeof ipv6);
        return IsPublic(FromIpv6(ipv6.sin6_addr));
    }
    return false;
}

std::optional<bool> IsPublicAddress(std::string_view text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        text = text.substr(1, text.size() - 2);
    }
    // A zone ("fe80::1%eth0") names an interface; the address is what decides.
    const std::string address(text.substr(0, text.find('%')));
    in_addr ipv4{};
    in6_addr ipv6{};
    if (::inet_pton(AF_INET, address.c_str(), &ipv4) == 1) {
        return IsPublic(FromIpv4(ipv4));
    }
    if (::inet_pton(AF_INET6, address.c_str(), &ipv6) == 1) {
        return IsPublic(FromIpv6(ipv6));
    }
    return std::nullopt;
}

} // namespace tarn
