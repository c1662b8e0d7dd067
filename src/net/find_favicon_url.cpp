#include "net/find_favicon_url.h"

#include "net/icon_choice.h"
#include "net/icon_link.h"
#include "net/page_head.h"
#include "tarn/http/url_parts.h"
#include "tarn/http/url_reference.h"

#include <algorithm>

namespace {

// Taken relative to the page, it names the file in the page's own directory.
constexpr std::string_view GUESSED_NAME = "favicon.ico";
constexpr std::string_view ROOT_GUESS = "/favicon.ico";

// Called for the few icons a page keeps, so a look through them all costs little.
void AddOnce(std::vector<IconCandidate>& candidates, std::optional<std::string> url, int code) {
    if (url && std::ranges::none_of(candidates, [&](const IconCandidate& candidate) {
            return candidate.url == *url;
        })) {
        candidates.push_back({std::move(*url), code});
    }
}

// The declared icons whose href makes a URL that can be fetched and recorded, with that URL as
// href.
std::vector<IconLink> UsableIcons(std::vector<IconLink> icons, const std::string& base) {
    std::vector<IconLink> usable;
    for (IconLink& icon : icons) {
        // A link longer than a shortcut reads back could not be recorded whole: it is no link.
        std::optional<std::string> url =
            icon.href.empty() ? std::nullopt : tarn::ResolveUrlReference(base, icon.href);
        if (url && url->size() <= ICON_URL_MAX_LENGTH) {
            icon.href = std::move(*url);
            usable.push_back(std::move(icon));
        }
    }
    return usable;
}

// The icon URLs worth trying for the page, best first; empty when the page could not be had.
std::vector<IconCandidate> FindCandidates(const std::string& pageUrl,
                                          const std::atomic<bool>* abort,
                                          tarn::AddressReach* iconReach) {
    const std::optional<tarn::UrlParts> parts = tarn::ParseUrl(pageUrl);
    if (!parts || !parts->IsHttpOrHttps()) {
        return {};
    }
    std::string finalUrl = parts->url;
    bool pageNonPublic = false;
    const std::optional<std::string> pageText =
        ReadPageHead(pageUrl, {abort, &finalUrl, nullptr, tarn::AddressReach::DecidedByFirstHop,
                               &pageNonPublic});
    if (!pageText) {
        return {};
    }
    if (iconReach != nullptr) {
        *iconReach = pageNonPublic ? tarn::AddressReach::Anywhere : tarn::AddressReach::PublicOnly;
    }
    // Links are relative to where the page came from after its redirects, or to its base.
    IconLinks links = FindIconLinks(*pageText);
    std::string base = finalUrl;
    if (links.base && !links.base->empty()) {
        base = tarn::ResolveUrlReference(finalUrl, *links.base).value_or(finalUrl);
    }
    std::vector<IconCandidate> candidates;
    for (std::string& icon : ChooseIconHrefs(UsableIcons(std::move(links.icons), base))) {
        AddOnce(candidates, std::move(icon), ICON_URL_FOUND);
    }
    AddOnce(candidates, tarn::ResolveUrlReference(finalUrl, GUESSED_NAME).value_or(finalUrl),
            ICON_URL_GUESSED);
    AddOnce(candidates, tarn::ResolveUrlReference(finalUrl, ROOT_GUESS), ICON_URL_GUESSED);
    return candidates;
}

} // namespace

int FindFaviconUrl(const std::string& pageUrl, std::string& iconUrl, const std::atomic<bool>* abort,
                   std::vector<IconCandidate>* fallbacks, tarn::AddressReach* iconReach) {
    try {
        std::vector<IconCandidate> candidates = FindCandidates(pageUrl, abort, iconReach);
        if (candidates.empty()) {
            return ICON_URL_NONE;
        }
        const int result = candidates.front().code;
        iconUrl = std::move(candidates.front().url);
        if (fallbacks != nullptr) {
            fallbacks->assign(std::make_move_iterator(candidates.begin() + 1),
                              std::make_move_iterator(candidates.end()));
        }
        return result;
    } catch (...) {
        return ICON_URL_NONE;
    }
}
