#!/usr/bin/env bash
# Prints the whole table of headless matches: every computer behaviour against every player bot.
#
#   tools/sim-report.sh [MATCHES] [extra kelvast-sim options]      (default 1000 matches per line)
#
# Uses the simulator of the build in $BUILD_DIR (default ./build), building it first if it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
matches="${1:-1000}"
shift || true
if [[ ! -x "$build/kelvast-sim" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j8 --target kelvast-sim >/dev/null
fi
exec "$build/kelvast-sim" --all --matches "$matches" "$@"
