#!/usr/bin/env bash
# Builds the release and the sanitizer builds and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset release -DMARCHLANDS_WERROR=ON >/dev/null
ninja -C build
(cd build && ctest --output-on-failure -j "$jobs")
cmake --preset asan -DMARCHLANDS_WERROR=ON >/dev/null
ninja -C build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
if [ -x tools/fuzz.sh ]; then bash tools/fuzz.sh; fi
