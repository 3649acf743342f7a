#!/usr/bin/env bash
# Builds everything and runs all tests, in build-test/ (so that build/ stays
# the Release build that `cmake --install build` installs).
# Usage: scripts/test.sh [--sanitize | --thread]
#   --sanitize  build in build-asan with AddressSanitizer and UBSan
#   --thread    build in build-tsan with ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build-test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DZELTA_SANITIZE=ON)
elif [ "${1:-}" = "--thread" ]; then
  build=build-tsan
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTA_TSAN=ON)
fi
[ -n "${CI:-}" ] && flags+=(-DZELTA_WERROR=ON)

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
# libfaketime is preloaded in some end-to-end tests; ASan must tolerate that.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# GLib's and GMime's own reports are suppressed by name in tests/tsan.supp.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
