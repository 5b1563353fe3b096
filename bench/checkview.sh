#!/usr/bin/env bash
# Wall times of a whole checksum file checked as the checksum-file view checks
# it (vorn_checkview: its settings, worker and rows, without the window),
# beside `vornsum -c` and `sha256sum -c` on the same cached files:
#  (a) 1,000 files of 1 MiB;
#  (b) 10,000 files of 1 KiB.
# Best of a few runs each: the machine may be shared.
# Usage: bench/checkview.sh BUILD_DIR [RUNS]   (a build with -DVORN_BENCH=ON)
set -euo pipefail
build=${1:?usage: bench/checkview.sh BUILD_DIR [RUNS]}
runs=${2:-5}
vornsum=$(realpath "$build/vornsum")
view=$(realpath "$build/bench/vorn_checkview")
source "$(dirname "$0")/cachedfile.sh"
require_tools hyperfine sha256sum python3 "$vornsum" "$view"
print_processor

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

best() { # the best wall time of each command, in order
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/t.json" "$@" \
        >/dev/null 2>&1
    python3 - "$work/t.json" <<'PY'
import json, sys
print(*("%.3f" % min(r["times"]) for r in json.load(open(sys.argv[1]))["results"]))
PY
}

# A folder of count files of size bytes each and its SHA256SUMS, in the page cache.
release() {
    local folder=$work/$1 count=$2 size=$3
    mkdir "$folder"
    python3 - "$folder" "$count" "$size" <<'PY'
import os, sys
folder, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(count):
    with open(os.path.join(folder, "f%05d" % i), "wb") as f:
        f.write(os.urandom(size))
PY
    (cd "$folder" && find . -name 'f*' -printf '%P\n' | sort | xargs sha256sum >SHA256SUMS)
    cat "$folder"/f* >/dev/null
}

for route in "1000 1048576 1,000 files of 1 MiB" "10000 1024 10,000 files of 1 KiB"; do
    read -r count size label <<<"$route"
    release "r$count" "$count" "$size"
    sums=$work/r$count/SHA256SUMS
    "$view" "$sums" >/dev/null || { echo "the view's check failed" >&2; exit 1; }
    read -r v c s < <(best "$view $sums" "cd $work/r$count && $vornsum -c --quiet SHA256SUMS" \
        "cd $work/r$count && sha256sum -c --quiet SHA256SUMS")
    ratio=$(python3 -c 'import sys; v, c = map(float, sys.argv[1:]); print(f"{v / c:.2f}")' "$v" "$c")
    echo "$label (wall s, best of $runs): view $v  vornsum -c $c  sha256sum -c $s  view/vornsum $ratio"
done
