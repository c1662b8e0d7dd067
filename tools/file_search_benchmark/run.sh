#!/usr/bin/env bash
# Times the favorites search against find over a tree of 100 000 files in 5 000 folders, one in
# five a shortcut. Builds the release tree first. Arguments go to hyperfine.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/packages.sh
qelvari_install_missing_packages hyperfine
qelvari_build >/dev/null
program="$PWD/$QELVARI_BUILD_DIR/tools/file_search_benchmark/qelvari-file-search-benchmark"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# 50 top folders of 99 subfolders each, and 20 files in every folder.
python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
def fill(folder):
    os.makedirs(folder)
    for i in range(20):
        name = ["site%02d.url", "Page%02d.URL"][i // 5 % 2] if i % 5 == 0 else "note%02d.txt"
        open(os.path.join(folder, name % i), "w").close()
for top in range(50):
    fill(os.path.join(root, "Folder%02d" % top))
    for sub in range(99):
        fill(os.path.join(root, "Folder%02d" % top, "sub%02d" % sub))
PY
echo "folders: $(find "$tree" -mindepth 1 -type d | wc -l), files: $(find "$tree" -type f | wc -l)"

# Both must list the same entries before their times mean anything.
if ! diff <("$program" "$tree" | sort) <(find "$tree" -iname '*.url' | sort) >/dev/null; then
    echo "the search and find disagree on $tree" >&2
    exit 1
fi
echo "shortcuts: $(find "$tree" -iname '*.url' | wc -l)"

hyperfine --warmup 3 -N "$@" \
    -n search "$program $tree" \
    -n find "find $tree -iname *.url"
