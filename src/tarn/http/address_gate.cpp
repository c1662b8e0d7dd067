/*
 * Gates which addresses a libcurl handle may reach: Install hooks a socket-opening callback and a
 * pre-request callback, and each one judges the hop public or not and refuses it according to the
 * reach. When a proxy is set in the environment, the connected address is the proxy's, so the host
 * of the effective URL is judged instead.
 */
#include "tarn/http/address_gate.h"

#include "tarn/http/public_address.h"
#include "tarn/http/url_parts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <sys/socket.h>

namespace tarn {

namespace {

// The variables the library takes a proxy from; it ignores HTTP_PROXY in capitals.
constexpr std::array<const char*, 5> PROXY_VARIABLES = {"http_proxy", "https_proxy", "HTTPS_PROXY",
                                                        "all_proxy", "ALL_PROXY"};

bool ProxyFromEnvironment() {
    return std::ranges::any_of(PROXY_VARIABLES, [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    });
}

} // namespace

AddressGate::AddressGate(CURL* curl, AddressReach reach)
    : m_curl(curl), m_reach(reach), m_proxied(ProxyFromEnvironment()) {}

bool AddressGate::Install() {
    return curl_easy_setopt(m_curl, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket) == CURLE_OK &&
           curl_easy_setopt(m_curl, CURLOPT_OPENSOCKETDATA, this) == CURLE_OK &&
           curl_easy_setopt(m_curl, CURLOPT_PREREQFUNCTION, OnRequest) == CURLE_OK &&
           curl_easy_setopt(m_curl, CURLOPT_PREREQDATA, this) == CURLE_OK;
}

// The library opens its sockets without close-on-exec; a browser started meanwhile by another
// worker must not inherit a connection.
curl_socket_t AddressGate::OnOpenSocket(void* gate, curlsocktype, curl_sockaddr* address) {
    const auto& self = *static_cast<const AddressGate*>(gate);
    const bool publicAddress =
        self.m_proxied ? self.HopHostIsPublic() : IsPublicAddress(address->addr, address->addrlen);
    if (!self.Allows(publicAddress)) {
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int AddressGate::OnRequest(void* gate, char* primaryIp, char*, int, int) {
    auto& self = *static_cast<AddressGate*>(gate);
    // An address that cannot be read is taken for a private one.
    const bool publicAddress =
        self.m_proxied ? self.HopHostIsPublic() : IsPublicAddress(primaryIp).value_or(false);
    // Only the first request records the first hop; every later one is judged against it by
    // Allows.
    if (!self.m_firstHopSeen) {
        self.m_firstHopSeen = true;
        self.m_firstHopNonPublic = !publicAddress;
    }
    return self.Allows(publicAddress) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

bool AddressGate::Allows(bool publicAddress) const {
    switch (m_reach) {
    case AddressReach::PublicOnly:
        return publicAddress;
    case AddressReach::Anywhere:
        return true;
    case AddressReach::DecidedByFirstHop:
        return publicAddress || !m_firstHopSeen || m_firstHopNonPublic;
    }
    return false;
}

bool AddressGate::HopHostIsPublic() const {
    const char* url = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr) {
        return false;
    }
    const std::optional<UrlParts> parts = ParseUrl(url);
    // A host that cannot be read as an address, such as a name, counts as public here, which is
    // the opposite of OnRequest's default.
    return parts && IsPublicAddress(parts->host).value_or(true);
}

} // namespace tarn
