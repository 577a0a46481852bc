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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVAST_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

echo "== fault campaign (quick): full disks, read-only mounts, two copies, kill -9, hostile files"
bash scripts/faults.sh --quick --build build

echo "== the whole game loop: a bot plays 20 matches through the screens"
KELVAST_LOG_ECHO=error ./build/kelvast --headless --autoplay 20 --seed 7 --data-dir "$(mktemp -d)"

echo "== kill -9 at random moments never loses a flushed preference (quick form)"
bash scripts/kill-loop.sh 20

echo "== valgrind on a headless match and on two matches through the screens"
valgrind --error-exitcode=3 --leak-check=full --errors-for-leak-kinds=definite -q \
  ./build/kelvast-sim --matches 1 --behaviour CloseDefeat --player hunt --seed 7 >/dev/null
# The environment is set outside valgrind: valgrind does not follow `env` into the program it starts.
KELVAST_LOG_ECHO=error valgrind --error-exitcode=3 --leak-check=full --errors-for-leak-kinds=definite -q \
  ./build/kelvast --headless --frames 300 --data-dir "$(mktemp -d)" >/dev/null
KELVAST_LOG_ECHO=error valgrind --error-exitcode=3 --leak-check=full --errors-for-leak-kinds=definite -q \
  ./build/kelvast --headless --autoplay 2 --seed 3 --data-dir "$(mktemp -d)" >/dev/null
echo "valgrind: clean"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVAST_SANITIZE=ON -DKELVAST_BENCH=OFF -DKELVAST_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600
