#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <sys/socket.h>

namespace tarn {

// Whether an IPv4 or IPv6 socket address of the length is public in the sense of AddressReach;
// false for any other family.
bool IsPublicAddress(const sockaddr& address, std::size_t length);

// The same for an address written as text ("192.0.2.1", "::ffff:10.0.0.1", "[fe80::1]");
// nullopt when the text is no address, such as a host name.
std::optional<bool> IsPublicAddress(std::string_view text);

} // namespace tarn
