#pragma once

#include <filesystem>
#include <string>
#include <vector>

class DemoSite;

// The kinds of favorite the demo site offers, in the order the demo tree cycles through them.
enum class DemoKind {
    AbsoluteLink,   // the page links its icon with an absolute URL
    RecordedIcon,   // the same, and the shortcut already records the icon URL
    RelativeLink,   // the page links "/icons/rel.ico", on the page's own site
    Guessed,        // no link: favicon.ico in the page's folder
    ErrorPage,      // the linked icon is a 404 HTML page
    GifPicture,     // the linked icon is a GIF picture
    SlowSite,       // the page answers only after a delay
    SilentSite,     // the server accepts and never answers (written once, when wanted)
    SecureSite,     // an HTTPS page with a relative link (written once, when the site has one)
    BasedIcon,      // rel="icon" "/favicon.ico" under a base on another host
    SizedIcons,     // rel="icon" links of several sizes: the 32 px one
    TouchIcons,     // touch icons only: the largest up to 192 px
    MissingBestFit, // the best-fitting icon is missing: the next one
    ScalableIcon,   // only a scalable picture
    DeepPage,       // no link deep in a site: the root's favicon.ico
};

struct DemoFavorite {
    std::filesystem::path file;
    DemoKind kind;
    std::string pageUrl;
    std::string iconUrl; // the URL the analysis should arrive at; empty when none
};

struct DemoTreeOptions {
    int count = 40;            // shortcut files written
    int distinctSites = 5;     // absolute-link sites shared among the favorites of those kinds
    bool silentSite = true;    // one favorite of the site that never answers
    bool absoluteOnly = false; // every favorite links an absolute icon URL (for benchmarks)
};

// Writes the favorites into folder (one subfolder per kind) and says what each one is.
std::vector<DemoFavorite> WriteDemoFavorites(const DemoSite& site,
                                             const std::filesystem::path& folder,
                                             const DemoTreeOptions& options);
