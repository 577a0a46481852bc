#!/usr/bin/env bash
# Fault campaign: attacks the game and the simulator with full disks, read-only folders, two copies on
# one folder, kill -9 at random moments and hostile files, checks every store afterwards, and prints a
# table of what was tried and what happened. Exit 1 when any row failed.
#
#   scripts/faults.sh [--quick] [--build DIR] [--kills N]
#
# --quick (what scripts/test.sh runs) kills 40 times and flips 40 bits instead of 240 and 300.
# Rows that need root (a small tmpfs for the full disk, a read-only remount) say SKIP without it.
set -uo pipefail
cd "$(dirname "$0")/.."

build=build
kills=240
flips=300
while [[ $# -gt 0 ]]; do
  case $1 in
    --quick) kills=40; flips=40 ;;
    --build) build=$2; shift ;;
    --kills) kills=$2; shift ;;
    *) echo "usage: $0 [--quick] [--build DIR] [--kills N]" >&2; exit 2 ;;
  esac
  shift
done
game=$PWD/$build/kelvast
sim=$PWD/$build/kelvast-sim
probe_bin=$PWD/$build/faults
for b in "$game" "$sim" "$probe_bin"; do
  [[ -x $b ]] || { echo "faults: $b is not built (cmake --build $build)" >&2; exit 2; }
done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KELVAST_LOG_ECHO=warning

work=$(mktemp -d /tmp/kelvast-faults.XXXXXX)
# Copies, so that a rebuild during the campaign cannot swap a program out from under it.
mkdir -p "$work/bin"
cp "$game" "$sim" "$probe_bin" "$work/bin/"
game=$work/bin/kelvast sim=$work/bin/kelvast-sim probe_bin=$work/bin/faults
mounts=()
cleanup() {
  for mp in "${mounts[@]}"; do umount -l "$mp" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

rows=()
failed=0
# row NAME TRIED RESULT PASS|FAIL|SKIP
row() {
  rows+=("$4|$1|$2|$3")
  [[ $4 == FAIL ]] && failed=1
  printf '  %-4s %s: %s\n' "$4" "$1" "$3" >&2
}

# probe DIR: sets mode coins matches victories defeats spent moved_aside from the probe's line.
probe() {
  local line
  line=$("$probe_bin" probe "$1" 2>"$work/probe.err") || line=""
  mode=? coins=-1 matches=-1 victories=-1 defeats=-1 spent=-1 moved_aside=-1
  [[ -n $line ]] || mode="probe-failed($(tail -1 "$work/probe.err"))"
  local kv
  for kv in $line; do
    case $kv in
      mode=*|coins=*|matches=*|victories=*|defeats=*|spent=*|moved_aside=*) eval "${kv%%=*}='${kv#*=}'" ;;
    esac
  done
}

# Mounts a small tmpfs of SIZE and sets m to it; m is empty when not root or the mount fails.
small_disk() {
  m=""
  [[ $(id -u) == 0 ]] || return
  local dir
  dir=$(mktemp -d "$work/mnt.XXXX")
  if mount -t tmpfs -o "size=$1" tmpfs "$dir" 2>/dev/null; then
    mounts+=("$dir")
    m=$dir
  fi
}

fill() { dd if=/dev/zero of="$1/fill" bs=16k 2>/dev/null; sync; }

has() { grep -q -- "$2" "$1"; }

echo "faults: working in $work" >&2

# How many simulated matches (--frame 0.5, saving each) take about SECONDS on this machine and build.
matches_for() {
  local t0 t1 t2 per
  t0=$(date +%s%N)
  "$sim" --matches 20 --frame 0.5 --data-dir "$work/calibrate" >/dev/null 2>&1
  t1=$(date +%s%N)
  "$sim" --matches 220 --frame 0.5 --data-dir "$work/calibrate" >/dev/null 2>&1
  t2=$(date +%s%N)
  rm -rf "$work/calibrate"
  # The difference leaves out the start-up of the program.
  per=$(((t2 - t1 - (t1 - t0)) / 200))
  ((per > 0)) || per=$(((t2 - t1) / 220 + 1))
  echo $(($1 * 1000000000 / per + 10))
}
run_matches=$(matches_for 3)

# ---- disk full at launch ----------------------------------------------------------------------------
small_disk 3m
if [[ -n $m ]]; then
  d=$m/data
  "$sim" --matches 3 --data-dir "$d" >/dev/null 2>&1
  "$probe_bin" coins "$d" 125
  fill "$m"
  "$game" --headless --frames 30 --data-dir "$d" >"$work/full.out" 2>&1
  rc=$?
  rm -f "$m/fill"
  probe "$d"
  if [[ $rc == 0 ]] && has "$work/full.out" "cannot be written" && ! has "$work/full.out" "moved aside" &&
     [[ $mode == Saving && $coins == 125 && $matches == 3 && $moved_aside == 0 ]]; then
    row "disk full at launch" "game on a full 3 MB tmpfs, then space freed" \
        "read-only with a message, exit $rc; store kept (coins $coins, matches $matches)" PASS
  else
    row "disk full at launch" "game on a full 3 MB tmpfs, then space freed" \
        "exit $rc, mode $mode coins $coins matches $matches moved_aside $moved_aside" FAIL
  fi
else
  row "disk full at launch" "game on a full tmpfs" "needs root and tmpfs (mount failed or not root)" SKIP
fi

# ---- disk full during play --------------------------------------------------------------------------
small_disk 4m
if [[ -n $m ]]; then
  d=$m/data
  # Saves on a tmpfs are quicker than on the disk the count was measured on: five times as many.
  "$sim" --matches $((run_matches * 5)) --frame 0.5 --data-dir "$d" >/dev/null 2>"$work/fullplay.err" &
  pid=$!
  # Filled as soon as the first saves are in, while the store's log still grows: once the log has
  # reached its full length it is written over in place and needs no more room, so a disk filled later
  # (a quick machine gets there in half a second) might never refuse a save.
  for _ in $(seq 500); do [[ -s $d/prefs.sqlite-wal ]] && break; sleep 0.01; done
  fill "$m"
  sleep 0.5
  rm -f "$m/fill"
  wait $pid
  rc=$?
  probe "$d"
  if [[ $rc == 1 ]] && has "$work/fullplay.err" "saves into" && [[ $mode == Saving && $moved_aside == 0 ]] &&
     (( matches > 0 && matches == victories + defeats )); then
    row "disk full during play" "simulator filling a 4 MB tmpfs mid-run" \
        "sim exit 1 naming the failed saves; store whole, $matches matches = $victories + $defeats" PASS
  else
    row "disk full during play" "simulator filling a 4 MB tmpfs mid-run" \
        "sim exit $rc, mode $mode matches $matches victories $victories defeats $defeats" FAIL
  fi
else
  row "disk full during play" "simulator on a filling tmpfs" "needs root and tmpfs (mount failed or not root)" SKIP
fi

# ---- read-only folder -------------------------------------------------------------------------------
ro_done=""
small_disk 8m
if [[ -n $m ]]; then
  d=$m/data
  "$sim" --matches 2 --data-dir "$d" >/dev/null 2>&1
  "$probe_bin" coins "$d" 125
  if mount -o remount,ro "$m" 2>/dev/null; then
    "$game" --headless --frames 30 --data-dir "$d" >"$work/ro.out" 2>&1
    rc=$?
    "$sim" --matches 2 --data-dir "$d" >/dev/null 2>"$work/ro-sim.err"
    simrc=$?
    probe "$d"
    romode=$mode rocoins=$coins
    mount -o remount,rw "$m"
    probe "$d"
    if [[ $rc == 0 && $simrc == 1 && $romode == ReadOnly && $rocoins == 125 && $mode == Saving && $coins == 125 &&
          $moved_aside == 0 ]] && has "$work/ro.out" "loaded read-only"; then
      row "read-only mount" "game and simulator on a tmpfs remounted read-only" \
          "values loaded read-only (coins $rocoins), saving off with a message; sim exit 1; store kept" PASS
    else
      row "read-only mount" "game and simulator on a tmpfs remounted read-only" \
          "game $rc sim $simrc, read-only mode $romode coins $rocoins; afterwards $mode coins $coins" FAIL
    fi
    ro_done=1
  fi
fi
if [[ -z $ro_done ]]; then
  if [[ $(id -u) != 0 ]]; then
    d=$work/ro/data
    "$sim" --matches 2 --data-dir "$d" >/dev/null 2>&1
    "$probe_bin" coins "$d" 125
    chmod -R a-w "$work/ro"
    "$game" --headless --frames 30 --data-dir "$d" >"$work/ro.out" 2>&1
    rc=$?
    probe "$d"
    chmod -R u+w "$work/ro"
    if [[ $rc == 0 && $mode == ReadOnly && $coins == 125 ]]; then
      row "read-only folder" "game on a folder without write permission" "values loaded read-only (coins $coins)" PASS
    else
      row "read-only folder" "game on a folder without write permission" "exit $rc, mode $mode coins $coins" FAIL
    fi
  else
    row "read-only mount" "game on a read-only mount" "needs root and tmpfs (mount failed)" SKIP
  fi
fi

# ---- two copies on one folder -----------------------------------------------------------------------
d=$work/two
"$sim" --matches 25 --data-dir "$d" >/dev/null 2>&1
"$sim" --matches "$run_matches" --frame 0.5 --data-dir "$d" >/dev/null 2>&1 &
pid=$!
sleep 0.3
"$sim" --matches 20 --data-dir "$d" >/dev/null 2>"$work/two-sim.err"
rc_sim=$?
"$game" --headless --frames 30 --data-dir "$d" >/dev/null 2>"$work/two-game.err"
rc_game=$?
wait $pid
rc_first=$?
probe "$d"
if [[ $rc_first == 0 && $rc_sim == 1 && $rc_game == 1 && $matches == $((25 + run_matches)) ]] && has "$work/two-sim.err" "in use" &&
   has "$work/two-game.err" "in use"; then
  row "two copies on one folder" "a second simulator and the game while a simulator runs" \
      "both refused with 'in use', exit 1; 25 + $run_matches = $matches matches, none lost" PASS
else
  row "two copies on one folder" "a second simulator and the game while a simulator runs" \
      "first $rc_first, second sim $rc_sim, game $rc_game, matches $matches (want $((25 + run_matches)))" FAIL
fi

# ---- kill -9 at random moments ----------------------------------------------------------------------
d=$work/kills
"$sim" --matches 3 --data-dir "$d" >/dev/null 2>&1
probe "$d"
prev_m=$matches prev_v=$victories prev_d=$defeats prev_s=$spent
bad=0 bad_what=""
for ((i = 0; i < kills; i++)); do
  if ((i % 2 == 0)); then
    extra=""
    ((i % 4 == 0)) && extra="--powerups --coins 5000"
    "$sim" --matches 100000 --frame 0.5 --seed $((i + 1)) $extra --data-dir "$d" >/dev/null 2>&1 &
  else
    "$game" --headless --frames 1000000 --data-dir "$d" >/dev/null 2>&1 &
  fi
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 600 + 20)))"
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  check=$(sqlite3 "file:$d/prefs.sqlite?mode=ro" "PRAGMA integrity_check" 2>&1 | head -1)
  probe "$d"
  if [[ $check != ok || $mode != Saving || $moved_aside != 0 ]] ||
     ((matches < prev_m || victories < prev_v || defeats < prev_d || spent < prev_s)) ||
     ((matches != victories + defeats)); then
    ((bad++))
    bad_what="kill $i: check '$check' mode $mode moved $moved_aside m $matches v $victories d $defeats s $spent"
  fi
  prev_m=$matches prev_v=$victories prev_d=$defeats prev_s=$spent
done
if ((bad == 0)); then
  row "kill -9" "$kills kills of the simulator and the game at random moments (20-620 ms)" \
      "every store whole, no counter went down, matches = victories + defeats ($matches = $victories + $defeats)" PASS
else
  row "kill -9" "$kills kills at random moments" "$bad bad stores; last: $bad_what" FAIL
fi

# ---- damaged stores ---------------------------------------------------------------------------------
d=$work/empty
"$sim" --matches 2 --data-dir "$d" >/dev/null 2>&1
: >"$d/prefs.sqlite"
"$game" --headless --frames 10 --data-dir "$d" >"$work/empty1.out" 2>&1
"$game" --headless --frames 10 --data-dir "$d" >"$work/empty2.out" 2>&1
probe "$d"
aside=$(ls "$d" | grep -c 'prefs.sqlite.corrupt-[0-9-]*$')
if has "$work/empty1.out" "empty (0 bytes)" && has "$work/empty1.out" "moved aside" && has "$work/empty2.out" "kept as" &&
   [[ $aside == 1 && $moved_aside == 1 ]]; then
  row "store truncated to 0 bytes" "an empty prefs.sqlite, then two more launches" \
      "logged as damage and moved aside; named again at the next launch" PASS
else
  row "store truncated to 0 bytes" "an empty prefs.sqlite" "aside files $aside, probe moved_aside $moved_aside" FAIL
fi

d=$work/flips
"$sim" --matches 40 --powerups --data-dir "$d" >/dev/null 2>&1
cp "$d/prefs.sqlite" "$work/flips.orig"
orig_dump=$(sqlite3 -readonly "$work/flips.orig" "SELECT key, kind, quote(value) FROM prefs ORDER BY key")
size=$(stat -c %s "$work/flips.orig")
detected=0 harmless=0 undetected=0 other=0 other_modes=""
for ((i = 0; i < flips; i++)); do
  rm -rf "$d"
  mkdir -p "$d"
  cp "$work/flips.orig" "$d/prefs.sqlite"
  python3 - "$d/prefs.sqlite" $((RANDOM * 32768 + RANDOM)) "$size" <<'PY'
import sys
path, r, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
b = bytearray(open(path, 'rb').read())
b[r % size] ^= 1 << (r // size % 8)
open(path, 'wb').write(b)
PY
  dump=$(sqlite3 -readonly "$d/prefs.sqlite" "SELECT key, kind, quote(value) FROM prefs ORDER BY key" 2>/dev/null)
  probe "$d"
  if [[ $moved_aside == 1 ]]; then
    ((detected++))
  elif [[ $mode == Saving && $dump == "$orig_dump" ]]; then
    ((harmless++))
  elif [[ $mode == Saving ]]; then
    ((undetected++))
  else
    ((other++))
    other_modes+=" $mode"
  fi
done
if ((undetected == 0)); then
  row "single-bit flips" "$flips random bit flips in a store after a clean exit" \
      "$detected detected and moved aside, $harmless changed no value, 0 changed values unseen, $other left in place as${other_modes:- -}" PASS
else
  row "single-bit flips" "$flips random bit flips" "$undetected flips changed values without notice" FAIL
fi

# ---- hostile remote configuration -------------------------------------------------------------------
d=$work/rc
mkdir -p "$d"
python3 -c "print('{\"Economy\":' + '['*100000 + ']'*100000 + '}')" >"$work/deep.json"
python3 -c "print('{\"Economy\":\"' + 'x'*(50<<20) + '\"}')" >"$work/huge.json"
mkfifo "$work/fifo.json"
for f in deep.json huge.json fifo.json /dev/zero; do
  path=$work/$f
  [[ $f == /* ]] && path=$f
  /usr/bin/time -f "%M" -o "$work/rss" timeout 60 "$game" --headless --frames 10 --remote-config "$path" \
    --data-dir "$d" >"$work/rc.out" 2>&1
  rc=$?
  rss=$(tail -1 "$work/rss")
  why=$(grep -o 'nests[^;]*\|not a regular file\|larger than the limit[^;]*' "$work/rc.out" | head -1)
  if [[ $rc == 0 && -n $why ]] && ((rss < 400000)); then
    row "remote config: $f" "--remote-config $f" "refused ($why); exit 0, max RSS $((rss / 1024)) MB" PASS
  else
    row "remote config: $f" "--remote-config $f" "exit $rc, max RSS $((rss / 1024)) MB, message '${why:-none}'" FAIL
  fi
done

d=$work/econ
mkdir -p "$d"
printf '%s' '{"Economy": "{\"EconomyData\": {\"powerUpPrices\": {\"bomb\": -100000}, \"sinkShipReward\": {\"shipX1\": 2147483647}}}"}' \
  >"$work/neg.json"
"$game" --headless --frames 30 --scene Match --remote-config "$work/neg.json" --data-dir "$d" >"$work/neg.out" 2>&1
rc=$?
if [[ $rc == 0 && ! -e $d/Economy.json ]] && has "$work/neg.out" "out of range"; then
  row "economy out of range" "remote table with a negative price and a reward at the 32-bit limit" \
      "refused, never kept as Economy.json" PASS
else
  row "economy out of range" "remote table with a negative price" "exit $rc, kept: $([[ -e $d/Economy.json ]] && echo yes || echo no)" FAIL
fi

# ---- hostile art ------------------------------------------------------------------------------------
art=$work/assets
cp -r assets "$art"
n=0
while IFS= read -r svg; do
  case $((n % 4)) in
    0) echo "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='10000000'><rect width='1' height='10000000'/></svg>" >"$svg" ;;
    1) python3 -c "import sys; sys.stdout.write(\"<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><path d='M0 0\" + ' L1 1 L2 0'*1000000 + \"'/></svg>\")" >"$svg" ;;
    2) head -c 200 "assets/${svg#"$art"/}" >"$svg" ;;  # cut short
    3) ;;
  esac
  n=$((n + 1))
done < <(find "$art" -name '*.svg' | sort)
/usr/bin/time -f "%M %e" -o "$work/rss" timeout 300 env KELVAST_ASSETS="$art" "$game" --screenshot "$work/art.png" \
  --frames 30 --data-dir "$work/art-data" >"$work/art.out" 2>&1
rc=$?
read -r rss secs <"$work/rss"
logged=$(grep -c 'cannot draw picture\|truncated SVG\|cannot read' "$work/art.out")
if [[ $rc == 0 ]] && ((rss < 600000 && logged > 0)); then
  row "hostile art" "$n SVGs: 1 x 10,000,000, a million segments, cut short" \
      "screenshot in ${secs} s, max RSS $((rss / 1024)) MB, $logged pictures refused with a message" PASS
else
  row "hostile art" "$n hostile SVGs" "exit $rc, ${secs} s, max RSS $((rss / 1024)) MB, $logged logged" FAIL
fi

# ---- options ----------------------------------------------------------------------------------------
timeout 60 "$game" --window 12000x12000 --frames 5 --data-dir "$work/w" >"$work/win.out" 2>&1
rc=$?
if [[ $rc == 0 ]] && has "$work/win.out" "larger than the renderer supports"; then
  row "--window 12000x12000" "a window larger than any renderer" "clamped with a warning, exit 0" PASS
else
  row "--window 12000x12000" "a window larger than any renderer" "exit $rc" FAIL
fi
"$game" --frames 5 --screenshot /dev/full --data-dir "$work/w" >"$work/shot.out" 2>&1
rc=$?
if [[ $rc == 1 ]] && has "$work/shot.out" "No space left" && ! has "$work/shot.out" "screenshot written"; then
  row "--screenshot /dev/full" "a screenshot that cannot be written" "fails with 'No space left on device', exit 1" PASS
else
  row "--screenshot /dev/full" "a screenshot that cannot be written" "exit $rc" FAIL
fi
bad_opts=0 tried=""
for opt in "--matches 3abc" "--frame nan" "--frame 1e-30" "--coins 99999999999" "--matches -1" "--seed x" "--time-scale inf"; do
  timeout 20 "$sim" $opt >/dev/null 2>&1
  rc=$?
  [[ $rc == 2 ]] || { bad_opts=$((bad_opts + 1)); tried+=" '$opt'->$rc"; }
done
if ((bad_opts == 0)); then
  row "simulator options" "--matches 3abc, --frame nan, --frame 1e-30, --coins 99999999999, ..." "every one exit 2 with usage" PASS
else
  row "simulator options" "bad option values" "not refused:$tried" FAIL
fi
mkdir -p "$work/tmp"
TMPDIR=$work/tmp "$sim" --matches 2 >/dev/null 2>&1
left=$(ls "$work/tmp" | wc -l)
if [[ $left == 0 ]]; then
  row "simulator temporary folder" "a run without --data-dir" "nothing left in the temporary directory" PASS
else
  row "simulator temporary folder" "a run without --data-dir" "$left entries left" FAIL
fi

# ---- table ------------------------------------------------------------------------------------------
printf '\n%-4s | %-28s | %-72s | %s\n' "" "fault" "tried" "what happened"
printf '%s\n' "-----+------------------------------+--------------------------------------------------------------------------+----------------"
for r in "${rows[@]}"; do
  IFS='|' read -r status name tried result <<<"$r"
  printf '%-4s | %-28s | %-72s | %s\n' "$status" "$name" "$tried" "$result"
done
exit $failed
