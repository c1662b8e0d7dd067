/*
 * Keeps the claim protocol. FindOrClaim returns a settled outcome, or inserts an empty entry and
 * hands out a Claim, or waits. A Claim's Settle records the outcome, or its destructor erases the
 * entry; either way every waiter wakes.
 */
#include "job/icon_cache.h"

#include <utility>

IconCache::Claim::Claim(Claim&& other) noexcept
    : m_cache(std::exchange(other.m_cache, nullptr)), m_key(std::move(other.m_key)) {}

IconCache::Claim::~Claim() {
    if (m_cache != nullptr) {
        m_cache->Settle(m_key, std::nullopt);
    }
}

void IconCache::Claim::Settle(bool found) {
    if (m_cache != nullptr) {
        std::exchange(m_cache, nullptr)->Settle(m_key, found);
    }
}

std::variant<bool, IconCache::Claim> IconCache::FindOrClaim(std::string_view url,
                                                            tarn::AddressReach reach) {
    Key key(reach == tarn::AddressReach::PublicOnly, url);
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto entry = m_entries.find(key);
        if (entry == m_entries.end()) {
            m_entries.emplace(key, std::nullopt);
            return Claim(*this, std::move(key));
        }
        if (entry->second) {
            return *entry->second;
        }
        // Any settle wakes this; the loop looks again, since an erased entry lets this worker
        // claim the URL itself.
        m_settled.wait(lock);
    }
}

void IconCache::Settle(const Key& key, std::optional<bool> found) {
    {
        std::lock_guard lock(m_mutex);
        const auto entry = m_entries.find(key);
        if (found) {
            entry->second = found;
        } else {
            m_entries.erase(entry);
        }
    }
    m_settled.notify_all();
}
