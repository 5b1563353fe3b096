#!/usr/bin/env bash
# Times the window's road from a published checksum to its final verdict, by
# every route (pasted before or during the read, on the clipboard, in a
# SHA256SUMS beside the file, right or wrong, or beside it a disagreeing
# NAME.md5, or signed in a SHA256SUMS.sign or a NAME.sig beside it, by a key
# made for the run and trusted for it), through the controller and the
# window's hashing worker, beside sha256sum and md5sum on the same cached
# file in the same run. Each route should end within the time of the one
# algorithm its checksum calls for plus 0.5 s, and a wrong checksum within
# 1.3 times the right one's.
# Usage: bench/verdict.sh BUILD_DIR [FILE | SIZE_MIB]   (default: a 1024 MiB file)
# Needs hyperfine; BUILD_DIR configured with -DVORN_BENCH=ON.
set -euo pipefail
build=${1:?usage: bench/verdict.sh BUILD_DIR [FILE | SIZE_MIB]}
verdict=$build/bench/vorn_verdict
source "$(dirname "$0")/cachedfile.sh"
require_tools hyperfine sha256sum md5sum gpg gpgv "$verdict"

cached_file "${2:-}"
# The signed route's key, in a home of the run's own.
gpg_home=$work/gpg
mkdir -m 700 "$gpg_home"
gpg --homedir "$gpg_home" --batch --quiet --passphrase '' \
    --quick-gen-key 'Verdict Bench <bench@example.org>' ed25519 sign never 2>/dev/null
gpg --homedir "$gpg_home" --export >"$work/bench-key.gpg"
hyperfine --style basic --warmup 1 --runs 3 -N --export-json "$work/tools.json" \
    "sha256sum $file" "md5sum $file" >/dev/null 2>&1
"$verdict" "$file" "$gpg_home" "$work/bench-key.gpg" >"$work/routes.tsv"
gpgconf --homedir "$gpg_home" --kill all
python3 - "$work/tools.json" "$work/routes.tsv" <<'PY'
import json, sys
tools = {r["command"].split()[0]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
tool_of = {"SHA256": "sha256sum", "MD5": "md5sum"}
print(f"sha256sum {tools['sha256sum']:.2f} s, md5sum {tools['md5sum']:.2f} s on the same file\n")
print(f"{'route':48} {'verdict':15} {'seconds':>7} {'limit':>6}")
seconds = {}
for line in open(sys.argv[2]):
    name, algorithm, took, verdict = line.rstrip("\n").split("\t")
    took = float(took)
    seconds[name] = took
    limit = tools[tool_of[algorithm]] + 0.5
    print(f"{name:48} {verdict:15} {took:7.2f} {limit:6.2f}  {'ok' if took <= limit else 'OVER'}")
for wrong, right in [("a wrong SHA-256 pasted, then the file", "SHA-256 pasted, then the file"),
                     ("a wrong MD5 pasted, then the file", "MD5 pasted, then the file")]:
    ratio = seconds[wrong] / seconds[right]
    print(f"{wrong}: {ratio:.2f} x the right one's {'ok' if ratio <= 1.3 else 'OVER'}")
PY
