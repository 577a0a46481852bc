// Arbitrary bytes as an SVG picture: parsed, then drawn at a small size when they parse. Beyond the
// sanitizers' own checks, a drawn picture's pixels must be straight alpha: no colour without alpha.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/raster/Svg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto picture = engine::raster::SvgPicture::Parse(text, &error);
    if (!picture) return 0;
    for (int width : {1, 37}) {
        const int height = picture->HeightFor(width);
        if (height <= 0 || height > 96) continue;
        std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
        picture->Render(pixels.data(), width, height, width * 4, &error);
        for (uint32_t p : pixels)
            if ((p >> 24) == 0 && p != 0) std::abort();
    }
    return 0;
}
