#!/usr/bin/env bash
# Installs the built game into a scratch prefix and plays it from elsewhere, the way a player's
# copy runs: it must find its own data there, not the source tree.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

for f in bin/sudsy share/sudsy/scenes/wind_screen.json share/sudsy/scenes/wind_screen.bot.json \
         share/sudsy/settings/ads.json share/sudsy/fonts/DejaVuSans.ttf \
         share/sudsy/fonts/DejaVuSans-Bold.ttf share/applications/sudsy.desktop \
         share/icons/hicolor/scalable/apps/sudsy.svg; do
    [ -e "$prefix/$f" ] || { echo "install: $f is missing" >&2; exit 1; }
done

cd "$work"
help=$("$prefix/bin/sudsy" --help)
grep -qF "Data folder: $prefix/share/sudsy (installed)" <<<"$help" ||
    { echo "install: --help shows the wrong data folder:" >&2; tail -n 2 <<<"$help" >&2; exit 1; }
"$prefix/bin/sudsy" --version | grep -qE '^sudsy [0-9]+\.[0-9]+\.[0-9]+$'

# Moved elsewhere, the copy still finds its data beside itself.
mv "$prefix" "$work/moved"
prefix="$work/moved"
"$prefix/bin/sudsy" --headless --scene "wind screen" --frames 100 --prefs "$work/p1.json" \
    2>"$work/headless.log" || { tail -n 20 "$work/headless.log" >&2; exit 1; }
"$prefix/bin/sudsy" --autoplay --headless --levels "wind screen" --prefs "$work/p2.json" \
    >"$work/autoplay.out" 2>"$work/autoplay.log" ||
    { cat "$work/autoplay.out" >&2; tail -n 20 "$work/autoplay.log" >&2; exit 1; }
echo "install: the installed game plays from $prefix"
