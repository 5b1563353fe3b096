#!/usr/bin/env bash
# Times the window's hashing (CalcFile with the window's read size, and with
# the engine's default of 8192 bytes) beside vornsum on one cached file, in
# CPU time (user + system), for each algorithm named, and prints the ratios
# (above 1: the window path costs more).
# Usage: bench/window.sh BUILD_DIR [FILE | SIZE_MIB] [ALGORITHM...]
#        (default: a 1024 MiB file, MD5 and SHA256)
# Needs hyperfine; BUILD_DIR configured with -DVORN_BENCH=ON.
set -euo pipefail
build=${1:?usage: bench/window.sh BUILD_DIR [FILE | SIZE_MIB] [ALGORITHM...]}
window=$build/bench/vorn_windowhash
vornsum=$build/vornsum
source "$(dirname "$0")/cachedfile.sh"
require_tools hyperfine "$window" "$vornsum"

cached_file "${2:-}"
algorithms=("${@:3}")
[[ ${#algorithms[@]} -gt 0 ]] || algorithms=(MD5 SHA256)

for algorithm in "${algorithms[@]}"; do
    [[ $("$window" "$algorithm" "$file") == $("$vornsum" --upper -a "$algorithm" "$file" | cut -d' ' -f1) ]] ||
        { echo "$algorithm: digests differ" >&2; exit 1; }
    hyperfine --style basic --warmup 1 --runs 5 -N --export-json "$work/times.json" \
        "$vornsum -a $algorithm $file" "$window $algorithm $file" \
        "$window --chunk 8192 $algorithm $file" >/dev/null 2>&1
    python3 - "$work/times.json" "$algorithm" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
cpu = [r["user"] + r["system"] for r in results]
print(f"{sys.argv[2]:8} CPU s: vornsum {cpu[0]:.3f}  window {cpu[1]:.3f} (ratio {cpu[1] / cpu[0]:.2f})"
      f"  window at 8 KiB {cpu[2]:.3f} (ratio {cpu[2] / cpu[0]:.2f})")
PY
done
