#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless: first the
# whole suite (under a private X server for the window tests), then the tests marked
# for it once more under AddressSanitizer and UndefinedBehaviorSanitizer (the sanitizer
# build registers only those, each program as one test).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh
python3 scripts/check-layers.py

jobs="$(nproc)"
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-use_tls=0:suppressions=$PWD/tests/lsan-suppressions.txt}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMATROPE_LINE_TABLES_ONLY=ON \
    -DLUMATROPE_UNITY_BUILD=ON
cmake --build build -j "$jobs"
# The batches hide a source that lacks an include another source of its batch supplies: check
# each source on its own too, as a build of one compilation per source compiles it.
python3 scripts/check-standalone-sources.py build --jobs "$jobs"
# -noreset: the server does not reset whenever its last client leaves, so no test connects
# while it resets.
xvfb_args="-screen 0 1920x1080x24 -noreset"
xvfb-run --auto-servernum --server-args="$xvfb_args" \
    ctest --test-dir build -j "$jobs" --timeout 600

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMATROPE_SANITIZE=ON \
    -DLUMATROPE_LINE_TABLES_ONLY=ON -DLUMATROPE_UNITY_BUILD=ON
cmake --build build-asan -j "$jobs" --target sanitizer_tests
xvfb-run --auto-servernum --server-args="$xvfb_args" \
    ctest --test-dir build-asan -j "$jobs" --timeout 900
