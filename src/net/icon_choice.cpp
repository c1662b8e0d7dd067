#include "net/icon_choice.h"

#include "tarn/text/multibyte_text.h"
#include "tarn/text/split_tokens.h"
#include "tarn/text/trim.h"

#include <algorithm>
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

} // namespace

std::vector<std::string> OrderIconHrefs(const std::vector<IconLink>& links) {
    struct Ranked {
        std::tuple<bool, bool, bool, Fit> rank; // not the first choice, scalable, touch, fit
        const IconLink* link;
    };
    std::vector<Ranked> ranked;
    bool shortcutIconTaken = false;
    for (const IconLink& link : links) {
        if (link.href.empty()) {
            continue;
        }
        const bool firstChoice = link.rel == IconRel::ShortcutIcon && !shortcutIconTaken;
        shortcutIconTaken = shortcutIconTaken || firstChoice;
        const bool touch = link.rel == IconRel::TouchIcon;
        const DeclaredSizes sizes = ParseSizes(link.sizes);
        ranked.push_back({{!firstChoice, IsScalable(link), touch,
                           touch ? TouchFit(sizes) : IconFit(link, sizes)},
                          &link});
    }
    std::ranges::stable_sort(ranked, {}, &Ranked::rank);
    std::vector<std::string> hrefs;
    for (const Ranked& entry : ranked) {
        hrefs.push_back(entry.link->href);
    }
    return hrefs;
}
