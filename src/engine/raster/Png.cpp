/*
 * Turns a block of pixels into a complete PNG held in memory. EncodePng converts and filters the
 * rows one by one into a single buffer, Zlib compresses that buffer, and Chunk wraps the result
 * with its length and checksum. Inside Zlib, repeats go out through Match and other bytes through
 * Literal, both writing to one BitWriter over the output vector. The CRC table is the only state
 * kept between calls.
 */
#include "engine/raster/Png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace engine::raster {

namespace {

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // The polynomial is bit-reversed, so the register shifts right and Crc32 takes bytes
            // at its low end. Entry 128 shifts down to 1 in seven steps, and the eighth makes it
            // 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Deflate's bit order: values go in from the least significant bit; Huffman codes most significant bit first.
class BitWriter {
public:
    explicit BitWriter(std::vector<unsigned char>& out) : out_(out) {}

    // The value must have no bits set at or above count, or they would spill into the next field.
    // At most 7 bits wait in acc_ between calls.
    void Bits(uint32_t value, int count) {
        acc_ |= uint64_t(value) << fill_;
        fill_ += count;
        while (fill_ >= 8) {
            out_.push_back(static_cast<unsigned char>(acc_));
            acc_ >>= 8;
            fill_ -= 8;
        }
    }
    // Reverses the code so that its top bit leaves first through Bits: the 8-bit code 0x30 goes in
    // as 0x0C.
    void Code(uint32_t code, int length) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Bits(reversed, length);
    }
    // Pads the last partial byte with zero bits. It must run before anything is appended to the
    // vector directly, as Zlib does with its checksum.
    void Flush() {
        if (fill_ > 0) out_.push_back(static_cast<unsigned char>(acc_));
        acc_ = 0;
        fill_ = 0;
    }

private:
    std::vector<unsigned char>& out_;
    uint64_t acc_ = 0;
    int fill_ = 0;
};

// The fixed literal/length code of deflate.
void Literal(BitWriter& w, int v) {
    // Takes bytes 0..255, the end mark 256 and length symbols from 257. Byte 65 becomes 0x71 in 8
    // bits, byte 200 becomes 0x1C8 in 9, and 256 is seven zero bits.
    if (v < 144) w.Code(0x30u + uint32_t(v), 8);
    else if (v < 256) w.Code(0x190u + uint32_t(v - 144), 9);
    else if (v < 280) w.Code(uint32_t(v - 256), 7);
    else w.Code(0xC0u + uint32_t(v - 280), 8);
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs length 3..258 and distance 1..32768, or the searches leave the tables. Length 20 at
// distance 100 gives symbol 269 with extra value 1 in 2 bits, then distance code 13 with extra
// value 3 in 5 bits.
void Match(BitWriter& w, int length, int distance) {
    int li = 28;
    while (kLengthBase[li] > length) --li;
    Literal(w, 257 + li);
    w.Bits(uint32_t(length - kLengthBase[li]), kLengthExtra[li]);
    int di = 29;
    while (kDistBase[di] > distance) --di;
    w.Code(uint32_t(di), 5);
    w.Bits(uint32_t(distance - kDistBase[di]), kDistExtra[di]);
}

// A zlib stream of `data`: greedy LZ77 over a 32 KiB window through hash chains of a few links.
void Zlib(const std::vector<unsigned char>& data, std::vector<unsigned char>& out) {
    out.push_back(0x78);
    out.push_back(0x01);
    BitWriter w(out);
    w.Bits(1, 1);  // the last block
    w.Bits(1, 2);  // fixed Huffman codes
    constexpr int kWindow = 32768, kHashBits = 15, kMaxChain = 16, kMinMatch = 3, kMaxMatch = 258;
    // head holds the newest position for a hash; prev, indexed by position modulo the window,
    // links to the one before it. -1 ends a chain.
    std::vector<int32_t> head(size_t(1) << kHashBits, -1);
    std::vector<int32_t> prev(kWindow, -1);
    const size_t n = data.size();
    auto hash = [&](size_t i) {
        const uint32_t v = uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    auto insert = [&](size_t i) {
        // The hash reads three bytes, so the last two positions are never entered.
        if (i + kMinMatch > n) return;
        const uint32_t h = hash(i);
        prev[i % kWindow] = head[h];
        head[h] = int32_t(i);
    };
    size_t i = 0;
    while (i < n) {
        int bestLen = 0, bestDist = 0;
        if (i + kMinMatch <= n) {
            int32_t cand = head[hash(i)];
            const size_t limit = std::min<size_t>(kMaxMatch, n - i);
            for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain) {
                const size_t c = size_t(cand);
                if (i - c > size_t(kWindow - 1)) break;
                // A candidate can only beat the best match if it also agrees at offset bestLen, so
                // one byte rules out most work. The index stays in range because reaching limit
                // ends the search.
                if (data[c + size_t(bestLen)] == data[i + size_t(bestLen)] || bestLen == 0) {
                    size_t len = 0;
                    while (len < limit && data[c + len] == data[i + len]) ++len;
                    // Strictly longer, so among equal lengths the nearest candidate wins, which
                    // never needs more distance bits. A match may overlap its source: six equal
                    // bytes become one literal and a match of length 5 at distance 1.
                    if (int(len) > bestLen) {
                        bestLen = int(len);
                        bestDist = int(i - c);
                        if (len == limit) break;
                    }
                }
                const int32_t next = prev[c % kWindow];
                if (next >= cand) break;  // the slot was reused by a newer position
                cand = next;
            }
        }
        if (bestLen >= kMinMatch) {
            Match(w, bestLen, bestDist);
            // Positions inside the match are entered too, so later data can refer to them. This
            // follows the search, otherwise a position would find itself.
            for (int k = 0; k < bestLen; ++k) insert(i + size_t(k));
            i += size_t(bestLen);
        } else {
            Literal(w, data[i]);
            insert(i);
            ++i;
        }
    }
    Literal(w, 256);
    w.Flush();
    const uint32_t adler = Adler32(data.data(), data.size());
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(adler >> s));
}

void Be32(std::vector<unsigned char>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

// The length counts the data alone, while the CRC covers type and data. An empty chunk still
// carries the CRC of its four type bytes.
void Chunk(std::vector<unsigned char>& out, const char type[4], const std::vector<unsigned char>& data) {
    Be32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Be32(out, Crc32(out.data() + start, out.size() - start));
}

// Ties must resolve in the order a, b, c, as a decoder does. With a=10, b=20, c=12 the estimate is
// 18, and b is nearest.
unsigned char Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

// The inversions at entry and exit cancel between calls, so an earlier result passed as crc
// continues the same checksum.
uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc) {
    const auto& t = CrcTable();
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = t[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const unsigned char* data, size_t size, uint32_t adler) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (size > 0) {
        const size_t run = std::min<size_t>(size, 5552);  // the longest run whose sums cannot overflow
        for (size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        data += run;
        size -= run;
    }
    return b << 16 | a;
}

bool EncodePng(const void* pixels, int width, int height, int pitchBytes, PngLayout layout, std::vector<unsigned char>& out,
               std::string* error) {
    // Cleared before the checks, so a refused picture leaves out empty.
    out.clear();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    constexpr int kMaxSide = 1 << 24;
    if (!pixels || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return fail("a picture size outside 1..2^24");
    const int bpp = layout == PngLayout::Rgb24 ? 3 : 4;
    if (pitchBytes < width * (layout == PngLayout::Rgb24 ? 3 : 4)) return fail("rows shorter than the width");
    const size_t stride = size_t(width) * size_t(bpp);

    // Filtered rows, each with its filter byte first.
    std::vector<unsigned char> raw;
    raw.reserve((stride + 1) * size_t(height));
    // The row above the first counts as zeros, as PNG decoders assume.
    std::vector<unsigned char> line(stride), above(stride, 0);
    std::array<std::vector<unsigned char>, 4> trial;
    for (auto& t : trial) t.resize(stride);
    for (int y = 0; y < height; ++y) {
        const auto* src = static_cast<const unsigned char*>(pixels) + size_t(y) * size_t(pitchBytes);
        if (layout == PngLayout::Rgb24) {
            std::memcpy(line.data(), src, stride);
        } else {
            for (int x = 0; x < width; ++x) {
                uint32_t p;
                // Shifts on the whole word give R, G, B, A whatever the machine's byte order:
                // 0x80FF2010 becomes FF 20 10 80. memcpy allows unaligned rows.
                std::memcpy(&p, src + size_t(x) * 4, 4);
                unsigned char* d = line.data() + size_t(x) * 4;
                d[0] = static_cast<unsigned char>(p >> 16);
                d[1] = static_cast<unsigned char>(p >> 8);
                d[2] = static_cast<unsigned char>(p);
                d[3] = static_cast<unsigned char>(p >> 24);
            }
        }
        // None, Sub, Up, Paeth: the one whose bytes, read as signed, sum smallest.
        size_t best = 0;
        uint64_t bestSum = UINT64_MAX;
        for (size_t f = 0; f < 4; ++f) {
            uint64_t sum = 0;
            for (size_t i = 0; i < stride; ++i) {
                const int a = i >= size_t(bpp) ? line[i - size_t(bpp)] : 0, b = above[i], c = i >= size_t(bpp) ? above[i - size_t(bpp)] : 0;
                const int predicted = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : Paeth(a, b, c);
                // The difference wraps modulo 256, and decoders add it back the same way: 5 - 250
                // is stored as 11. A stored 250 weighs 6 in the sum.
                const auto v = static_cast<unsigned char>(line[i] - predicted);
                trial[f][i] = v;
                sum += v < 128 ? v : 256 - v;
            }
            if (sum < bestSum) bestSum = sum, best = f;
        }
        // Index 3 is Paeth, whose PNG filter number is 4; number 3 is Average, which is not tried.
        raw.push_back(static_cast<unsigned char>(best == 3 ? 4 : best));
        raw.insert(raw.end(), trial[best].begin(), trial[best].end());
        // Prediction uses unfiltered bytes, so the plain row, not the filtered one, becomes the
        // row above.
        std::swap(line, above);
    }

    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(kSignature, kSignature + 8);
    std::vector<unsigned char> header;
    Be32(header, uint32_t(width));
    Be32(header, uint32_t(height));
    header.push_back(8);                                        // bits per channel
    header.push_back(layout == PngLayout::Rgb24 ? 2 : 6);       // RGB or RGBA
    header.push_back(0), header.push_back(0), header.push_back(0);  // deflate, adaptive filters, no interlace
    Chunk(out, "IHDR", header);
    std::vector<unsigned char> compressed;
    Zlib(raw, compressed);
    // Releases the filtered rows before the compressed data is copied into out, which lowers peak
    // memory.
    raw = {};
    Chunk(out, "IDAT", compressed);
    Chunk(out, "IEND", {});
    return true;
}

}  // namespace engine::raster
