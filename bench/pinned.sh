#!/usr/bin/env bash
# CPU time of vornsum on one cached file, pinned to one core and free to use
# every core, per algorithm hashed on one thread: the reading rule may hand
# the reading to a second thread only where that costs little CPU time.
# The two take turns, round after round, and each keeps its best wall time
# and its least CPU time (user + system): the machine's speed may drift
# between runs. Prints them, and the free run's CPU time as a share of the
# pinned run's.
# Usage: bench/pinned.sh BUILD_DIR [FILE | SIZE_MIB] [ROUNDS] [ALGORITHM...]
#        (default: 256 MiB, 5 rounds; every algorithm of `vornsum --list` but BLAKE3,
#        which hashes on every core by design)
# Needs taskset.
set -euo pipefail
build=${1:?usage: bench/pinned.sh BUILD_DIR [FILE | SIZE_MIB] [ROUNDS] [ALGORITHM...]}
vornsum=$(realpath "$build/vornsum")
source "$(dirname "$0")/cachedfile.sh"
require_tools taskset python3 "$vornsum"
print_processor

cached_file "${2:-256}"
rounds=${3:-5}
algorithms=("${@:4}")
if [[ ${#algorithms[@]} -eq 0 ]]; then
    mapfile -t algorithms < <("$vornsum" --list | awk 'NR > 1 && /^[A-Z]/ && $2 ~ /^[0-9]+$/ && $1 != "BLAKE3" {print $1}')
fi
pin="taskset -c $(taskset -pc $$ | sed "s/.*: //; s/[,-].*//")"

echo "$(($(stat -c %s "$file") >> 20)) MiB, pinned and free in turn, $rounds rounds: best wall s / least CPU s; free CPU ÷ pinned CPU"
python3 - "$file" "$rounds" "$pin" "$vornsum" "${algorithms[@]}" <<'PY'
import os, resource, subprocess, sys, time
file, rounds, pin, vornsum, *algorithms = sys.argv[1:]

def run(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

for algorithm in algorithms:
    commands = {"pinned": pin.split() + [vornsum, "-a", algorithm, file],
                "free": [vornsum, "-a", algorithm, file]}
    best = {}
    for round in range(int(rounds) + 1):
        for name, command in commands.items():
            wall, cpu = run(command)
            if round > 0:  # the first round warms up
                w, c = best.get(name, (wall, cpu))
                best[name] = (min(w, wall), min(c, cpu))
    (pw, pc), (fw, fc) = best["pinned"], best["free"]
    print(f"  {algorithm:13} pinned {pw:.3f} / {pc:.3f}  free {fw:.3f} / {fc:.3f}  CPU {fc / pc:.2f}")
PY
