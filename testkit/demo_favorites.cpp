/*
 * Writes a tree of Internet shortcut files that point at the demo site's pages, and reports for
 * each one the file, its kind, its page URL and the icon URL an analysis should arrive at.
 * WriteDemoFavorites picks each favorite's kind by its index from CYCLE, with three overrides.
 * Describe then builds the URLs from the DemoSite, and KindFolder picks the subfolder.
 * WriteShortcut writes the file, and the description is collected in index order.
 */
#include "testkit/demo_favorites.h"

#include "testkit/demo_site.h"

#include <array>
#include <fstream>
#include <stdexcept>

namespace {

// The kinds in turn by favorite index. AbsoluteLink appears three times in sixteen, more often
// than any other kind. SilentSite and SecureSite are absent and enter only through the overrides
// in WriteDemoFavorites.
constexpr std::array CYCLE = {
    DemoKind::AbsoluteLink, DemoKind::RecordedIcon,   DemoKind::RelativeLink,
    DemoKind::Guessed,      DemoKind::ErrorPage,      DemoKind::GifPicture,
    DemoKind::AbsoluteLink, DemoKind::SlowSite,       DemoKind::BasedIcon,
    DemoKind::SizedIcons,   DemoKind::TouchIcons,     DemoKind::AbsoluteLink,
    DemoKind::DeepPage,     DemoKind::MissingBestFit, DemoKind::ScalableIcon,
    DemoKind::RelativeLink};

// Subfolder name per kind. Every enumerator has a case, so "other" comes back only for a value
// outside them.
std::string KindFolder(DemoKind kind) {
    switch (kind) {
    case DemoKind::AbsoluteLink:
        return "absolute";
    case DemoKind::RecordedIcon:
        return "recorded";
    case DemoKind::RelativeLink:
        return "relative";
    case DemoKind::Guessed:
        return "guessed";
    case DemoKind::ErrorPage:
        return "error";
    case DemoKind::GifPicture:
        return "gif";
    case DemoKind::SlowSite:
        return "slow";
    case DemoKind::SilentSite:
        return "silent";
    case DemoKind::SecureSite:
        return "secure";
    case DemoKind::BasedIcon:
        return "based";
    case DemoKind::SizedIcons:
        return "sized";
    case DemoKind::TouchIcons:
        return "touch";
    case DemoKind::MissingBestFit:
        return "fallback";
    case DemoKind::ScalableIcon:
        return "svg";
    case DemoKind::DeepPage:
        return "deep";
    }
    return "other";
}

// Builds the page URL and expected icon URL for one kind. siteNumber picks the host for the
// absolute-link kinds and names the Guessed folder, and index varies the Guessed query and the
// DeepPage path. Example: Guessed with index 7 and siteNumber 2 gives /guess/s2/page.html?item=7
// and /guess/s2/favicon.ico on the first host.
DemoFavorite Describe(const DemoSite& site, DemoKind kind, int index, int siteNumber) {
    const std::string number = std::to_string(siteNumber);
    // The caller fills in file. iconUrl stays empty for SilentSite, since its server never
    // answers.
    DemoFavorite favorite{{}, kind, {}, {}};
    switch (kind) {
    case DemoKind::AbsoluteLink:
    case DemoKind::RecordedIcon:
        // Each absolute-link site lives on an address of its own while addresses last.
        favorite.pageUrl = site.HostUrl(siteNumber, "/abs/s" + number + "/index.html");
        // The served page links this same URL on whichever host the request named, so it is what
        // the analysis should find.
        favorite.iconUrl = site.HostUrl(siteNumber, "/icons/abs-s" + number + ".ico");
        break;
    case DemoKind::RelativeLink:
        favorite.pageUrl = site.Url("/rel/index.html");
        favorite.iconUrl = site.Url("/icons/rel.ico");
        break;
    case DemoKind::Guessed:
        favorite.pageUrl =
            site.Url("/guess/s" + number + "/page.html?item=" + std::to_string(index));
        favorite.iconUrl = site.Url("/guess/s" + number + "/favicon.ico");
        break;
    case DemoKind::ErrorPage:
        favorite.pageUrl = site.Url("/error/index.html");
        favorite.iconUrl = site.Url("/error/favicon.ico");
        break;
    case DemoKind::GifPicture:
        favorite.pageUrl = site.Url("/gif/index.html");
        favorite.iconUrl = site.Url("/icons/picture.gif");
        break;
    case DemoKind::SlowSite:
        favorite.pageUrl = site.Url("/slow/index.html");
        favorite.iconUrl = site.Url("/icons/slow.ico");
        break;
    case DemoKind::SilentSite:
        // Only a page URL: the icon stays empty.
        favorite.pageUrl = "http://127.0.0.1:" + std::to_string(site.SilentPort()) + "/";
        break;
    case DemoKind::SecureSite:
        favorite.pageUrl = site.SecureUrl("/secure/index.html");
        favorite.iconUrl = site.SecureUrl("/secure/icons/secure.ico");
        break;
    case DemoKind::BasedIcon:
        favorite.pageUrl = site.Url("/based/index.html");
        // The page's base names localhost, so its root-relative icon link resolves there rather
        // than on the page's own address.
        favorite.iconUrl = site.OtherHostUrl("/favicon.ico");
        break;
    case DemoKind::SizedIcons:
        favorite.pageUrl = site.Url("/sized/index.html");
        // Of the several sizes the page links, the 32 px one is the expected pick.
        favorite.iconUrl = site.Url("/icons/sized-32.ico");
        break;
    case DemoKind::TouchIcons:
        favorite.pageUrl = site.Url("/touch/index.html");
        favorite.iconUrl = site.Url("/icons/touch-180.ico");
        break;
    case DemoKind::MissingBestFit:
        favorite.pageUrl = site.Url("/fallback/index.html");
        favorite.iconUrl = site.Url("/icons/fallback-16.ico");
        break;
    case DemoKind::ScalableIcon:
        favorite.pageUrl = site.Url("/svg/index.html");
        favorite.iconUrl = site.Url("/icons/logo.svg");
        break;
    case DemoKind::DeepPage:
        // The index keeps each deep page's path distinct.
        favorite.pageUrl = site.OtherHostUrl("/home/a/b/" + std::to_string(21920 + index) + "/");
        favorite.iconUrl = site.OtherHostUrl("/favicon.ico");
        break;
    }
    return favorite;
}

// Creates the subfolder, replaces any earlier file and writes CRLF lines. Only RecordedIcon
// records its icon, which leaves the others for the analysis to work out. A stream that failed to
// open or to take the writes throws.
void WriteShortcut(const DemoFavorite& favorite) {
    std::filesystem::create_directories(favorite.file.parent_path());
    std::ofstream stream(favorite.file, std::ios::binary | std::ios::trunc);
    stream << "[InternetShortcut]\r\nURL=" << favorite.pageUrl << "\r\n";
    if (favorite.kind == DemoKind::RecordedIcon) {
        stream << "IconFile=" << favorite.iconUrl << "\r\nIconIndex=1\r\n";
    }
    if (!stream) {
        throw std::runtime_error("cannot write " + favorite.file.string());
    }
}

} // namespace

// Example with the defaults (40 favorites, 5 sites, silent site on) and a secure port: index 17
// takes CYCLE[1], RecordedIcon, with site number 2. Index 38 becomes SecureSite and index 39
// SilentSite.
std::vector<DemoFavorite> WriteDemoFavorites(const DemoSite& site,
                                             const std::filesystem::path& folder,
                                             const DemoTreeOptions& options) {
    std::vector<DemoFavorite> favorites;
    // At least one site, so the modulo below never divides by zero.
    const int sites = std::max(1, options.distinctSites);
    for (int i = 0; i < options.count; ++i) {
        DemoKind kind = CYCLE[static_cast<std::size_t>(i) % CYCLE.size()];
        // absoluteOnly overrides both single kinds. The silent favorite takes the last index and
        // the secure one the index before it, so a count of 1 gets no secure favorite.
        if (options.absoluteOnly) {
            kind = DemoKind::AbsoluteLink;
        } else if (options.silentSite && i == options.count - 1) {
            kind = DemoKind::SilentSite;
        } else if (site.SecurePort() != 0 && i == options.count - 2) {
            kind = DemoKind::SecureSite;
        }
        DemoFavorite favorite = Describe(site, kind, i, i % sites);
        // The index in the name keeps file names unique within each kind's subfolder.
        favorite.file = folder / KindFolder(kind) / ("favorite-" + std::to_string(i) + ".url");
        WriteShortcut(favorite);
        favorites.push_back(std::move(favorite));
    }
    return favorites;
}
