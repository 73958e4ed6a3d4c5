// The filtered stretch of a picture enlarged along both axes, in 16-bit lanes. Each source row is
// filtered across once, when the first destination row needs it, into a row of four 16-bit
// channels per destination column (weights add up to 257, so a channel of 255 fills 16 bits
// exactly); each destination row then mixes two such rows and composes the result over the
// destination. A pixel whose destination is not opaque takes the general straight composition
// with the same levels. The loops run in the widest vectors the processor offers under the
// graphics library's vector width cap (stretch_filter_kernels.hpp), one pixel at a time elsewhere.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/graphics/dd_image_blit_wide.hpp"
#include "engine/graphics/stretch_filter.hpp"
#include "engine/graphics/stretch_filter_kernels.hpp"

namespace Lyra::stretch_filter {

namespace {

using namespace kernels;

std::atomic<bool> gVectorsAllowed{true};

// Scratch kept from call to call on each thread, so that a steady frame allocates nothing.
struct EnlargeScratch {
    std::vector<std::uint16_t> pairWeights;          // per column: its first weight in four lanes, then its second
    std::vector<std::uint32_t> firstColumns;         // per column: the first source column (the second follows it)
    std::array<std::vector<std::uint16_t>, 2> rows;  // two filtered rows, four lanes per column
};

EnlargeScratch& Scratch() {
    thread_local EnlargeScratch scratch;
    return scratch;
}

// The widest form the loops may take now.
enum class Form { kOnePixel, k128, k256 };

Form ChosenForm() {
#if ZARVOK_BLIT_AVX2
    if (!gVectorsAllowed.load(std::memory_order_relaxed)) return Form::kOnePixel;
    // The 256-bit loops win over the 128-bit ones even at the widest cap: the road's work is in
    // 16-bit lanes of four per pixel, which 512-bit vectors would only spread over more shuffles.
    return surface_pixels::BlendVectorWidth() >= surface_pixels::VectorWidth::k256 ? Form::k256 : Form::k128;
#else
    return Form::kOnePixel;
#endif
}

void FilterAcross(Form form, const std::uint32_t* source, const EnlargeScratch& scratch, std::uint16_t* out,
                  int count) {
    const std::uint32_t* columns = scratch.firstColumns.data();
    const std::uint16_t* weights = scratch.pairWeights.data();
    int j = 0;
#if ZARVOK_BLIT_AVX2
    if (form == Form::k256) j = FilterAcrossAvx2(source, columns, weights, out, count);
    if (form != Form::kOnePixel)
        j += FilterAcrossSse2(source, columns + j, weights + 8 * j, out + 4 * j, count - j);
#endif
    for (; j < count; ++j) FilterColumn(source, columns[j], weights + 8 * j, out + 4 * j);
}

// A row weight of 0 to 256 as a 16-bit multiplier whose high product half divides by 256; 256
// itself becomes 65535, within one part in 65536.
std::uint16_t RowMultiplier(std::uint32_t weight) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(weight * 256, 65535));
}

void ComposeRow(Form form, std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower,
                std::uint16_t m0, std::uint16_t m1, int count, bool opaque) {
    int j = 0;
#if ZARVOK_BLIT_AVX2
    if (form == Form::k256) j = ComposeRowAvx2(out, upper, lower, m0, m1, count, opaque);
    if (form != Form::kOnePixel)
        j += ComposeRowSse2(out + j, upper + 4 * j, lower + 4 * j, m0, m1, count - j, opaque);
#endif
    for (; j < count; ++j) ComposeOneOnto(out[j], upper + 4 * j, lower + 4 * j, m0, m1, opaque);
}

}  // namespace

bool AllowEnlargingVectors(bool allowed) {
    return gVectorsAllowed.exchange(allowed, std::memory_order_relaxed);
}

void PremultiplyRow(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    // Every source row a draw reads is premultiplied afresh, so this loop weighs as much as the
    // filtering: as wide as the processor allows.
    std::size_t i = 0;
#if ZARVOK_BLIT_AVX2
    const Form form = ChosenForm();
    if (form == Form::k256) i = PremultiplyRowAvx2(in, out, count);
    if (form != Form::kOnePixel) i += PremultiplyRowSse2(in + i, out + i, count - i);
#endif
    for (; i < count; ++i) out[i] = Premultiply(in[i]);
}

void DrawEnlarged(const EnlargeJob& job) {
    EnlargeScratch& scratch = Scratch();
    const Form form = ChosenForm();
    const std::size_t lanes = static_cast<std::size_t>(job.dw) * 4;
    scratch.pairWeights.resize(lanes * 2);
    scratch.firstColumns.resize(static_cast<std::size_t>(job.dw));
    for (int j = 0; j < job.dw; ++j) {
        const Footprint& f = (*job.across)[static_cast<std::size_t>(j)];
        // A pair clamped onto one pixel gives it the whole weight and reads its neighbour with none;
        // at the picture's last column that neighbour is the row's spare word.
        const bool clamped = f.second == f.first;
        std::fill_n(scratch.pairWeights.data() + 8 * j, 4,
                    static_cast<std::uint16_t>(clamped ? f.firstWeight + f.secondWeight : f.firstWeight));
        std::fill_n(scratch.pairWeights.data() + 8 * j + 4, 4, static_cast<std::uint16_t>(clamped ? 0 : f.secondWeight));
        scratch.firstColumns[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(f.first);
    }
    for (auto& row : scratch.rows) row.resize(lanes);
    // Which window row each of the two filtered rows holds; rows are asked for in rising order.
    int held[2] = {-1, -1};
    auto filtered = [&](int r) -> const std::uint16_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == r) return scratch.rows[static_cast<std::size_t>(k)].data();
        // Replace the row that is further behind.
        const int k = held[0] < held[1] ? 0 : 1;
        std::uint16_t* out = scratch.rows[static_cast<std::size_t>(k)].data();
        FilterAcross(form, job.premultipliedRow(job.context, r), scratch, out, job.dw);
        held[k] = r;
        return out;
    };
    for (int i = 0; i < job.dh; ++i) {
        const Footprint& f = (*job.down)[static_cast<std::size_t>(i)];
        const std::uint16_t* upper = filtered(static_cast<int>(f.first));
        const std::uint16_t* lower = filtered(static_cast<int>(f.second));
        std::uint32_t* out = job.firstPixel + static_cast<std::ptrdiff_t>(i) * job.destWidth;
        ComposeRow(form, out, upper, lower, RowMultiplier(f.firstWeight), RowMultiplier(f.secondWeight), job.dw,
                   job.opaqueDestination);
    }
}

}  // namespace Lyra::stretch_filter
