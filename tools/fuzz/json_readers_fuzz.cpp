// libFuzzer targets over every reader of outside JSON text. One source, one binary per reader, chosen
// at build time with -DFUZZ_READER=<n> (tools/fuzz/build.sh builds all four):
//   1 remote_config_fuzz  the remote-configuration file (RemoteConfigService::LoadServerFile, then every
//                         value read back, as the game does)
//   2 economy_fuzz        the economy table text (ParseEconomyText), kept copy and remote value alike
//   3 avatars_fuzz        the avatar catalogue (ParseAvatarCatalogue)
//   4 ships_fuzz          the ship-skin catalogue (ParseShipCatalogue)
// Each also writes whatever it accepted back out (DumpJson / ToJson), where deep nesting used to blow the
// stack. Nothing may crash, hang or leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "data/Catalogues.h"
#include "data/EconomyData.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "services/RemoteConfigService.h"

#ifndef FUZZ_READER
#define FUZZ_READER 1
#endif

namespace {

[[maybe_unused]] std::string ScratchFile() {
    static const std::string path = "/dev/shm/kelvast-fuzz-" + std::to_string(::getpid()) + ".json";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
#if FUZZ_READER == 1
    using Orvanta::Services::RemoteConfigService;
    if (FILE* f = std::fopen(ScratchFile().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    RemoteConfigService::LoadServerFile(ScratchFile());
    RemoteConfigService::FetchAndActivateNow();
    for (const char* key : {"Economy", "AdSettings", "CollapsibleSettings", "RemoteConfigPopups"}) {
        auto v = RemoteConfigService::GetValue(key);
        if (v.exists) (void)Kelvast::ParseEconomyText(v.stringValue);
    }
    RemoteConfigService::Reset();
#elif FUZZ_READER == 2
    if (auto wrapper = Kelvast::ParseEconomyText(text)) {
        if (wrapper->EconomyData) (void)engine::DumpJson(engine::ToJson(*wrapper->EconomyData));
    }
#elif FUZZ_READER == 3 || FUZZ_READER == 4
    engine::Json j;
    if (engine::ParseJson(text, j)) {
        (void)engine::DumpJson(j, 2);
#if FUZZ_READER == 3
        std::vector<Kelvast::AvatarInfo> avatars;
        (void)Kelvast::ParseAvatarCatalogue(j, avatars);
#else
        std::vector<Kelvast::ShipInfo> ships;
        (void)Kelvast::ParseShipCatalogue(j, ships);
#endif
    }
#endif
    return 0;
}
