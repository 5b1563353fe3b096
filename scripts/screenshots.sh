#!/usr/bin/env bash
# Writes screenshots of the window as PNG files for review (default folder:
# screenshots/): at start, after a match, after a mismatch, after an error,
# the error box, the window widened as when maximised, and the signature lines
# of a signed, an unknown-key and a changed checksum file.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target gui_screenshots
QT_QPA_PLATFORM=offscreen build/tests/gui_screenshots "${1:-screenshots}"
