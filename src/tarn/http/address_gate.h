#pragma once

#include "tarn/http/address_reach.h"

#include <curl/curl.h>

namespace tarn {

// Lets one exchange's handle connect, and send each request, only where its reach allows. New
// connections are judged before they are made, and every request, on a kept connection or after a
// redirect, by the address its connection went to. Through a proxy from the environment that
// address is the proxy's, and the proxy resolves the names: each hop's URL is judged then, by
// its host when that is written as an address.
class AddressGate {
public:
    AddressGate(CURL* curl, AddressReach reach);

    // Sets the handle's callbacks; the gate must outlive the transfer. False when it could not.
    bool Install();

    // Whether the first request went to an address that is not public.
    bool FirstHopNonPublic() const { return m_firstHopNonPublic; }

private:
    static curl_socket_t OnOpenSocket(void* gate, curlsocktype purpose, curl_sockaddr* address);
    static int OnRequest(void* gate, char* primaryIp, char* localIp, int primaryPort,
                         int localPort);

    // Whether a hop that ends at an address of this kind may go on.
    bool Allows(bool publicAddress) const;
    // Through a proxy: whether the current hop's URL names a public host, as far as it tells.
    bool HopHostIsPublic() const;

    CURL* m_curl;
    AddressReach m_reach;
    bool m_proxied;
    bool m_firstHopSeen = false;
    bool m_firstHopNonPublic = false;
};

} // namespace tarn
