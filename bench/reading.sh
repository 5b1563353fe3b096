#!/usr/bin/env bash
# Times reading one cached file, apart from hashing and with it:
#  (a) reading alone: dd, a plain read loop into a buffer at a page boundary
#      and 16, 64 bytes past one, per chunk size, and the engine's reading
#      inline and read ahead, and the file mapped with every page touched;
#  (b) reading and hashing, per algorithm, inline and read ahead, each pinned
#      to one core and free to use all: the best wall time and the mean CPU
#      time (user + system), with read ahead's share of inline's.
# Usage: bench/reading.sh BUILD_DIR [FILE | SIZE_MIB] [ALGORITHM...]
#        (default: a 512 MiB file; MD4 SHA1 SHA256 MD5 SHA512 Panama Whirlpool)
# Needs hyperfine and dd; BUILD_DIR configured with -DVORN_BENCH=ON.
set -euo pipefail
build=${1:?usage: bench/reading.sh BUILD_DIR [FILE | SIZE_MIB] [ALGORITHM...]}
reader=$(realpath "$build/bench/vorn_readfile")
source "$(dirname "$0")/cachedfile.sh"
require_tools hyperfine dd taskset python3 "$reader"
print_processor

cached_file "${2:-512}"
algorithms=("${@:3}")
[[ ${#algorithms[@]} -gt 0 ]] || algorithms=(MD4 SHA1 SHA256 MD5 SHA512 Panama Whirlpool)
pin="taskset -c $(taskset -pc $$ | sed "s/.*: //; s/[,-].*//")"

# One line per command: the best wall time and the mean CPU time, in seconds.
times() {
    hyperfine --style none --warmup 1 --runs 5 -N --export-json "$work/t.json" "$@" \
        >/dev/null 2>&1
    python3 - "$work/t.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"{min(r['times']):.3f} {r['user'] + r['system']:.3f}")
PY
}

echo "(a) reading alone, $(($(stat -c %s "$file") >> 20)) MiB (wall s / CPU s, pinned to one core)"
for chunk in 8192 65536 262144 1048576 4194304; do
    mapfile -t row < <(times "$pin dd if=$file of=/dev/null bs=$chunk" \
        "$pin $reader loop $chunk 0 $file" "$pin $reader loop $chunk 16 $file" \
        "$pin $reader loop $chunk 64 $file" "$pin $reader inline $chunk $file" \
        "$reader ahead $chunk $file")
    printf '  chunk %7d  dd %s  loop@0 %s  loop@16 %s  loop@64 %s  inline %s  ahead (free) %s\n' \
        "$chunk" "${row[0]/ //}" "${row[1]/ //}" "${row[2]/ //}" "${row[3]/ //}" \
        "${row[4]/ //}" "${row[5]/ //}"
done

mapfile -t row < <(times "$pin $reader map $file")
echo "  mapped (MAP_POPULATE), a byte of every page read: ${row[0]/ //}"

echo "(b) reading and hashing in 256 KiB chunks (wall s / CPU s; ahead ÷ inline)"
for algorithm in "${algorithms[@]}"; do
    for where in pinned free; do
        prefix=
        [[ $where == pinned ]] && prefix="$pin "
        mapfile -t row < <(times "$prefix$reader inline 262144 $file $algorithm" \
            "$prefix$reader ahead 262144 $file $algorithm")
        python3 - "$algorithm" "$where" "${row[@]}" <<'PY'
import sys
algorithm, where, inline, ahead = sys.argv[1:]
(iw, ic), (aw, ac) = (map(float, t.split()) for t in (inline, ahead))
print(f"  {algorithm:10} {where:6} inline {iw:.3f} / {ic:.3f}  ahead {aw:.3f} / {ac:.3f}"
      f"  wall {aw / iw:.2f}  CPU {ac / ic:.2f}")
PY
    done
done
