#!/usr/bin/env bash
# Installs what is missing, checks the include order and the formatting, builds, and runs every
# test; then the same tests and an autoplay of every level again under the address, leak and
# undefined-behaviour sanitizers. A failed check is reported first and fails the run at the end,
# after the tests have had their say.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
checks=0
scripts/check-includes.sh || checks=1
scripts/check-format.sh || checks=1
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
scripts/sanitize.sh build-sanitize
if [ "$checks" -ne 0 ]; then
    echo "test: the include-order or format check failed (see its report at the top)" >&2
    exit 1
fi
