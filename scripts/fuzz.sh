#!/usr/bin/env bash
# Fuzzes the scene-file loader, the saved-preferences parser and the input-script parser with
# libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer (see docs/fuzzing.md).
#   scripts/fuzz.sh build                  configure and build build-fuzz with clang++
#   scripts/fuzz.sh smoke [SECONDS]        each target for SECONDS (default 15) from its corpus
#   scripts/fuzz.sh long [RUNS] [TARGET]   each target (or one) for RUNS executions (default 10M),
#                                          split over $SUDSY_FUZZ_JOBS processes (default 1)
#   scripts/fuzz.sh repro TARGET FILE...   runs saved inputs once, e.g. a crash file
# A crash stops the run with the sanitizer report; the input is saved under build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${SUDSY_FUZZ_DIR:-build-fuzz}")
root=$PWD
targets=(scene_file prefs input_script)
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer"

build() {
    if ! command -v clang++ >/dev/null; then
        echo "fuzz: clang++ is missing (scripts/deps.sh installs clang and libclang-rt-dev)" >&2
        exit 1
    fi
    cmake -S fuzz -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUDSY_WERROR=ON \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
}

# run TARGET ARGS...: the target over a scratch copy of its corpus, so runs never edit fuzz/.
run() {
    local t=$1; shift
    local work="$dir/work/$t"
    mkdir -p "$work" "$dir/artifacts"
    local dict=()
    [[ -f "$root/fuzz/dict/$t.dict" ]] && dict=(-dict="$root/fuzz/dict/$t.dict")
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        "$dir/fuzz_$t" -artifact_prefix="$dir/artifacts/$t-" -print_final_stats=1 \
        -max_len=65536 -timeout=10 -rss_limit_mb=2048 "${dict[@]}" "$@" "$work" \
        "$root/fuzz/corpus/$t"
}

cmd=${1:-smoke}; shift || true
case "$cmd" in
    build) build ;;
    smoke)
        build
        seconds=${1:-15}
        for t in "${targets[@]}"; do
            echo "fuzz: $t for ${seconds}s"
            run "$t" -max_total_time="$seconds" 2>"$dir/smoke-$t.log" ||
                { tail -n 60 "$dir/smoke-$t.log" >&2; echo "fuzz: $t failed" >&2; exit 1; }
            grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$dir/smoke-$t.log" || true
        done ;;
    long)
        build
        runs=${1:-10000000}
        jobs=${SUDSY_FUZZ_JOBS:-1}
        for t in "${2:-${targets[@]}}"; do
            echo "fuzz: $t for $runs runs in $jobs processes"
            mkdir -p "$dir/long-$t"
            # Each process logs to fuzz-<n>.log in the folder it starts in; -runs is per process.
            (cd "$dir/long-$t" && run "$t" -runs=$((runs / jobs)) -jobs="$jobs" -workers="$jobs" \
                >"$dir/long-$t.log" 2>&1) ||
                { echo "fuzz: $t failed (see $dir/long-$t)" >&2; exit 1; }
            cat "$dir/long-$t"/fuzz-*.log 2>/dev/null | grep -E '^stat::|ERROR|SUMMARY' || true
        done ;;
    repro)
        t=$1; shift
        "$dir/fuzz_$t" "$@" ;;
    *) echo "fuzz: unknown command '$cmd' (build, smoke, long or repro)" >&2; exit 2 ;;
esac
