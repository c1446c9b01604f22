#!/usr/bin/env bash
# The web build's figures, in one run: web/measure.sh OUT NATIVE_BUILD. The download (gzipped, as a
# server would send it) and the roster's headless autoplay under node against the native build.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath "$1") native=$(realpath "$2")
total=0
for f in sudsy_page.wasm sudsy_page.js sudsy_page.data index.html; do
    size=$(gzip -9 -c "$out/site/$f" | wc -c)
    total=$((total + size))
    printf '%-18s %9d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$out/site/$f")" "$size"
done
printf '%-18s %28d gzipped\n' "all" "$total"
# seconds COMMAND...: the wall time of one run, its output kept aside.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >"$out/measure.log" 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT
n=$(seconds "$native/app/sudsy" --autoplay --prefs "$prefs/native.json")
w=$(seconds node "$out/game/app/sudsy.js" --autoplay --prefs "$prefs/web.json")
awk -v n="$n" -v w="$w" 'BEGIN { printf "autoplay native %.1f s, node %.1f s (%.2fx)\n", n, w, w / n }'
