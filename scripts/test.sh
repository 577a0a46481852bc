#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test twice: once in an optimised build and
# once under AddressSanitizer + UndefinedBehaviorSanitizer. Ends with ctest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

# No display and no sound card are needed: the tests use SDL's dummy drivers.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

echo "== optimised build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

echo "== fault campaign (quick): full disks, read-only mounts, two copies, kill -9, hostile files"
bash scripts/faults.sh --quick --build build

echo "== valgrind on a headless match"
valgrind --error-exitcode=3 --leak-check=full --errors-for-leak-kinds=definite -q \
  ./build/kelvast-sim --matches 1 --behaviour CloseDefeat --player hunt --seed 7 >/dev/null
valgrind --error-exitcode=3 --leak-check=full --errors-for-leak-kinds=definite -q \
  env KELVAST_LOG_ECHO=error ./build/kelvast --headless --frames 300 --data-dir "$(mktemp -d)" >/dev/null
echo "valgrind: clean"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVAST_SANITIZE=ON -DKELVAST_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600
