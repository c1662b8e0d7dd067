#pragma once

#include "tarn/text/multibyte_text.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The icon URLs a run has handled or is handling, so that each is downloaded once even when
// several workers meet it at the same moment: the first one claims it, the others wait for its
// outcome. URLs are told apart byte for byte, case-sensitive. Workers share it.
class IconCache {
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
        Claim(IconCache& cache, std::string url) : m_cache(&cache), m_url(std::move(url)) {}

        IconCache* m_cache; // null once settled or moved from
        std::string m_url;
    };

    // Whether the URL's download succeeded, waiting while another worker holds its claim; or the
    // claim when no worker has handled the URL yet.
    std::variant<bool, Claim> FindOrClaim(std::string_view url);

private:
    struct UrlLess : tarn::MultibyteLess {
        using is_transparent = void;
    };

    void Settle(const std::string& url, std::optional<bool> found);

    std::mutex m_mutex;
    std::condition_variable m_settled;
    // nullopt while a claim on the URL is held.
    std::map<std::string, std::optional<bool>, UrlLess> m_entries;
};
