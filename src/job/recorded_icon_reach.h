#pragma once

#include "favorites/favorite.h"
#include "tarn/http/address_reach.h"

// Where the icon URL a shortcut records may be fetched from. The run itself may have recorded it
// from a stranger's page, so it is the user's own, free to reach the private network on its first
// hop, only on the host of the favorite's own page; elsewhere it goes where the page's icons may
// (pageReach: anywhere when the page was seen on the user's network, else public addresses only).
tarn::AddressReach RecordedIconReach(const Favorite& favorite, tarn::AddressReach pageReach);
