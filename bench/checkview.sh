#!/usr/bin/env bash
# Wall times of a whole checksum file checked as the checksum-file view checks
# it, beside `vornsum -c` and `sha256sum -c` on the same cached files:
#  (a) 1,000 files of 1 MiB;
#  (b) 10,000 files of 1 KiB.
# The view is timed twice: its check without the window (vorn_checkview: its
# settings, worker and rows), and in its window as a user opens it
# (vorn_checkview_window, offscreen: from the main window's link, the checksum
# file chosen and hashed there, to the view's verdict). The commands take
# turns, round after round, and each keeps its best time: the machine may be
# shared, and its load drifts.
# Usage: bench/checkview.sh BUILD_DIR [ROUNDS]   (a build with -DVORN_BENCH=ON)
set -euo pipefail
build=${1:?usage: bench/checkview.sh BUILD_DIR [ROUNDS]}
rounds=${2:-7}
vornsum=$(realpath "$build/vornsum")
view=$(realpath "$build/bench/vorn_checkview")
window=$(realpath "$build/bench/vorn_checkview_window")
source "$(dirname "$0")/cachedfile.sh"
require_tools sha256sum python3 "$vornsum" "$view" "$window"
print_processor

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

# Best wall times in folder, in rounds taking turns: the view without and
# with its window, vornsum -c and sha256sum -c; then the ratios to vornsum -c.
best() {
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} python3 - "$1" "$rounds" "$view" "$window" \
        "$vornsum" <<'PY'
import subprocess, sys, time
folder, rounds, view, window, vornsum = sys.argv[1:]
commands = {
    "view": [view, "SHA256SUMS"],
    "window": [window, "SHA256SUMS"],
    "vornsum -c": [vornsum, "-c", "--quiet", "SHA256SUMS"],
    "sha256sum -c": ["sha256sum", "-c", "--quiet", "SHA256SUMS"],
}
best = {}
for round in range(int(rounds) + 1):
    for name, command in commands.items():
        start = time.perf_counter()
        done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"{name} failed: {done.stdout}{done.stderr}")
        if name == "window":  # its own measure, from the link
            elapsed = float(done.stdout.split()[0])
        if round > 0:  # the first round warms up
            best[name] = min(best.get(name, elapsed), elapsed)
times = "  ".join(f"{name} {seconds:.3f}" for name, seconds in best.items())
ratios = "  ".join(f"{name}/vornsum {best[name] / best['vornsum -c']:.2f}"
                   for name in ("view", "window"))
print(f"{times}  {ratios}")
PY
}

for route in "1000 1048576 1,000 files of 1 MiB" "10000 1024 10,000 files of 1 KiB"; do
    read -r count size label <<<"$route"
    release "r$count" "$count" "$size"
    echo "$label (wall s, best of $rounds): $(best "$work/r$count")"
done
