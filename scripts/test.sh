#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite in a Release build
# with g++ and again with clang++, both with warnings as errors, the
# readers of outside text (vornsum's checksum lines, the clear-signed block
# splitter, the window's paste reducer and the claims of the checksum files
# beside a download) under libFuzzer for a bounded time each, the engine tests
# (the read-ahead thread among them), the controller tests (the worker that
# hashes for the window) and the checks of a whole checksum file (its jobs,
# and the view's worker) under ThreadSanitizer, the same and the title tests
# under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the engine and vornsum cross-built for arm64, s390x and i386 and tested
# under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The engine's insides are its own: nothing but the engine and its tests
# includes hashes/ or lanes/.
if grep -rnE '#include "(\.\./)*(hashes|lanes)/' --include='*.cpp' --include='*.h' \
        --exclude-dir=engine --exclude-dir='build*' .; then
    echo "the lines above include the engine's private headers" >&2
    exit 1
fi
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-clang -j "$jobs"
(cd build-clang && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DVORN_ENGINE_ONLY=ON -DVORN_FUZZ=ON >/dev/null
# Each reader of outside text for 20 seconds: target, seeds.
fuzz_targets=(sumlines_fuzz:seeds clearsigned_fuzz:seeds-clearsigned beside_fuzz:seeds-sources
              paste_fuzz:seeds-sources signatures_fuzz:seeds-signatures)
cmake --build build-fuzz -j "$jobs" --target "${fuzz_targets[@]%%:*}"
for entry in "${fuzz_targets[@]}"; do
    target=${entry%%:*}
    mkdir -p "build-fuzz/corpus-$target"
    echo "Fuzzing $target for 20 seconds"
    "build-fuzz/tests/$target" -max_total_time=20 -max_len=4096 -rss_limit_mb=512 -timeout=10 \
        -print_final_stats=1 "build-fuzz/corpus-$target" "tests/fuzz/${entry#*:}" 2>&1 | tail -n 60
done

# Qt is not built for ThreadSanitizer and its own threads would be reported,
# so the window's tests stay out; the worker and its cancel are Qt-free.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORN_TSAN=ON -DVORN_ENGINE_ONLY=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target engine_tests controller_tests checking_tests checkview_tests
(cd build-tsan && ctest --output-on-failure -j "$jobs" -L "engine|controller|checking")

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORN_SANITIZE=ON -DVORN_ENGINE_ONLY=ON >/dev/null
cmake --build build-sanitize -j "$jobs" --target engine_tests controller_tests checking_tests checkview_tests appversion_tests
# The signature checks need vornsum and gpgv, and stay with the full builds.
(cd build-sanitize && ctest --output-on-failure -j "$jobs" -E '_NOT_BUILT$|^signatures_tests$')

# Other Debian architectures: arm64 on an emulated processor with every
# extension (its ARMv8 SHA paths must be the ones chosen), big-endian s390x,
# and i386. Debian's cross compilers build the engine, vornsum and their tests,
# GoogleTest from its sources; qemu-user runs each test program once.
for target in aarch64 s390x i686; do
    cmake -S . -B "build-$target" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_WERROR=ON \
        -DVORN_ENGINE_ONLY=ON -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$target-linux-gnu.cmake" \
        -DVORN_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
    cmake --build "build-$target" -j "$jobs" --target engine_tests cli_tests vornsum
    # i386 programs run on the kernel's own 32-bit support, which some x86-64
    # kernels are built without: there the build alone is checked.
    if [[ $target == i686 ]] && ! /usr/i686-linux-gnu/lib/ld-linux.so.2 --version >/dev/null 2>&1; then
        echo "This kernel runs no 32-bit programs: the i686 build is built, not run"
        continue
    fi
    expected_level=()
    [[ $target == aarch64 ]] && expected_level=(VORN_TEST_EXPECT_CPU_LEVEL=armv8)
    (cd "build-$target" && env "${expected_level[@]}" ctest --output-on-failure -j "$jobs" \
        -R '^(engine|cli)_tests$')
done
