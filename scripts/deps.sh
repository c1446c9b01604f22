#!/usr/bin/env bash
# Installs the Debian packages the build needs. As root it runs apt-get; otherwise it prints
# the exact command and stops, so nothing half-installs. `scripts/deps.sh pictures` adds what
# scripts/pictures.sh needs on top.
set -euo pipefail
PKGS=(g++ cmake ninja-build pkg-config libsdl2-dev libepoxy-dev libglm-dev libbullet-dev
      nlohmann-json3-dev libstb-dev fonts-dejavu-core libgtest-dev libgmock-dev
      libbenchmark-dev zlib1g-dev clang clang-format libclang-rt-dev
      libegl1 libgles2 libegl-mesa0 libgl1-mesa-dri)
[ "${1:-}" = pictures ] && PKGS+=(imagemagick jq)
missing=()
for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "sudsy needs these Debian packages; install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
