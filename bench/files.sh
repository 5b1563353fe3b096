#!/usr/bin/env bash
# Wall times of vornsum on cached files beside the tools a user has:
#  (a) one file of 512 MiB per algorithm, beside `cat FILE >/dev/null`;
#  (b) 256 files of 4 MiB per algorithm, beside md5sum-style tools under
#      `xargs -P 2`, `rhash -r` and `openssl dgst`, with the ratio to the
#      fastest of them (above 1: vornsum is faster);
#  (c) one small file.
# Best of a few runs each: the machine may be shared.
# Usage: bench/files.sh BUILD_DIR [RUNS]   (needs hyperfine, rhash, openssl)
set -euo pipefail
build=${1:?usage: bench/files.sh BUILD_DIR [RUNS]}
runs=${2:-5}
vornsum=$(realpath "$build/vornsum")
source "$(dirname "$0")/cachedfile.sh"
require_tools hyperfine rhash openssl python3 "$vornsum"
print_processor

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((512 << 20)) /dev/urandom >"$work/large.bin"
mkdir "$work/many"
for i in $(seq -w 1 256); do head -c $((4 << 20)) /dev/urandom >"$work/many/f$i"; done
head -c 1000 /dev/urandom >"$work/small.bin"
cat "$work/large.bin" "$work/many"/* >/dev/null # into the page cache

best() { # the best wall time of each command (run by the shell, for globs), in order
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/t.json" "$@" \
        >/dev/null 2>&1
    python3 - "$work/t.json" <<'PY'
import json, sys
print(*("%.3f" % min(r["times"]) for r in json.load(open(sys.argv[1]))["results"]))
PY
}

echo "(a) one cached 512 MiB file: vornsum vs cat (wall s, best of $runs)"
read -r cat_time < <(best "cat $work/large.bin")
for algorithm in MD5 SHA1 SHA256 SHA512 Panama; do
    read -r ours < <(best "$vornsum -a $algorithm $work/large.bin")
    echo "  $algorithm vornsum $ours  cat $cat_time"
done

echo "(b) 256 cached files of 4 MiB (wall s, best of $runs; ratio = fastest peer / vornsum)"
cd "$work/many"
for pair in MD5:md5 MD4:md4 SHA1:sha1 SHA256:sha256 RipeMD160:ripemd160 SHA512:sha512; do
    ours=${pair%%:*} name=${pair##*:}
    coreutils=${name}sum
    command -v "$coreutils" >/dev/null || coreutils="rhash --$name"
    openssl="openssl dgst"
    # OpenSSL 3 keeps MD4 in its legacy provider.
    [ "$name" = md4 ] && openssl="openssl dgst -provider legacy -provider default"
    read -r v x r o < <(best "$vornsum -a $ours f*" \
        "sh -c 'ls | xargs -P 2 -n 16 $coreutils >/dev/null'" \
        "rhash --$name -r ." "$openssl -$name f*")
    ratio=$(python3 -c 'import sys; v, *p = map(float, sys.argv[1:]); print(f"{min(p) / v:.2f}")' \
        "$v" "$x" "$r" "$o")
    echo "  $ours vornsum $v  xargs -P 2 $x  rhash $r  openssl $o  ratio $ratio"
done

echo "(c) one small file (wall s, best of $runs)"
read -r small < <(best "$vornsum -a MD5 $work/small.bin")
echo "  MD5 vornsum $small"
