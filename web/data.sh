#!/usr/bin/env bash
# Lays out the data the page preloads: web/data.sh DIR. Scenes and settings as they are; the fonts
# cut to the characters the game's text atlas bakes (platform/backend/font.cpp), which keeps every
# glyph the game can show and is a tenth of the download.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
rm -rf "$dir.new" && mkdir -p "$dir.new/fonts"
cp -r scenes settings "$dir.new/"
unicodes="U+20-7E,U+A0-FF,U+2013,U+2014,U+2018,U+2019,U+201C,U+201D,U+2022,U+2026,U+20AC,U+2605,U+2713,U+FFFD"
for face in DejaVuSans DejaVuSans-Bold; do
    font=$(find /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu -name "$face.ttf" 2>/dev/null | head -1 || true)
    [ -n "$font" ] || { echo "data.sh: $face.ttf not found (fonts-dejavu-core)" >&2; exit 1; }
    # The old kern table too: the atlas reads its kerning from there.
    pyftsubset "$font" --unicodes="$unicodes" --legacy-kern --layout-features="*" --drop-tables+=FFTM \
        --output-file="$dir.new/fonts/$face.ttf"
done
[ -f /usr/share/doc/fonts-dejavu-core/copyright ] &&
    cp /usr/share/doc/fonts-dejavu-core/copyright "$dir.new/fonts/LICENSE"
# Only a changed folder makes the page link again.
if [ -d "$dir" ] && diff -r "$dir" "$dir.new" >/dev/null 2>&1; then
    rm -rf "$dir.new"
else
    rm -rf "$dir" && mv "$dir.new" "$dir" && touch "$dir.stamp"
fi
