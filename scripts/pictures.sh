#!/usr/bin/env bash
# Plays every level of the roster headless with its bot and writes contact sheets: one per
# level (its start, the middle of each task, the reveal) into docs/pictures/levels/, one of
# all levels, the README's strip, and docs/levels.md that shows them.
#   scripts/pictures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/deps.sh pictures
# Only the game is needed; a build folder already set up keeps its own settings.
[ -f "$build/CMakeCache.txt" ] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUDSY_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target sudsy

raw="$build/pictures"
out=docs/pictures
every=20  # frames between pictures: a task's middle is never further than this from one
rm -rf "$raw" "$out/levels"
mkdir -p "$raw" "$out/levels"

# The game's own data, but for interstitials, which would cover the levels' first moments: the
# pictures are of the game.
data="$raw/data"
mkdir -p "$data/settings"
ln -s "$PWD/scenes" "$data/scenes"
[ -d fonts ] && ln -s "$PWD/fonts" "$data/fonts"
cp settings/*.json "$data/settings/"
sed -i 's/"headless_interstitial": *"[a-z]*"/"headless_interstitial": "none"/' "$data/settings/ads.json"

# The game plays its own roster, level after level through the next buttons, so the list of
# levels is whatever the scenes chain together.
"$build/app/sudsy" --autoplay --headless --data "$data" --screenshots "$raw" --screenshot-every "$every" \
    --trace "$raw/trace.jsonl" | tee "$raw/autoplay.txt"

# One line per moment that matters: scene loads, task steps and hand-offs, with their frame.
jq -r 'select(.event == "scene" or .event == "task_step" or .event == "handoff")
       | [.event, (.frame | tostring), (.name // .scene // "")] | @tsv' \
    "$raw/trace.jsonl" > "$raw/moments.tsv"

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
tile=144x256
slug() { tr '[:upper:]' '[:lower:]' <<<"$1" | sed 's/[^a-z0-9]/_/g'; }

# The periodic picture of this level nearest to a frame.
nearest() {  # slug frame
    local best="" bestd=-1 f d
    for p in "$raw/$1"-[0-9][0-9][0-9][0-9][0-9][0-9].png; do
        [ -e "$p" ] || continue
        f=$((10#$(basename "$p" .png | sed 's/.*-//')))
        d=$((f > $2 ? f - $2 : $2 - f))
        if [ "$bestd" -lt 0 ] || [ "$d" -lt "$bestd" ]; then best=$p bestd=$d; fi
    done
    echo "$best"
}

# Per level: its start frame, the task steps after it and its hand-off, as the trace has them.
levels=() overview=()
scene="" start=0 steps=()
finish_level() {  # handoff-frame
    local s; s=$(slug "$scene")
    # A moment in, so the start shows the level rather than a prompt answered at once.
    local pics=("$(nearest "$s" $((start + every * 2)))") labels=("start")
    # Each task runs from the step before it (or the start) to its own step; a level whose bar
    # never steps is one task up to its hand-off.
    local from=$start i=1 step ends=("${steps[@]}")
    [ ${#ends[@]} -gt 0 ] || ends=("$1")
    for step in "${ends[@]}"; do
        # A step right on the heels of another (two tasks in one stroke) makes no task of its own.
        [ $((step - from)) -lt $((every * 2)) ] && continue
        local mid; mid=$(nearest "$s" $(((from + step) / 2)))
        [ -n "$mid" ] && pics+=("$mid") && labels+=("task $i")
        from=$step i=$((i + 1))
    done
    pics+=("$raw/$s-000000-handoff.png") labels+=("reveal")
    local args=() k
    for k in "${!pics[@]}"; do args+=(-label "${labels[$k]}" "${pics[$k]}"); done
    montage -font "$font" -pointsize 14 "${args[@]}" -tile "${#pics[@]}x1" \
        -geometry "$tile+4+4" -background '#f4f7fb' -title "$scene" "$out/levels/$s.png"
    levels+=("$scene")
    overview+=(-label "$scene" "${pics[1]:-${pics[0]}}")
}
while IFS=$'\t' read -r event frame name; do
    case $event in
        scene) scene=$name start=$frame steps=() ;;
        task_step) steps+=("$frame") ;;
        handoff) [ "$scene" != Loading ] && finish_level "$frame" ;;
    esac
done < "$raw/moments.tsv"
[ ${#levels[@]} -gt 0 ] || { echo "pictures: no level handed off; see $raw/autoplay.txt" >&2; exit 1; }

montage -font "$font" -pointsize 14 "${overview[@]}" -tile 7x -geometry "$tile+4+4" \
    -background '#f4f7fb' "$out/all-levels.png"
montage -font "$font" -pointsize 14 "${overview[@]:0:8}" -tile 4x1 -geometry 240x427+2+2 -background '#f4f7fb' \
    "$out/game.png"
# Small committed files: 8 bits and a palette of 128 colours are plenty for these.
for p in "$out"/*.png "$out"/levels/*.png; do
    convert "$p" -strip -depth 8 -dither None -colors 128 "PNG8:$p"
done

{
    echo "# The levels in pictures"
    echo
    echo "Made by \`scripts/pictures.sh\`, which plays every level of the roster headless with its"
    echo "bot. Each sheet shows the level's start, the middle of each of its tasks and its"
    echo "before/after reveal."
    echo
    echo "![All levels](pictures/all-levels.png)"
    for name in "${levels[@]}"; do
        echo
        echo "## $name"
        echo
        echo "![$name](pictures/levels/$(slug "$name").png)"
    done
} > docs/levels.md
echo "pictures: ${#levels[@]} levels into $out/ and docs/levels.md"
