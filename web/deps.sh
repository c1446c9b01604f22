#!/usr/bin/env bash
# Installs the Debian packages the web build needs, and the source lines apt-get source needs.
# As root it installs; otherwise it prints the exact command and stops, so nothing half-installs.
set -euo pipefail
PKGS=(emscripten clang-16 lld-16 llvm-16 binaryen nodejs dpkg-dev cmake ninja-build pkg-config
      libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core chromium fonttools)
missing=()
for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Debian packs npm apart from node; another node build may carry its own, which then serves.
command -v npm >/dev/null || missing+=(npm)
need_sources=0
apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:' || need_sources=1
if [ ${#missing[@]} -eq 0 ] && [ $need_sources -eq 0 ]; then exit 0; fi
if [ "$(id -u)" -ne 0 ]; then
    echo "the web build needs these Debian packages and source lines; as root, run:" >&2
    echo "  sudo $0" >&2
    [ ${#missing[@]} -eq 0 ] || echo "  (packages: ${missing[*]})" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ $need_sources -eq 1 ]; then
    # The same mirrors the machine already uses, for sources as well as binaries.
    list=/etc/apt/sources.list.d/sudsy-web-src.sources
    : > "$list.new"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && [ "$f" != "$list" ] || continue
        sed -E 's/^Types:.*/Types: deb-src/' "$f" >> "$list.new"
        echo >> "$list.new"
    done
    oneline=/etc/apt/sources.list.d/sudsy-web-src.list
    if [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$oneline"
    fi
    mv "$list.new" "$list"
fi
apt-get update -qq
[ ${#missing[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
