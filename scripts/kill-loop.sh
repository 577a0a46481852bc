#!/usr/bin/env bash
# kill -9 at random moments, then a look at what a launch finds. Two kinds of victims:
#   - prefs-kill write: changes scene every few frames, so that the save hook flushes the preferences
#     at each change, and prints the value it flushed; after the kill the store must open without being
#     moved aside and hold at least the last value printed (nothing written before the last flush lost);
#   - every tenth round, the game itself (headless, a bot playing from the splash on): its store must
#     open without being moved aside.
# Usage: scripts/kill-loop.sh [ROUNDS] (default 200; CI runs a quick 20). Needs a built ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-200}
build=${BUILD_DIR:-build}
tool="$build/prefs-kill"
game="$build/kelvast"
[[ -x $tool && -x $game ]] || { echo "kill-loop: build first ($tool, $game)" >&2; exit 2; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVAST_LOG_ECHO=off

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/store" gamestore="$work/game"
mkdir -p "$store" "$gamestore"
failures=0 kills=0 highest=0

for ((round = 1; round <= rounds; round++)); do
    # A random moment: 0 to 399 ms after the start (opening the store and the first flushes included).
    delay=$(printf '0.%03d' $((RANDOM % 400)))
    if ((round % 10 == 0)); then
        "$game" --headless --autoplay 1000 --seed "$round" --data-dir "$gamestore" >/dev/null 2>&1 &
        pid=$!
        sleep "$delay"
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        kills=$((kills + 1))
        if ! out=$("$tool" check "$gamestore" 0); then
            echo "round $round: the game's store after a kill at ${delay} s: $out" >&2
            failures=$((failures + 1))
        fi
        continue
    fi
    "$tool" write "$store" >"$work/out" 2>/dev/null &
    pid=$!
    sleep "$delay"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    kills=$((kills + 1))
    last=$(grep -o 'flushed [0-9]*' "$work/out" | tail -n 1 | cut -d' ' -f2 || true)
    last=${last:-$highest}
    ((last > highest)) && highest=$last
    if ! out=$("$tool" check "$store" "$highest"); then
        echo "round $round: after a kill at ${delay} s (last flushed $highest): $out" >&2
        failures=$((failures + 1))
    fi
done

echo "kill-loop: $kills kills, $failures failures, last flushed value $highest"
((failures == 0))
