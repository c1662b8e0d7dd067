#pragma once

namespace tarn {

// Which addresses an exchange may connect to, checked on the address actually connected to, so
// that a name that leads into the private network is caught too. Not public are the loopback,
// private, shared (100.64/10), "this network" (0/8, ::), link-local and unique-local addresses, an
// IPv4-mapped IPv6 address as its IPv4 one; the documentation ranges count as public.
enum class AddressReach {
    // Public addresses only: a stranger's page must not send the program into the user's network.
    PublicOnly,
    Anywhere,
    // The first hop may go anywhere; where it went decides the redirects: anywhere after a
    // non-public address, public ones only after a public one. For the URLs the user gave.
    DecidedByFirstHop,
};

} // namespace tarn
