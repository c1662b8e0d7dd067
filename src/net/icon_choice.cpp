#include "net/icon_choice.h"

#include "tarn/text/multibyte_text.h"
#include "tarn/text/split_tokens.h"
#include "tarn/text/trim.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <optional>
#include <tuple>

namespace {

// A favorite's icon is drawn at 16 px, twice that on a dense screen.
constexpr long FAVORITE_ICON_PIXELS = 32;
// Touch icons come in sizes up to 180 px for phones; larger ones are for other uses.
constexpr long TOUCH_ICON_MAX_PIXELS = 192;

struct DeclaredSizes {
    std::vector<long> pixels;
    bool any = false;
};

std::optional<long> ParseDimension(std::string_view digits) {
    long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// "16x16 32x32", "any"; a token that is neither is ignored, as a browser ignores it.
DeclaredSizes ParseSizes(const std::string& sizes) {
    DeclaredSizes declared;
    std::deque<std::string> tokens;
    tarn::SplitTokens(tarn::ToLowerAscii(sizes), " \t\n\r\f", tokens);
    for (const std::string& token : tokens) {
        if (token == "any") {
            declared.any = true;
            continue;
        }
        const std::size_t cross = token.find('x');
        if (cross == std::string::npos) {
            continue;
        }
        const std::optional<long> width = ParseDimension(std::string_view(token).substr(0, cross));
        const std::optional<long> height =
            ParseDimension(std::string_view(token).substr(cross + 1));
        if (width && height) {
            declared.pixels.push_back(std::max(*width, *height));
        }
    }
    return declared;
}

std::string LowerPath(const std::string& href) {
    return tarn::ToLowerAscii(std::string_view(href).substr(0, href.find_first_of("?#")));
}

std::string MediaType(const std::string& type) {
    return tarn::ToLowerAscii(tarn::Trim(std::string_view(type).substr(0, type.find(';')), " \t"));
}

bool IsScalable(const IconLink& link) {
    return MediaType(link.type) == "image/svg+xml" || LowerPath(link.href).ends_with(".svg");
}

bool IsIco(const IconLink& link) {
    const std::string type = MediaType(link.type);
    return type == "image/x-icon" || type == "image/vnd.microsoft.icon" ||
           LowerPath(link.href).ends_with(".ico");
}

// Lower sorts first: a group, then a key inside it.
using Fit = std::pair<int, long>;

Fit IconFit(const IconLink& link, const DeclaredSizes& sizes) {
    std::optional<long> smallestFitting;
    std::optional<long> largestBelow;
    for (const long pixels : sizes.pixels) {
        if (pixels >= FAVORITE_ICON_PIXELS) {
            smallestFitting = std::min(smallestFitting.value_or(pixels), pixels);
        } else {
            largestBelow = std::max(largestBelow.value_or(pixels), pixels);
        }
    }
    if (smallestFitting) {
        return {0, *smallestFitting};
    }
    if (largestBelow) {
        return {1, -*largestBelow};
    }
    if (!sizes.any) {
        return {2, IsIco(link) ? 0 : 1};
    }
    return {3, 0};
}

// A touch icon without sizes is taken for one of the small sizes phones started with.
Fit TouchFit(const DeclaredSizes& sizes) {
    std::optional<long> largestFitting;
    std::optional<long> smallestAbove;
    for (const long pixels : sizes.pixels) {
        if (pixels <= TOUCH_ICON_MAX_PIXELS) {
            largestFitting = std::max(largestFitting.value_or(pixels), pixels);
        } else {
            smallestAbove = std::min(smallestAbove.value_or(pixels), pixels);
        }
    }
    if (largestFitting) {
        return {0, -*largestFitting};
    }
    if (sizes.pixels.empty() && !sizes.any) {
        return {0, 0};
    }
    if (smallestAbove) {
        return {1, *smallestAbove};
    }
    return {2, 0};
}

// The first choice, the icon links, the touch icons: each kind keeps its best few.
enum Kind : std::size_t { FIRST_CHOICE, ICON_LINK, TOUCH_ICON, KINDS };
constexpr std::array<std::size_t, KINDS> KEPT_OF_KIND = {1, 2, 1};
static_assert(KEPT_OF_KIND[FIRST_CHOICE] + KEPT_OF_KIND[ICON_LINK] + KEPT_OF_KIND[TOUCH_ICON] ==
              KEPT_DECLARED_ICONS);

struct Ranked {
    // Not the first choice, scalable, touch, fit, then page order.
    std::tuple<bool, bool, bool, Fit, std::size_t> rank;
    const IconLink* link;
};

// Takes the link among the kind's best few, which stay sorted; the worst drops out.
void Keep(std::vector<Ranked>& best, std::size_t capacity, const Ranked& candidate) {
    const auto same = std::ranges::find(best, candidate.link->href,
                                        [](const Ranked& kept) { return kept.link->href; });
    if (same != best.end()) {
        return;
    }
    const auto place = std::ranges::upper_bound(best, candidate.rank, {}, &Ranked::rank);
    if (static_cast<std::size_t>(place - best.begin()) < capacity) {
        best.insert(place, candidate);
        best.resize(std::min(best.size(), capacity));
    }
}

} // namespace

std::vector<std::string> ChooseIconHrefs(const std::vector<IconLink>& links) {
    std::array<std::vector<Ranked>, KINDS> best;
    bool shortcutIconTaken = false;
    for (std::size_t index = 0; index < links.size(); ++index) {
        const IconLink& link = links[index];
        const bool firstChoice = link.rel == IconRel::ShortcutIcon && !shortcutIconTaken;
        shortcutIconTaken = shortcutIconTaken || firstChoice;
        const bool touch = link.rel == IconRel::TouchIcon;
        const DeclaredSizes sizes = ParseSizes(link.sizes);
        const Kind kind = firstChoice ? FIRST_CHOICE : touch ? TOUCH_ICON : ICON_LINK;
        Keep(best[kind], KEPT_OF_KIND[kind],
             {{!firstChoice, IsScalable(link), touch,
               touch ? TouchFit(sizes) : IconFit(link, sizes), index},
              &link});
    }
    std::vector<Ranked> kept;
    for (const std::vector<Ranked>& ofKind : best) {
        kept.insert(kept.end(), ofKind.begin(), ofKind.end());
    }
    std::ranges::sort(kept, {}, &Ranked::rank);
    std::vector<std::string> hrefs;
    for (const Ranked& entry : kept) {
        hrefs.push_back(entry.link->href);
    }
    return hrefs;
}
