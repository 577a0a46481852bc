#!/usr/bin/env bash
# Installs the Debian 12 packages the game builds and runs with, when some are missing.
# Works as root or through sudo; does nothing when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev
  libsdl2-image-dev  # the tests only: our pictures against its rendering, PNGs read back
  libsdl2-ttf-dev  # only the text test and benchmark hold our own text pictures against it
  nlohmann-json3-dev libsqlite3-dev libvorbis-dev fonts-dejavu-core
  libcurl4-openssl-dev  # its headers; the game opens libcurl.so.4 at run time, for an http(s) remote config
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth valgrind
  sqlite3 python3 time util-linux  # the fault campaign (scripts/faults.sh)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "Missing packages (${missing[*]}) and neither root nor sudo to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
