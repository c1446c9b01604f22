#!/usr/bin/env bash
# The web tests: web/test.sh OUT. The suite under node (what needs no GL or sound device), the
# roster's autoplay under node, then the page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath "$1")
jobs=${JOBS:-2}

cmake --build "$out/game" -j "$jobs"
# Left out under node: what draws (an offscreen GL context) or plays sound needs a device node
# lacks; the browser test covers drawing and touch in a real page.
exclude='Offscreen|Screenshot|Picture|Render.*Window|AudioDevice|Backend.*Draw|Window'
ctest --test-dir "$out/game" -j "$jobs" --timeout 900 -E "$exclude"

# The roster under node plays as natively: the same levels, frames and hand-offs. (Only a few
# debugging lines of floats may differ in their last digits: the C libraries' maths differ.)
saves=$(mktemp -d)
trap 'rm -rf "$saves"' EXIT
"$out/game/app/sudsy.js" --autoplay --prefs "$saves/web.json" | tee "$saves/web.txt" | grep -E ' frames |passed'
native=${SUDSY_NATIVE_BUILD:-build}/app/sudsy
if [ -x "$native" ]; then
    "$native" --autoplay --prefs "$saves/native.json" > "$saves/native.txt"
    diff <(grep -E ' frames |passed' "$saves/native.txt") <(grep -E ' frames |passed' "$saves/web.txt") ||
        { echo "test.sh: the roster under node differs from the native build's" >&2; exit 1; }
    echo "the roster under node matches the native build"
fi

# The browser test runs beside its own driver, pinned by its lock file.
mkdir -p "$out/node"
cp web/test/package.json web/test/package-lock.json web/test/browser.test.mjs "$out/node/"
[ -d "$out/node/node_modules/playwright-core" ] || (cd "$out/node" && npm ci --no-audit --no-fund --silent)
SUDSY_SITE="$out/site" SUDSY_PICTURES="$out/pictures" SUDSY_SERVER="$PWD/web/serve.mjs" \
    node --test --test-reporter=spec "$out/node/browser.test.mjs"
