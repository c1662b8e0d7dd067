#pragma once

#include "tarn/http/address_reach.h"
#include "tarn/text/multibyte_text.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// The icon URLs a run has handled or is handling, so that each is downloaded once even when
// several workers meet it at the same moment: the first one claims it, the others wait for its
// outcome. URLs are told apart byte for byte, case-sensitive, and by whether they were fetched
// from public addresses only, since a stranger's page may be refused a URL that another favorite
// may fetch. The user's own URLs and those of a page in the private network reach the same
// addresses but for a public URL that redirects into the private network, too rare a case to
// fetch the URL twice for. Workers share it.
class IconCache {
    using Key = std::pair<bool, std::string>; // public addresses only, the URL

public:
    // The right and the duty to download an icon URL that no worker has handled. Dropped without
    // an outcome (the run was stopped, the download threw), it lets a waiting worker claim the
    // URL in turn.
    class Claim {
    public:
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&&) = delete;
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim();

        // Records whether the download succeeded and wakes the workers waiting for it.
        void Settle(bool found);

    private:
        friend class IconCache;
        Claim(IconCache& cache, Key key) : m_cache(&cache), m_key(std::move(key)) {}

        IconCache* m_cache; // null once settled or moved from
        Key m_key;
    };

    // Whether the URL's download with the reach succeeded, waiting while another worker holds its
    // claim; or the claim when no worker has handled the URL with the reach yet.
    std::variant<bool, Claim> FindOrClaim(std::string_view url, tarn::AddressReach reach);

private:
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const {
            return a.first != b.first ? a.first < b.first
                                      : tarn::MultibyteLess()(a.second, b.second);
        }
    };

    void Settle(const Key& key, std::optional<bool> found);

    std::mutex m_mutex;
    std::condition_variable m_settled;
    // nullopt while a claim on the URL is held.
    std::map<Key, std::optional<bool>, KeyLess> m_entries;
};
