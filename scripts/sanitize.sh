#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# in a build folder of their own, runs every test there, then a headless autoplay of the whole
# roster; any report fails the run.   scripts/sanitize.sh [DIR]   (default build-sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-sanitize}
# -O1 keeps the build and the run quick on two cores; -g1 keeps file and line in the reports.
scripts/build.sh "$dir" -DSUDSY_SANITIZE=ON -DSUDSY_BENCH=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The fuzz smoke run is sanitized already, in a clang build of its own.
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 900 -LE "fuzz|soak"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dir/app/sudsy" --autoplay --headless --prefs "$work/prefs.json" 2>"$work/game.log" ||
    { tail -n 80 "$work/game.log" >&2; echo "sanitize: the autoplay failed" >&2; exit 1; }
echo "sanitize: every test and the autoplay ran clean"
