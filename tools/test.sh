#!/usr/bin/env bash
# Builds the release and the sanitizer builds, runs every test in both, then the fuzz targets.
# The release build has the play command's flags, so that after playing nothing is compiled again;
# warnings are errors in the sanitizer build, which compiles the same code.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

bash tools/check_layers.sh
cmake --preset release >/dev/null
ninja -C build
(cd build && ctest --output-on-failure -j "$jobs") | tee -a "$log"
cmake --preset asan >/dev/null
ninja -C build-asan
# Leaks are checked; only the system libraries' own are suppressed.
supp="$PWD/tools/lsan.supp"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs") | tee -a "$log"
if [ "${SKIP_FUZZ:-}" != 1 ]; then bash tools/fuzz.sh; fi

# One closing line for both test runs.
awk '/tests passed, [0-9]+ tests failed out of/ { failed += $4; total += $NF }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$log"
