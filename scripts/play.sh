#!/usr/bin/env bash
# Installs what is missing, builds the game and launches it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVAST_TESTS=OFF -DKELVAST_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target kelvast
exec ./build/kelvast "$@"
