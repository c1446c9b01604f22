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

node --no-experimental-fetch "$out/game/app/sudsy.js" --autoplay

# The browser test runs beside its own driver, pinned by its lock file.
mkdir -p "$out/node"
cp web/test/package.json web/test/package-lock.json web/test/browser.test.mjs "$out/node/"
[ -d "$out/node/node_modules/playwright-core" ] || (cd "$out/node" && npm ci --no-audit --no-fund --silent)
SUDSY_SITE="$out/site" SUDSY_PICTURES="$out/pictures" SUDSY_SERVER="$PWD/web/serve.mjs" \
    node --test --test-reporter=spec "$out/node/browser.test.mjs"
