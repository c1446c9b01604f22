#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then the same tests and an autoplay of
# every level again under the address, leak and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
scripts/sanitize.sh build-sanitize
