#pragma once
// PNG files of our own making: 8-bit RGB or RGBA, each row filtered by the usual smallest-sum guess,
// compressed by a small LZ77 pass into one deflate block of fixed Huffman codes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::raster {

enum class PngLayout {
    Rgb24,     // bytes r, g, b
    Argb8888,  // 32-bit words 0xAARRGGBB in the machine's order (straight alpha); written as RGBA
};

// Encodes width x height pixels, rows `pitchBytes` apart, into `out` (replaced). False, with a
// reason, for a size outside 1..(1 << 24) or a pitch shorter than a row.
bool EncodePng(const void* pixels, int width, int height, int pitchBytes, PngLayout layout, std::vector<unsigned char>& out,
               std::string* error = nullptr);

// The checksums PNG and zlib use, continued from a previous value.
uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0);
uint32_t Adler32(const unsigned char* data, size_t size, uint32_t adler = 1);

}  // namespace engine::raster
