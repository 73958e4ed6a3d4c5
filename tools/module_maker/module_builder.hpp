// Builds a small four-channel tracker module ("M.K." layout) from our own bytes: one looped square
// wave sample and one short pattern per note, each pattern played in its own order. Tests and fuzz
// seeds use it; the module maker program writes it to a file.
#pragma once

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
