// qelvari-demo-site: serves synthetic sites on 127.0.0.1 and writes a Favorites tree that points
// at them, so that the icon collection can be tried without touching anyone's own favorites.

#include "testkit/demo_favorites.h"
#include "testkit/demo_site.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <signal.h>
#include <string_view>

namespace {

constexpr std::string_view USAGE =
    "Usage: qelvari-demo-site [--port N] [--latency MS] [--hosts N] [--tls DIR]\n"
    "                         [--favorites DIR [--count N] [--sites N] [--absolute-only]\n"
    "                         [--no-silent]]\n"
    "Serves synthetic sites on 127.0.0.1 until Ctrl-C; with --hosts N, the same sites on\n"
    "127.0.0.1 to 127.0.0.N (each address a distinct site for a browser). With --favorites, first\n"
    "writes a tree of N shortcut files (default 40) pointing at them, sharing N absolute-link\n"
    "sites (default 5), which are spread over the addresses. With --tls, also serves an HTTPS\n"
    "site whose certificates are made in DIR; clients reach it by trusting DIR/authority.pem.\n";

// Returns nullopt for an empty string, for trailing text such as "12ms", for a value beyond int's
// range (from_chars reports result_out_of_range) and for a negative number; "0" passes.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Prints the message and then the usage to standard error, and returns exit status 2 so that main
// can return the result directly.
int Fail(std::string_view message) {
    std::cerr << "qelvari-demo-site: " << message << "\n" << USAGE;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    DemoSite::Options siteOptions;
    DemoTreeOptions treeOptions;
    std::optional<std::filesystem::path> favorites;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        // Reads the next argument and advances i only when there is one. With no next argument it
        // parses an empty view, which Number rejects, so a trailing "--port" fails with "needs a
        // number" instead of reading past argv.
        auto value = [&]() { return Number(hasValue ? argv[++i] : ""); };
        if (argument == "--help") {
            std::cout << USAGE;
            return 0;
        } else if (argument == "--absolute-only") {
            treeOptions.absoluteOnly = true;
        } else if (argument == "--no-silent") {
            treeOptions.silentSite = false;
        } else if (argument == "--favorites" && hasValue) {
            // Without a following argument, --favorites and --tls fall through to the last branch
            // and are reported as unknown arguments.
            favorites = argv[++i];
        } else if (argument == "--tls" && hasValue) {
            siteOptions.tlsFolder = argv[++i];
        } else if (argument == "--port" || argument == "--latency" || argument == "--count" ||
                   argument == "--sites" || argument == "--hosts") {
            // The value is parsed before the option is dispatched, so one error message covers all
            // five numeric options.
            const std::optional<int> number = value();
            if (!number) {
                return Fail(std::string(argument) + " needs a number");
            }
            if (argument == "--port") {
                siteOptions.port = *number;
            } else if (argument == "--latency") {
                siteOptions.latency = std::chrono::milliseconds(*number);
            } else if (argument == "--hosts") {
                siteOptions.hosts = *number;
            } else if (argument == "--count") {
                treeOptions.count = *number;
            } else {
                // Only --sites reaches this branch, because the outer condition admits just five
                // names.
                treeOptions.distinctSites = *number;
            }
        } else {
            return Fail("unknown argument " + std::string(argument));
        }
    }

    // Ctrl-C is waited for rather than handled, so the server shuts down in order.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is set before DemoSite is built, so any thread it starts afterwards inherits it.
    // SIGINT and SIGTERM then stay pending until sigwait below takes them, and main leaves the try
    // block normally, which runs the site's destructor.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        DemoSite site(siteOptions);
        if (favorites) {
            // The tree is written only after the site exists, because its shortcuts point at the
            // site's addresses.
            const auto written = WriteDemoFavorites(site, *favorites, treeOptions);
            std::cout << "Wrote " << written.size() << " favorites to " << favorites->string()
                      << "\n";
        }
        // A secure port of zero is taken to mean no HTTPS site, so this line appears only with
        // --tls.
        if (site.SecurePort() != 0) {
            std::cout << "HTTPS site " << site.SecureUrl("/") << ", trusting "
                      << site.Authority().string() << "\n";
        }
        std::cout << "Serving " << site.Url("/") << " (silent site on port " << site.SilentPort()
                  << "); Ctrl-C stops." << std::endl;
        int received = 0;
        // Returns when either blocked signal arrives. Leaving the scope then destroys the site
        // before main returns 0.
        sigwait(&stopSignals, &received);
    } catch (const std::exception& error) {
        // A failure while building the site or writing the tree exits with status 2 and the usage
        // text.
        return Fail(error.what());
    }
    return 0;
}
