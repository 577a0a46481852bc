#!/usr/bin/env bash
# Builds every fuzz target into build-fuzz/ with clang's libFuzzer, ASan and UBSan.
#   tools/fuzz/build.sh            all targets
#   tools/fuzz/build.sh prefs_fuzz one target
# Needs clang++-14 and its runtime (apt-get install clang-14 libclang-rt-14-dev).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build-fuzz
mkdir -p "$out"
cxx=${CXX:-clang++-14}
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc
       -DKELVAST_ASSET_DIR="\"$PWD/assets\"")
engine=(src/engine/Log.cpp src/engine/Json.cpp src/engine/FileRead.cpp src/engine/Format.cpp
        src/engine/Resources.cpp src/engine/DataFiles.cpp src/engine/MainThread.cpp)

build() {  # name, sources...
  local name=$1; shift
  if [[ -n ${only:-} && $only != "$name" ]]; then return; fi
  echo "building $out/$name"
  "$cxx" "${flags[@]}" "$@" -o "$out/$name" -lpthread -lsqlite3 -ldl
}

only=${1:-}
build csv_fuzz tools/fuzz/csv_fuzz.cpp src/localization/CSVReader.cpp src/localization/TextsContainer.cpp \
  src/localization/SystemLanguage.cpp src/engine/Log.cpp src/engine/Format.cpp
json=(src/data/EconomyData.cpp src/data/Catalogues.cpp src/services/RemoteConfigService.cpp src/services/ServiceFaults.cpp
      src/services/Workers.cpp src/services/Reachability.cpp src/services/CurlLibrary.cpp "${engine[@]}")
build remote_config_fuzz -DFUZZ_READER=1 tools/fuzz/json_readers_fuzz.cpp "${json[@]}"
build economy_fuzz -DFUZZ_READER=2 tools/fuzz/json_readers_fuzz.cpp "${json[@]}"
build avatars_fuzz -DFUZZ_READER=3 tools/fuzz/json_readers_fuzz.cpp "${json[@]}"
build ships_fuzz -DFUZZ_READER=4 tools/fuzz/json_readers_fuzz.cpp "${json[@]}"
build prefs_fuzz tools/fuzz/prefs_fuzz.cpp src/engine/Prefs.cpp src/engine/Log.cpp
build popup_rules_fuzz tools/fuzz/popup_rules_fuzz.cpp src/popups/PopupRules.cpp src/engine/Log.cpp src/engine/Json.cpp \
  src/engine/Format.cpp
build font_fuzz tools/fuzz/font_fuzz.cpp src/engine/raster/TrueType.cpp src/engine/raster/ScaledFont.cpp \
  src/engine/raster/Rasteriser.cpp
build svg_fuzz tools/fuzz/svg_fuzz.cpp src/engine/raster/Svg.cpp src/engine/raster/Rasteriser.cpp \
  src/engine/Format.cpp src/engine/Log.cpp
