#!/usr/bin/env bash
# Runs fuzz targets built by build.sh, one after the other, each for SECONDS (default 600), seeded with
# the packaged data, and prints how many inputs each one tried. Crashes land in build-fuzz/<target>-artifacts/.
#   tools/fuzz/run.sh [SECONDS] [target...]
set -uo pipefail
cd "$(dirname "$0")/../.."
secs=${1:-600}; shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(csv_fuzz remote_config_fuzz economy_fuzz avatars_fuzz ships_fuzz prefs_fuzz font_fuzz svg_fuzz)
for t in "${targets[@]}"; do
  corpus=build-fuzz/$t-corpus; art=build-fuzz/$t-artifacts/
  mkdir -p "$corpus" "$art"
  dict=()
  case $t in
    csv_fuzz) cp -n assets/*.csv "$corpus"/ 2>/dev/null; dict=(-dict=tools/fuzz/csv.dict) ;;
    remote_config_fuzz) printf '{"Economy":"{\\"EconomyData\\":{}}","AdSettings":{"a":[1,2]}}' > "$corpus/seed.json" ;;
    economy_fuzz) cp -n assets/Economy.json "$corpus"/ 2>/dev/null ;;
    avatars_fuzz) cp -n assets/Avatars/AvatarsData.json "$corpus"/ 2>/dev/null ;;
    ships_fuzz) cp -n assets/Ships/ShipsData.json "$corpus"/ 2>/dev/null ;;
    svg_fuzz) find assets -name '*.svg' -size -4k -exec cp -n {} "$corpus"/ \; 2>/dev/null; dict=(-dict=tools/fuzz/svg.dict) ;;
  esac
  [[ $t == *json* || $t == remote* || $t == economy* || $t == avatars* || $t == ships* ]] && dict=(-dict=tools/fuzz/json.dict)
  log=build-fuzz/$t.log
  build-fuzz/$t -max_total_time="$secs" -timeout=10 -max_len=16384 -artifact_prefix="$art" "${dict[@]}" \
    "$corpus" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'Done [0-9]* runs' "$log" | tail -1 | grep -o '[0-9]*')
  echo "$t: exit $rc, ${runs:-?} inputs in $secs s, $(ls "$art" | wc -l) artifacts"
done
