#!/usr/bin/env bash
# Prints the game's footprint beside a bare SDL2 program, every figure measured in this run:
#   start-up to the first drawn frame and exit, peak memory at start and over a whole match in the window
#   (startup-bench), the size of what ships (stripped binary, assets, generated sounds), the busy match
#   frame against a bare clear-and-present frame (bench_busy_frame, when built), headless matches per
#   second on one core (kelvast-sim), and with --fair the fair opponent's statistics (kelvast-sim
#   --fair-stats; about a minute and a half on six cores for 10000 fleets).
#   tools/footprint.sh [BUILD_DIR] [--fair [N]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
fair=0
fleets=10000
while [ $# -gt 0 ]; do
  case "$1" in
    --fair) fair=1; if [ $# -gt 1 ] && [[ "$2" =~ ^[0-9]+$ ]]; then fleets="$2"; shift; fi ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) build="$1" ;;
  esac
  shift
done
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
for t in kelvast bare-sdl startup-bench kelvast-sim; do
  [ -x "$build/$t" ] || { echo "footprint: $build/$t is missing (cmake --build $build)" >&2; exit 1; }
done

echo "== start-up and memory"
"$build/startup-bench" --runs 10 --match

echo "== what ships"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
strip -o "$tmp/kelvast" "$build/kelvast"
bin=$(stat -c %s "$tmp/kelvast")
assets=$(du -sb "$root/assets" | cut -f1)
sounds=$(du -sb "$build/generated" | cut -f1)
total=$((bin + assets + sounds))
awk -v b="$bin" -v a="$assets" -v s="$sounds" -v t="$total" 'BEGIN {
  printf "  stripped binary %6.2f MB\n  assets          %6.2f MB\n  generated sounds%6.2f MB\n  total           %6.2f MB (goal: at most 5 MB)\n", b/1e6, a/1e6, s/1e6, t/1e6 }'

if [ -x "$build/bench/bench_busy_frame" ]; then
  echo "== busy match frame (software renderer, 540 x 960)"
  "$build/bench/bench_busy_frame" 2>&1 | grep -v '^\s*$' | tail -8
else
  echo "== busy match frame: bench_busy_frame is not built here"
fi

echo "== headless matches on one core (default frame)"
out=$("$build/kelvast-sim" --matches 400 --behaviour auto --player hunt --json)
python3 -c 'import json,sys; j=json.loads(sys.argv[1]); ms=j["wall_ms_per_match"]; print("  %.2f ms per match: %.0f matches per second (goal: at least 200)" % (ms, 1000/ms))' "$out"

if [ "$fair" = 1 ]; then
  echo "== fair opponent"
  "$build/kelvast-sim" --fair-stats "$fleets"
  echo "-- one core (decision times without other work beside them)"
  "$build/kelvast-sim" --fair-stats 200 --threads 1 --seed 2
fi
