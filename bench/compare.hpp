// What every side-by-side benchmark does before it times anything: both sides draw the same work
// once and their outputs are compared channel by channel, so that a path that is fast but wrong
// shows it in the same table. The largest and the mean difference of the 8-bit channels (or of the
// 5- and 6-bit fields of a 16-bit picture, scaled to 8 bits) go into the benchmark's counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace compare {

struct Difference {
    int largest = 0;
    double mean = 0.0;
};

// Pixels as 8-bit channels; `channels` counts how many of the low bytes take part (3: colour only).
inline Difference Words(const std::uint32_t* a, const std::uint32_t* b, std::size_t count, int channels = 3) {
    Difference d;
    double total = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c) {
            const int diff = std::abs(static_cast<int>((a[i] >> (8 * c)) & 0xFF) - static_cast<int>((b[i] >> (8 * c)) & 0xFF));
            d.largest = std::max(d.largest, diff);
            total += diff;
        }
    d.mean = count == 0 ? 0.0 : total / (static_cast<double>(count) * channels);
    return d;
}

// 5-6-5 pixels, each field widened to 8 bits by repeating its top bits.
inline std::uint32_t Widen565(std::uint16_t p) {
    const std::uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Two pictures of equal size, 32-bit words or 5-6-5 values held one per word.
inline Difference Pictures(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, bool is565) {
    if (a.size() != b.size()) return {255, 255.0};
    if (!is565) return Words(a.data(), b.data(), a.size());
    auto widened = [](const std::vector<std::uint32_t>& picture) {
        std::vector<std::uint32_t> wide(picture.size());
        std::transform(picture.begin(), picture.end(), wide.begin(),
                       [](std::uint32_t p) { return Widen565(static_cast<std::uint16_t>(p)); });
        return wide;
    };
    const std::vector<std::uint32_t> x = widened(a), y = widened(b);
    return Words(x.data(), y.data(), x.size());
}

inline void Report(benchmark::State& state, const Difference& d) {
    state.counters["max_diff"] = d.largest;
    state.counters["mean_diff"] = d.mean;
}

}  // namespace compare
