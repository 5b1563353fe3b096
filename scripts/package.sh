#!/usr/bin/env bash
# Builds the Debian package of both programs into build/ and checks it with
# lintian: build/vorn-checksum-verifier_VERSION_ARCH.deb, to be installed with
# apt install ./build/vorn-checksum-verifier_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --package
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target VornChecksumVerifier vornsum compressed_docs
(cd build && cpack -G DEB >/dev/null)
package=$(ls -t build/vorn-checksum-verifier_*.deb | head -n 1)
lintian --fail-on error "$package"
echo "$package"
