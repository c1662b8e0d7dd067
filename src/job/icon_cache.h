#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// The outcome of one icon URL in a run.
struct IconCacheEntry {
    std::string url;
    bool found = false;
};

// The icon URLs a run has already handled, so that each is downloaded once. URLs are told apart
// byte for byte, case-sensitive. Workers share it; each call is one undisturbed step.
class IconCache {
public:
    // Whether the URL's download succeeded; nullopt when the URL has not been handled.
    std::optional<bool> Find(std::string_view url) const;

    // Records the URL's outcome unless the URL is already there: the first outcome stays.
    void Insert(std::string_view url, bool found);

private:
    struct UrlLess {
        using is_transparent = void;
        bool operator()(const IconCacheEntry& a, const IconCacheEntry& b) const;
        bool operator()(const IconCacheEntry& a, std::string_view b) const;
        bool operator()(std::string_view a, const IconCacheEntry& b) const;
    };

    mutable std::mutex m_mutex;
    std::set<IconCacheEntry, UrlLess> m_entries;
};
