#!/usr/bin/env bash
# Times BLAKE3 over one cached file, ours (vorn_b3sum) beside b3sum, on one
# core (CPU time, user + system) and on all cores (wall time), and prints the
# ratios (above 1: ours is faster).
# Usage: bench/blake3.sh BUILD_DIR [FILE | SIZE_MIB]   (default: a 1024 MiB file)
# Needs hyperfine and b3sum (Debian packages of those names).
set -euo pipefail
build=${1:?usage: bench/blake3.sh BUILD_DIR [FILE | SIZE_MIB]}
ours=$build/bench/vorn_b3sum
source "$(dirname "$0")/cachedfile.sh"
require_tools hyperfine b3sum "$ours"
print_processor

cached_file "${2:-}"

[[ $("$ours" "$file" | cut -d' ' -f1) == $(b3sum --no-names "$file") ]] ||
    { echo "digests differ" >&2; exit 1; }

hyperfine --style basic --warmup 2 --runs 10 -N --export-json "$work/times.json" \
    "b3sum --num-threads 1 $file" "$ours --num-threads 1 $file" \
    "b3sum $file" "$ours $file" >/dev/null 2>&1
python3 - "$work/times.json" "$(stat -c %s "$file")" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
size_mb = int(sys.argv[2]) / 1e6
# Wall time: the best run, as slower ones waited for other work on the
# machine. CPU time: hyperfine reports the mean only.
cpu = [r["user"] + r["system"] for r in results]
wall = [min(r["times"]) for r in results]
print(f"{size_mb:.0f} MB, {len(results[0]['times'])} runs each")
print(f"one core  (CPU s)  b3sum {cpu[0]:.3f}  Vorn {cpu[1]:.3f}  ratio {cpu[0] / cpu[1]:.2f}")
print(f"all cores (wall s) b3sum {wall[2]:.3f}  Vorn {wall[3]:.3f}  ratio {wall[2] / wall[3]:.2f}")
PY
