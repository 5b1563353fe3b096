#!/usr/bin/env bash
# Builds the verifier and vornsum (build/vornsum), then starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target VornChecksumVerifier vornsum
echo "vornsum is build/vornsum; try: build/vornsum -a SHA256 README.md"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no display to show the window on." >&2
    echo "Run it in a desktop session, or under a virtual display: xvfb-run -a scripts/run.sh" >&2
    exit 1
fi
exec build/VornChecksumVerifier
