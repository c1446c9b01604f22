#!/usr/bin/env bash
# The web tests: web/test.sh OUT. The suite under node (what needs no GL or sound device), the
# roster's autoplay under node, then the page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath "$1")
jobs=${JOBS:-2}

cmake --build "$out/game" -j "$jobs"
# Left out under node, each for what node cannot give a wasm program:
# - other programs: the tests that start the game (or an opener, or a killed writer) as a process;
spawns='AdScreens\.|Headless\.|HostileRun\.|RecordReplay\.|Install\.|PrefsKill\.|OpenerTest\.(Spawn|OpenUrlStarts)'
# - a GL context, SDL's video events and a sound device (the browser test draws and plays instead);
devices='Look\.|EventPump\.|MeshRender\.|SceneCollect\.|SceneRender\.|Screenshots\.|UiRender\.|SoundDevice\.'
# - pipes, devices and unreadable files, and fsync watched on its way to the C library: node's file
#   layer has none of them;
files='ScriptParsing\.OnlyARegularFile|SettingsFile\.HostileFiles|HostileScene\.FilesThatAreNotRegular|PrefsForeign\.|PrefsDamage\.AnUnreadableFile|RealFileLayer\.'
# - a 64-bit size: a header's size past 32 bits is refused as a damaged header, not as truncated;
sizes='PrefsDamage\.ADamagedFileIsReportedKeptAsideAndNeverLoaded'
# - the process's resident size, which under node is the engine's own and does not shrink.
soak='short_soak$'
exclude="^($spawns|$devices|$files|$sizes|$soak)"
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
    node --test "$out/node/browser.test.mjs"
