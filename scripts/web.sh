#!/usr/bin/env bash
# The game in a browser. Installs what is missing (as root; otherwise prints the command), builds
# the libraries from Debian's own sources and the game with emscripten, then serves the page on
# 127.0.0.1.
#   scripts/web.sh            build and serve (PORT=8080 by default)
#   scripts/web.sh --build    build only; the page is a folder of static files in build-web/site
#   scripts/web.sh --test     build, then run the test suite under node and the browser test
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=serve
case "${1:-}" in
    "") ;;
    --build) mode=build ;;
    --test) mode=test ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
esac

out=${SUDSY_WEB_BUILD:-$root/build-web}
jobs=${JOBS:-2}
# The default clang-14 miscompiles the game's coroutines; clang-19 cannot use this libc++'s.
export EM_LLVM_ADD_VERSION=16 EM_CLANG_ADD_VERSION=16
# The optimiser needs acorn, which Debian keeps in its node path.
export NODE_PATH=/usr/share/nodejs

web/deps.sh
web/libs.sh "$out" "$jobs"

# Warnings are errors in the native build; this compiler's extra ones only inform here.
emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUDSY_WERROR=OFF \
    -DSUDSY_BENCH=OFF -DSUDSY_WEB_PREFIX="$out/prefix" >/dev/null
web/data.sh "$out/game/web-data"
cmake --build "$out/game" -j "$jobs"
web/site.sh "$out"

case $mode in
    build) echo "web.sh: the page is in $out/site" ;;
    serve) exec node web/serve.mjs "$out/site" "${PORT:-8080}" ;;
    test) exec web/test.sh "$out" ;;
esac
