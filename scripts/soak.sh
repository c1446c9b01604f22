#!/usr/bin/env bash
# Plays the whole roster headless with the bots, round after round (default 100 rounds: 2,700
# level completions with the 27 levels), and judges it: after warm-up the resident memory may grow
# by at most 1 % and the frame-time 99th percentile drift by at most 10 %. See docs/soak.md.
#   scripts/soak.sh [ROUNDS]
# The figures go to stdout and build/soak.log; the game's own log to build/soak-game.log.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-100}
scripts/deps.sh
scripts/build.sh build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A fresh saved state, so the run starts at the first level like a new player.
build/app/sudsy --autoplay --headless --rounds "$rounds" --prefs "$work/prefs.json" \
    2>build/soak-game.log | tee build/soak.log
exit "${PIPESTATUS[0]}"
