#!/usr/bin/env bash
# Runs the benchmarks and prints, per algorithm, our throughput beside the
# fastest peer library's. Usage: bench/compare.sh BUILD_DIR [FILTER_REGEX]
set -euo pipefail
build=${1:?usage: bench/compare.sh BUILD_DIR [FILTER_REGEX]}
filter=${2:-.}
source "$(dirname "$0")/cachedfile.sh"
print_processor
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/vorn_bench" --benchmark_filter="$filter" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
    --benchmark_format=json >"$json"
python3 - "$json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    # Algorithm names may hold a slash themselves ("SHA512/256").
    kind, rest = b["run_name"].split("/", 1)
    algorithm, library = rest.rsplit("/", 1)
    rows.setdefault((kind, algorithm), {})[library] = b
print(f"{'':6} {'algorithm':13} {'Vorn':>12} {'best peer':>24} {'ratio':>6}")
for (kind, algorithm), libs in rows.items():
    ours = libs.get("Vorn")
    peers = {k: v for k, v in libs.items() if k != "Vorn"}
    if kind in ("Bulk", "Medium"):
        value = lambda b: b["bytes_per_second"] / 1e6
        unit, better = "MB/s", max
    else:
        value = lambda b: b["cpu_time"]
        unit, better = "ns", min
    ours_text = f"{value(ours):8.1f} {unit}" if ours else "-"
    if peers:
        name = better(peers, key=lambda k: value(peers[k]))
        best = value(peers[name])
        peer_text = f"{best:8.1f} {unit} {name}"
        ratio = (value(ours) / best if unit == "MB/s" else best / value(ours)) if ours else 0
        print(f"{kind:6} {algorithm:13} {ours_text:>12} {peer_text:>24} {ratio:6.2f}")
    else:
        print(f"{kind:6} {algorithm:13} {ours_text:>12} {'(no peer)':>24}")
PY
