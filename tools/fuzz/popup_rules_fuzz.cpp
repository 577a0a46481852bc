// libFuzzer target over the reader of the remote popup rules. Not part of the CMake build. From the
// repository root:
//
//   clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
//     -Isrc tools/fuzz/popup_rules_fuzz.cpp src/popups/PopupRules.cpp -o build/popup_rules_fuzz
//   mkdir -p build/popup_rules_corpus && cp assets/RemoteConfigPopups.json build/popup_rules_corpus/
//   build/popup_rules_fuzz -max_total_time=180 -max_len=4096 -dict=tools/fuzz/popup_rules.dict \
//     build/popup_rules_corpus
//
// Beyond not crashing, whatever the reader keeps must be usable as it stands: names that are not empty,
// counts from -1 to MAX_COUNT, and nothing at all from a text nested deeper than MAX_DEPTH.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Json.h"
#include "popups/PopupRules.h"

using namespace Orvanta;

namespace {
void Require(bool ok) {
    if (!ok) std::abort();
}
bool CountOk(int v) { return v >= -1 && v <= PopupRules::MAX_COUNT; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PopupRulesReading r = PopupRules::Read(text);
    if (engine::JsonNestingExceeds(text, PopupRules::MAX_DEPTH)) Require(!r.container);
    if (!r.container) {
        Require(!r.warnings.empty());
        return 0;
    }
    for (const PopUp& p : r.container->popups) {
        Require(!p.name.empty());
        Require(r.container->Find(p.name) != nullptr);
        for (const Conditions& c : p.anyConditions) {
            Require(CountOk(c.session_count) && CountOk(c.session_step) && CountOk(c.time_minutes) &&
                    CountOk(c.games_played));
            if (auto m = ParseGameMoment(c.game_moment)) Require(c.game_moment == GameMomentName(*m));
        }
    }
    return 0;
}
