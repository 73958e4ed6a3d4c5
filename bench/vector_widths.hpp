// The vector widths the drawing kernels may be chosen in, as a benchmark argument: a case run at
// 128, 256 or 512 bits caps the graphics library's kernels at that width around its draws, so a
// processor without AVX-512, or one whose AVX2 is no faster than its 128-bit units, is timed from
// any machine that has the wider forms. A width the processor lacks draws with the widest it has.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/dd_image_blit_wide.hpp"

namespace vector_widths {

constexpr std::int64_t kBits[] = {128, 256, 512};

inline Lyra::surface_pixels::VectorWidth WidthOf(std::int64_t bits) {
    using Lyra::surface_pixels::VectorWidth;
    return bits <= 128 ? VectorWidth::k128 : bits <= 256 ? VectorWidth::k256 : VectorWidth::k512;
}

// Caps the kernels at the case's width for as long as it lives, then restores the former cap.
class Cap {
public:
    explicit Cap(std::int64_t bits) : former_(Lyra::surface_pixels::CapBlendVectorWidth(WidthOf(bits))) {}
    ~Cap() { Lyra::surface_pixels::CapBlendVectorWidth(former_); }
    Cap(const Cap&) = delete;
    Cap& operator=(const Cap&) = delete;

private:
    Lyra::surface_pixels::VectorWidth former_;
};

// Every argument row once per width, the width last and named "width".
inline void EachWidth(benchmark::internal::Benchmark* b, const std::vector<std::vector<std::int64_t>>& rows,
                      std::vector<std::string> names) {
    for (const auto& row : rows)
        for (std::int64_t bits : kBits) {
            std::vector<std::int64_t> args = row;
            args.push_back(bits);
            b->Args(args);
        }
    names.push_back("width");
    b->ArgNames(names);
}

}  // namespace vector_widths
