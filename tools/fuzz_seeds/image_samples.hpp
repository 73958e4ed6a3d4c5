// Small Targa and GIF files built byte by byte, for the image readers' tests and seeds. The GIF
// writer sends every index as a code of its own and clears the table before the code size would
// grow, which any GIF reader must accept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image_samples {

inline void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void put_bgra(std::string& out, std::uint32_t argb) {
    out += static_cast<char>(argb & 0xFF);
    out += static_cast<char>((argb >> 8) & 0xFF);
    out += static_cast<char>((argb >> 16) & 0xFF);
    out += static_cast<char>(argb >> 24);
}

struct TgaOptions {
    bool packed = false;      // run-length packets (one run per row of equal pixels, else literals)
    bool top_origin = false;  // rows stored from the top
    std::string image_id;
    int pixel_depth = 32;
};

// pixels: width x height ARGB, top row first.
inline std::string tga(int width, int height, const std::vector<std::uint32_t>& pixels, const TgaOptions& options = {}) {
    std::string out;
    out += static_cast<char>(options.image_id.size());
    out += '\0';
    out += static_cast<char>(options.packed ? 10 : 2);
    put16(out, 0);
    put16(out, 0);
    out += '\0';
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(width));
    put16(out, static_cast<unsigned>(height));
    out += static_cast<char>(options.pixel_depth);
    out += static_cast<char>((options.top_origin ? 0x20 : 0x00) | 8);
    out += options.image_id;
    for (int i = 0; i < height; ++i) {
        const int row = options.top_origin ? i : height - 1 - i;
        const std::uint32_t* line = pixels.data() + static_cast<std::size_t>(row) * width;
        if (!options.packed) {
            for (int x = 0; x < width; ++x) put_bgra(out, line[x]);
            continue;
        }
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 128 && line[x + run] == line[x]) ++run;
            if (run > 1) {
                out += static_cast<char>(0x80 | (run - 1));
                put_bgra(out, line[x]);
                x += run;
            } else {
                out += '\0';
                put_bgra(out, line[x]);
                ++x;
            }
        }
    }
    return out;
}

struct GifOptions {
    int transparent = -1;
    bool interlaced = false;
    bool local_table = false;  // the table goes with the picture instead of the screen
    int code_size = 2;         // the LZW minimum code size, 2 .. 8
    std::string extensions;    // raw extension blocks placed before the picture
};

// rgb: the colour table, 3 bytes per entry, a power of two of at least 2 entries. indexes: one per
// pixel in display order (top row first, also for interlaced pictures).
inline std::string gif(int width, int height, const std::string& rgb, const std::vector<std::uint8_t>& indexes,
                       const GifOptions& options = {}) {
    int table_bits = 0;
    while ((2u << table_bits) < rgb.size() / 3) ++table_bits;
    std::string out = "GIF89a";
    put16(out, static_cast<unsigned>(width));
    put16(out, static_cast<unsigned>(height));
    out += static_cast<char>(options.local_table ? 0x00 : 0x80 | table_bits);
    out += '\0';
    out += '\0';
    if (!options.local_table) out += rgb;
    if (options.transparent >= 0) {
        out += "\x21\xF9\x04\x01";
        out += std::string("\x00\x00", 2);
        out += static_cast<char>(options.transparent);
        out += '\0';
    }
    out += options.extensions;
    out += '\x2C';
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(width));
    put16(out, static_cast<unsigned>(height));
    out += static_cast<char>((options.local_table ? 0x80 | table_bits : 0) | (options.interlaced ? 0x40 : 0));
    if (options.local_table) out += rgb;

    // Rows in stored order.
    std::vector<int> rows;
    if (options.interlaced) {
        const int starts[] = {0, 4, 2, 1};
        const int steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = starts[pass]; row < height; row += steps[pass]) rows.push_back(row);
    } else {
        for (int row = 0; row < height; ++row) rows.push_back(row);
    }
    const int clear = 1 << options.code_size;
    const int bits = options.code_size + 1;
    std::string data;
    std::uint32_t accumulator = 0;
    int held = 0;
    auto emit = [&](int code) {
        accumulator |= static_cast<std::uint32_t>(code) << held;
        held += bits;
        while (held >= 8) {
            data += static_cast<char>(accumulator & 0xFF);
            accumulator >>= 8;
            held -= 8;
        }
    };
    emit(clear);
    int since_clear = 0;
    for (int row : rows)
        for (int x = 0; x < width; ++x) {
            if (since_clear == clear - 2) {
                emit(clear);
                since_clear = 0;
            }
            emit(indexes[static_cast<std::size_t>(row) * width + x]);
            ++since_clear;
        }
    emit(clear + 1);
    if (held > 0) data += static_cast<char>(accumulator & 0xFF);

    out += static_cast<char>(options.code_size);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t length = data.size() - at < 255 ? data.size() - at : 255;
        out += static_cast<char>(length);
        out += data.substr(at, length);
    }
    out += '\0';
    out += '\x3B';
    return out;
}

}  // namespace image_samples
