#include "job/icon_cache.h"

#include <utility>

IconCache::Claim::Claim(Claim&& other) noexcept
    : m_cache(std::exchange(other.m_cache, nullptr)), m_url(std::move(other.m_url)) {}

IconCache::Claim::~Claim() {
    if (m_cache != nullptr) {
        m_cache->Settle(m_url, std::nullopt);
    }
}

void IconCache::Claim::Settle(bool found) {
    if (m_cache != nullptr) {
        std::exchange(m_cache, nullptr)->Settle(m_url, found);
    }
}

std::variant<bool, IconCache::Claim> IconCache::FindOrClaim(std::string_view url) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto entry = m_entries.find(url);
        if (entry == m_entries.end()) {
            m_entries.emplace(std::string(url), std::nullopt);
            return Claim(*this, std::string(url));
        }
        if (entry->second) {
            return *entry->second;
        }
        m_settled.wait(lock);
    }
}

void IconCache::Settle(const std::string& url, std::optional<bool> found) {
    {
        std::lock_guard lock(m_mutex);
        const auto entry = m_entries.find(url);
        if (found) {
            entry->second = found;
        } else {
            m_entries.erase(entry);
        }
    }
    m_settled.notify_all();
}
