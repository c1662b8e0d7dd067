#include "tarn/search/file_find.h"

#include <cstdio>
#include <string>

// Prints the full path of every "*.url" entry beneath the folder, one a line, like
// find FOLDER -iname '*.url' does, so that both can be timed over the same output.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    tarn::NFindPathSet pathSet;
    pathSet.Add(argv[1], "*.url", true);
    tarn::NFileFind finder;
    if (!finder.Search(pathSet)) {
        return 1;
    }
    for (const std::string& path : finder.found) {
        std::fputs(path.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
