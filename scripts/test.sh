#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite in a Release build,
# then the engine, controller and title tests under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORN_SANITIZE=ON -DVORN_ENGINE_ONLY=ON >/dev/null
cmake --build build-sanitize -j "$jobs" --target engine_tests controller_tests appversion_tests
(cd build-sanitize && ctest --output-on-failure -j "$jobs")
