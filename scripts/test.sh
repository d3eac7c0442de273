#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless: first the
# whole suite (under a private X server for the window tests), then the tests marked
# for it once more under AddressSanitizer and UndefinedBehaviorSanitizer (the sanitizer
# build registers only those). Both register each test program as one test: every test
# still runs, and a program starts its GL context and makes its media files once, not once
# for each of its tests.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/run-beside.sh

bash scripts/install-deps.sh
python3 scripts/check-layers.py

jobs="$(nproc)"
# Runs one phase of the command and says how many minutes it took.
phase() {
    local name="$1" started="$SECONDS"
    shift
    "$@"
    echo "== ${name}: $(minutes_since "$started") minutes"
}
minutes_since() {
    awk -v seconds="$((SECONDS - $1))" 'BEGIN { printf "%.1f", seconds / 60 }'
}
# Runs the tests of a build folder under a private X server (-noreset: the server does not
# reset whenever its last client leaves, so no test connects while it resets), then lists
# the tests its programs skipped, each with its reason, and those disabled, from the reports
# of this run alone: each program writes one into a folder made afresh. Fails when a test
# fails, or when the listing cannot read a report.
run_suite() {
    local build="$1" timeout="$2" reports status=0 listing=0
    reports="$(cd "$build" && pwd)/test-reports"
    rm -rf "$reports"
    mkdir -p "$reports/programs"
    GTEST_OUTPUT="xml:$reports/programs/" \
        xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -noreset" \
        ctest --test-dir "$build" -j "$jobs" --timeout "$timeout" --output-junit "$reports/ctest.xml" ||
        status=$?
    python3 scripts/list-skipped-tests.py "$reports/ctest.xml" "$reports/programs" || listing=$?
    [ "$status" -ne 0 ] || status="$listing"
    return "$status"
}
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-use_tls=0:suppressions=$PWD/tests/lsan-suppressions.txt}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMATROPE_LINE_TABLES_ONLY=ON \
    -DLUMATROPE_UNITY_BUILD=ON -DLUMATROPE_ONE_TEST_PER_PROGRAM=ON
phase "plain build" cmake --build build -j "$jobs"
# The batches hide a source that lacks an include another source of its batch supplies: check
# each source on its own too, as a build of one compilation per source compiles it. The check
# writes nothing, so it runs beside the rest at the lowest priority: it takes the processor
# time the suites leave while they wait (on timers, sockets, the X server), and the sanitizer
# build loses next to none to it.
standalone_check() {
    local started="$SECONDS" status=0
    nice -n 19 python3 scripts/check-standalone-sources.py build --jobs "$jobs" || status=$?
    echo "== standalone check, beside the rest: $(minutes_since "$started") minutes"
    return "$status"
}
start_beside "standalone check" build/standalone-sources.log standalone_check
phase "plain suite" run_suite build 600

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMATROPE_SANITIZE=ON \
    -DLUMATROPE_LINE_TABLES_ONLY=ON -DLUMATROPE_UNITY_BUILD=ON
phase "sanitizer build" cmake --build build-asan -j "$jobs" --target sanitizer_tests
phase "sanitizer suite" run_suite build-asan 900

waited="$SECONDS"
check_status=0
finish_beside || check_status=$?
echo "== standalone check, waited for after the suites: $(minutes_since "$waited") minutes"
exit "$check_status"
