// Builds a small four-channel tracker module ("M.K." layout) from our own bytes: one looped square
// wave sample and one short pattern per note, each pattern played in its own order. Tests and fuzz
// seeds use it; the module maker program writes it to a file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace module_maker {

struct ModuleShape {
    std::vector<int> periods = {428, 214};  // one pattern per entry, its note's period on row 0
    int rows = 4;                           // rows played per pattern before it breaks to the next
    int speed = 3;                          // ticks per row
};

inline void put_be16(std::string& out, int value) {
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

inline std::string build_module(const ModuleShape& shape = {}) {
    constexpr int kSampleCount = 31;
    constexpr int kSampleWords = 16;  // 32 bytes of sample data
    std::string out(20, '\0');
    out.replace(0, 11, "zarvok test");
    for (int sample = 0; sample < kSampleCount; ++sample) {
        std::string header(22, '\0');
        const bool used = sample == 0;
        if (used) header.replace(0, 6, "square");
        out += header;
        put_be16(out, used ? kSampleWords : 0);
        out.push_back(0);                       // finetune
        out.push_back(used ? 64 : 0);           // volume
        put_be16(out, 0);                       // loop start (words)
        put_be16(out, used ? kSampleWords : 1);  // loop length (words); 1 means no loop
    }
    const int patterns = static_cast<int>(shape.periods.size());
    out.push_back(static_cast<char>(patterns));  // orders played
    out.push_back(127);
    for (int order = 0; order < 128; ++order) out.push_back(static_cast<char>(order < patterns ? order : 0));
    out += "M.K.";
    for (int pattern = 0; pattern < patterns; ++pattern) {
        std::string cells(64 * 4 * 4, '\0');
        auto cell = [&](int row, int channel) { return static_cast<std::size_t>((row * 4 + channel) * 4); };
        const int period = shape.periods[static_cast<std::size_t>(pattern)];
        std::size_t at = cell(0, 0);
        cells[at] = static_cast<char>((period >> 8) & 0x0F);  // sample 1: high nibble 0
        cells[at + 1] = static_cast<char>(period & 0xFF);
        cells[at + 2] = static_cast<char>(0x10 | 0x0F);       // sample 1 low nibble, effect F: speed
        cells[at + 3] = static_cast<char>(shape.speed);
        if (shape.rows < 64) {
            at = cell(shape.rows - 1, 1);
            cells[at + 2] = 0x0D;  // pattern break to the next order's first row
        }
        out += cells;
    }
    for (int i = 0; i < kSampleWords * 2; ++i) out.push_back(static_cast<char>(i < kSampleWords ? 64 : -64));
    return out;
}

}  // namespace module_maker

namespace module_maker {

// A whole four-channel song: instruments as signed 8-bit samples, patterns of 64 rows, and the
// order they play in. Periods are the tracker's note periods (428 is C-2); 0 leaves a cell empty.
struct SongSample {
    std::string name;
    std::vector<std::int8_t> data;  // an even number of bytes
    int volume = 64;
    int loop_start = 0;   // bytes, even
    int loop_length = 0;  // bytes, even; 0: plays once
};

struct SongCell {
    int sample = 0;  // 1-based, 0: none
    int period = 0;
    int effect = 0;
    int param = 0;
};

struct SongPattern {
    SongCell cells[64][4];
};

struct Song {
    std::string title;
    std::vector<SongSample> samples;  // at most 31
    std::vector<SongPattern> patterns;
    std::vector<int> order;
};

inline std::string build_song(const Song& song) {
    std::string out(20, '\0');
    out.replace(0, std::min<std::size_t>(song.title.size(), 20), song.title.substr(0, 20));
    for (int i = 0; i < 31; ++i) {
        const SongSample* s = i < static_cast<int>(song.samples.size()) ? &song.samples[static_cast<std::size_t>(i)] : nullptr;
        std::string header(22, '\0');
        if (s) header.replace(0, std::min<std::size_t>(s->name.size(), 22), s->name.substr(0, 22));
        out += header;
        put_be16(out, s ? static_cast<int>(s->data.size() / 2) : 0);
        out.push_back(0);
        out.push_back(static_cast<char>(s ? s->volume : 0));
        put_be16(out, s ? s->loop_start / 2 : 0);
        put_be16(out, s && s->loop_length > 0 ? s->loop_length / 2 : 1);
    }
    out.push_back(static_cast<char>(song.order.size()));
    out.push_back(127);
    for (int i = 0; i < 128; ++i)
        out.push_back(static_cast<char>(i < static_cast<int>(song.order.size()) ? song.order[static_cast<std::size_t>(i)] : 0));
    out += "M.K.";
    for (const SongPattern& pattern : song.patterns) {
        for (int row = 0; row < 64; ++row) {
            for (int channel = 0; channel < 4; ++channel) {
                const SongCell& c = pattern.cells[row][channel];
                out.push_back(static_cast<char>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F)));
                out.push_back(static_cast<char>(c.period & 0xFF));
                out.push_back(static_cast<char>(((c.sample & 0x0F) << 4) | (c.effect & 0x0F)));
                out.push_back(static_cast<char>(c.param & 0xFF));
            }
        }
    }
    for (const SongSample& s : song.samples) out.append(reinterpret_cast<const char*>(s.data.data()), s.data.size());
    return out;
}

}  // namespace module_maker
