#!/usr/bin/env bash
# Builds the verifier and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no display to show the window on." >&2
    echo "Run it in a desktop session, or under a virtual display: xvfb-run -a scripts/run.sh" >&2
    exit 1
fi

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target VornChecksumVerifier
exec build/VornChecksumVerifier
