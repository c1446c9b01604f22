#!/usr/bin/env bash
# Gathers the page into a folder of static files any web server can host: web/site.sh OUT.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
site=$out/site
rm -rf "$site.new" && mkdir -p "$site.new"
cp web/index.html "$site.new/"
for f in sudsy_page.js sudsy_page.wasm sudsy_page.data; do
    cp "$out/game/app/$f" "$site.new/"
done
rm -rf "$site" && mv "$site.new" "$site"
