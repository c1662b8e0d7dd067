#include "job/icon_cache.h"

#include "tarn/text/multibyte_text.h"

bool IconCache::UrlLess::operator()(const IconCacheEntry& a, const IconCacheEntry& b) const {
    return tarn::MultibyteLess()(a.url, b.url);
}

bool IconCache::UrlLess::operator()(const IconCacheEntry& a, std::string_view b) const {
    return tarn::MultibyteLess()(a.url, b);
}

bool IconCache::UrlLess::operator()(std::string_view a, const IconCacheEntry& b) const {
    return tarn::MultibyteLess()(a, b.url);
}

std::optional<bool> IconCache::Find(std::string_view url) const {
    std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(url);
    if (entry == m_entries.end()) {
        return std::nullopt;
    }
    return entry->found;
}

void IconCache::Insert(std::string_view url, bool found) {
    std::lock_guard lock(m_mutex);
    m_entries.insert(IconCacheEntry{std::string(url), found});
}
