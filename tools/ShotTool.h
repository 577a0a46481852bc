#pragma once
// What the picture tools (game-shots, match-shots, store-shots, start-shots, ads-shots) share: their
// command line and the window they draw in.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/backend/sdl/SdlBackend.h"

namespace shots {

// A tool's own option: "--flag VALUE", shown in the usage as "[--flag META]".
struct Option {
    const char* flag;
    const char* meta;
    std::string* value;
};

// Reads "--out DIR" (default ".") and the tool's own options, each with one value. Anything else
// prints the usage and answers false (the tool then exits 2).
inline bool ReadOptions(int argc, char** argv, const char* program, std::string& out, std::initializer_list<Option> own = {}) {
    out = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        bool known = a == "--out";
        if (known) out = argv[i + 1];
        for (const Option& o : own)
            if (a == o.flag) *o.value = argv[i + 1], known = true;
        if (!known) {
            std::string usage = std::string("usage: ") + program + " [--out DIR]";
            for (const Option& o : own) usage += std::string(" [") + o.flag + " " + o.meta + "]";
            std::fprintf(stderr, "%s\n", usage.c_str());
            return false;
        }
    }
    return true;
}

// Makes the output folder, keeps the log to errors and opens the hidden window the tool draws in
// (width and height 0: the default window); null when there is no display (said on stderr).
inline std::unique_ptr<engine::SdlBackend> OpenWindow(const char* program, const std::string& out, int width = 0, int height = 0) {
    std::filesystem::create_directories(out);
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    return engine::CreateToolWindow(program, width, height);
}

}  // namespace shots
