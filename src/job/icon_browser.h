#pragma once

#include <cstdint>
#include <string>

// The invisible browser a worker makes fetch each obtained icon, so that the icon lands in the
// browser's own cache.
class IconBrowser {
public:
    virtual ~IconBrowser() = default;

    // True when the browser is usable afterwards.
    virtual bool Create(bool visible) = 0;
    // Starts loading the URL without waiting.
    virtual bool Navigate(const std::string& url) = 0;
    // Waits until the page is complete, at most the limit (0: no limit), then stops it.
    virtual bool Wait(std::uint32_t limitMilliseconds) = 0;
};
