// qelvari-benchmark: the whole job against the demo site spread over many loopback addresses,
// through the terminal runner, as a user would run it. Prints favorites per second against two
// ideal wall times (every exchange at the site's latency, and each browser fetch at the median
// time of one navigation measured in the same run), the program's own peak memory and CPU time,
// and the peak memory of the browser tree.

#include "navigation_timing.h"
#include "tarn/platform/module_path.h"
#include "testkit/demo_favorites.h"
#include "testkit/demo_site.h"
#include "testkit/number_list.h"
#include "testkit/run_child.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    int favorites = 2000;
    int sites = 200;
    int latencyMs = 20;
    int hosts = 50;
    std::vector<int> connects = {1, 4, 16};
};

struct Workspace {
    fs::path root;
    fs::path runner;
};

Workspace MakeWorkspace() {
    std::string pattern = (fs::temp_directory_path() / "qelvari-benchmark-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    Workspace workspace{pattern, fs::path(pattern) / "qelvari-run"};
    // A copy of the runner, so that its settings file and log are the benchmark's own.
    fs::copy_file(fs::path(tarn::GetModulePath()).parent_path() / "qelvari-run", workspace.runner);
    return workspace;
}

void WriteSettings(const fs::path& file, int connect, bool analyzeHtml) {
    std::ofstream out(file, std::ios::trunc);
    out << "[Favicon]\nDefaultFolder=1\nUseUserFolder=0\nAnalyzeHtml=" << (analyzeHtml ? 1 : 0)
        << "\nAnalyzeFound=1\nSaveFaviconURL=0\nCreateLog=0\nUseOutputFolder=0\nConnect=" << connect
        << "\nTimeout=10\n";
}

ChildRun RunOnce(const Workspace& workspace, const DemoSite& site, const std::string& name,
                 const DemoTreeOptions& tree, int connect) {
    const fs::path home = workspace.root / name / "home";
    fs::remove_all(workspace.root / name);
    WriteDemoFavorites(site, home / "Favorites", tree);
    WriteSettings(workspace.root / "qelvari.ini", connect, true);
    const fs::path cache = workspace.root / name / "cache";
    const ChildRun run = RunChild(workspace.runner, {},
                                  {{"HOME", home.string()},
                                   {"XDG_DATA_DIRS", (workspace.root / "none").string()},
                                   {"XDG_CACHE_HOME", cache.string()}},
                                  true);
    if (run.exitCode != 0) {
        std::cerr << "run " << name << " ended with " << run.exitCode << ":\n" << run.output;
    }
    return run;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::vector<int> values = test::ParseNumberList(argv[i + 1]);
        if (values.empty()) {
            throw std::runtime_error("bad value for " + std::string(name));
        }
        if (name == "--favorites") {
            options.favorites = values.front();
        } else if (name == "--sites") {
            options.sites = values.front();
        } else if (name == "--hosts") {
            options.hosts = values.front();
        } else if (name == "--latency") {
            options.latencyMs = values.front();
        } else if (name == "--connect") {
            options.connects = values;
        } else {
            throw std::runtime_error("unknown option " + std::string(name));
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) try {
    const Options options = ParseOptions(argc, argv);
    const Workspace workspace = MakeWorkspace();
    DemoSite site({0, std::chrono::milliseconds(options.latencyMs), {}, options.hosts, {}});

    // One worker's icon navigations against the same site, alone on the machine, in a profile
    // of their own.
    ::setenv("XDG_CACHE_HOME", (workspace.root / "probe-cache").c_str(), 1);
    std::vector<std::string> probes;
    for (int i = 0; i < options.hosts; ++i) {
        probes.push_back(site.HostUrl(i, "/icons/probe-" + std::to_string(i) + ".ico"));
    }
    const double navigation = Percentile(NavigationSeconds(probes), 0.5);

    std::printf("%d favorites naming %d icon URLs on %d sites, %d ms per response, "
                "median browser navigation %.3f s\n\n",
                options.favorites, options.sites, site.Hosts(), options.latencyMs, navigation);
    std::printf("%8s %9s %9s %6s %9s %6s %10s %12s %10s %14s %14s\n", "connect", "wall s",
                "ideal s", "ratio", "browser s", "ratio", "fav/s", "program MiB", "CPU s",
                "browser MiB", "browser CPU s");
    const DemoTreeOptions spread{options.favorites, options.sites, false, true};
    for (const int connect : options.connects) {
        const ChildRun run =
            RunOnce(workspace, site, "connect-" + std::to_string(connect), spread, connect);
        const double latency = options.latencyMs / 1000.0;
        // Each page once, each distinct icon twice (the download and the browser's fetch).
        const double ideal = (options.favorites + 2.0 * options.sites) * latency / connect;
        // The same with each browser fetch at the time a navigation takes.
        const double browserIdeal =
            ((options.favorites + options.sites) * latency + options.sites * navigation) / connect;
        std::printf("%8d %9.2f %9.2f %6.2f %9.2f %6.2f %10.1f %12.1f %10.2f %14.1f %14.2f\n",
                    connect, run.wall.count(), ideal, run.wall.count() / ideal, browserIdeal,
                    run.wall.count() / browserIdeal, options.favorites / run.wall.count(),
                    run.maxRssMiB, run.cpu.count(), run.peakBrowserPssMiB, run.browserCpu.count());
    }

    // Every icon already in the run's cache after the first favorite: the program's own cost.
    DemoSite fastSite({0, std::chrono::milliseconds(0), {}, 1, {}});
    const DemoTreeOptions oneSite{options.favorites, 1, false, true};
    const ChildRun cached = RunOnce(workspace, fastSite, "one-site", oneSite, 4);
    std::printf("\nOne site, %d favorites, no latency: CPU %.2f s, wall %.2f s, program %.1f MiB\n",
                options.favorites, cached.cpu.count(), cached.wall.count(), cached.maxRssMiB);
    const DemoTreeOptions manyFavorites{options.favorites * 5, 1, false, true};
    const ChildRun large = RunOnce(workspace, fastSite, "one-site-large", manyFavorites, 4);
    std::printf("One site, %d favorites: program %.1f MiB, %.0f bytes more per favorite\n",
                manyFavorites.count, large.maxRssMiB,
                (large.maxRssMiB - cached.maxRssMiB) * 1024 * 1024 /
                    (manyFavorites.count - options.favorites));
    fs::remove_all(workspace.root);
    return 0;
} catch (const std::exception& error) {
    std::cerr << "qelvari-benchmark: " << error.what() << "\n";
    return 1;
}
