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

// Destination columns [first, last).
struct Span {
    int first, last;
};

// What the vector forms know of a filtered row: the columns outside which it is 0 (`seen`), and
// columns whose every lane of alpha is full (`solid`). A sprite's see-through sides then need
// neither filtering nor composing, and its opaque middle composes without the general blend.
struct RowSpans {
    Span seen, solid;
};

// The columns either span holds, and any between.
Span Union(Span a, Span b) {
    if (a.first == a.last) return b;
    if (b.first == b.last) return a;
    return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

// Where the columns' pairs lie in the source: `below[c - low]` counts the columns whose first
// source column is below c, for c from low to high + 1, so that the columns reading any source
// columns [a, b] are found in two looks whichever way they run (mirrored or not).
struct ColumnIndex {
    std::uint32_t low = 0, high = 0;  // the first source columns' least and greatest
    bool rising = true;
    std::vector<int> below;

    void Build(const std::uint32_t* columns, int count) {
        rising = columns[0] <= columns[count - 1];
        low = std::min(columns[0], columns[count - 1]);
        high = std::max(columns[0], columns[count - 1]);
        below.assign(high - low + 2, 0);
        for (int j = 0; j < count; ++j) ++below[columns[j] - low + 1];
        for (std::size_t c = 1; c < below.size(); ++c) below[c] += below[c - 1];
    }
    // The columns whose first source column lies in [a, b].
    Span Within(std::int64_t a, std::int64_t b) const {
        auto count = [&](std::int64_t c) {
            return below[static_cast<std::size_t>(std::clamp<std::int64_t>(c - low, 0, high - low + 1))];
        };
        if (a > b) return {0, 0};
        const int total = below.back();
        return rising ? Span{count(a), count(b + 1)} : Span{total - count(b + 1), total - count(a)};
    }
};

// Scratch kept from call to call on each thread, so that a steady frame allocates nothing.
struct EnlargeScratch {
    std::vector<std::uint16_t> pairWeights;          // per column: its first weight in four lanes, then its second
    std::vector<std::uint32_t> firstColumns;         // per column: the first source column (the second follows it)
    std::array<std::vector<std::uint16_t>, 2> rows;  // two filtered rows, four lanes per column
    ColumnIndex index;                               // built for the vector forms only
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
    // Under the widest cap the 256-bit loops run too: there the road already stands about twice
    // as fast as pixman's bilinear path, and no 512-bit form has been written.
    return surface_pixels::BlendVectorWidth() >= surface_pixels::VectorWidth::k256 ? Form::k256 : Form::k128;
#else
    return Form::kOnePixel;
#endif
}

// A premultiplied pixel without alpha is 0, so a column is seen when its pair [c, c + 1] meets the
// words with alpha, and solid when both words of its pair are opaque (its lanes of alpha then hold
// 255 times the weights' sum, 257, whatever the weights). A pair clamped onto the last column
// reads the spare word past it with no weight, so the row's runs need not reach past the picture.
RowSpans SpansOf(const PremultipliedPicture::RowRuns& runs, const ColumnIndex& index) {
    if (runs.seen.first == runs.seen.last) return {};
    return {index.Within(runs.seen.first - 1, runs.seen.last - 1),
            index.Within(runs.opaque.first, runs.opaque.last - 2)};
}

// Filters the row across, into `out`.
RowSpans FilterAcross(Form form, const std::uint32_t* source, const PremultipliedPicture::RowRuns& runs,
                      const EnlargeScratch& scratch, std::uint16_t* out, int count) {
    const std::uint32_t* columns = scratch.firstColumns.data();
    const std::uint16_t* weights = scratch.pairWeights.data();
    RowSpans spans{{0, count}, {0, 0}};
    if (form != Form::kOnePixel) spans = SpansOf(runs, scratch.index);
    const Span seen = spans.seen;
    std::fill(out, out + 4 * seen.first, std::uint16_t{0});
    std::fill(out + 4 * seen.last, out + 4 * count, std::uint16_t{0});
    int j = seen.first;
#if ZARVOK_BLIT_AVX2
    if (form == Form::k256) j += FilterAcrossAvx2(source, columns + j, weights + 8 * j, out + 4 * j, seen.last - j);
    if (form != Form::kOnePixel) j += FilterAcrossSse2(source, columns + j, weights + 8 * j, out + 4 * j, seen.last - j);
#endif
    for (; j < seen.last; ++j) FilterColumn(source, columns[j], weights + 8 * j, out + 4 * j);
    return spans;
}

// A row weight of 0 to 256 as a 16-bit multiplier whose high product half divides by 256; 256
// itself becomes 65535, within one part in 65536.
std::uint16_t RowMultiplier(std::uint32_t weight) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(weight * 256, 65535));
}

struct ComposeArgs {
    std::uint32_t* out;
    const std::uint16_t* upper;
    const std::uint16_t* lower;
    std::uint16_t m0, m1;
    bool opaque;
};

#if ZARVOK_BLIT_AVX2
// Columns [from, to) by the widest kernel, then the 128-bit one; returns where they stopped.
using ComposeKernel = int (*)(std::uint32_t*, const std::uint16_t*, const std::uint16_t*, std::uint16_t,
                              std::uint16_t, int, bool);

int ComposeBy(Form form, ComposeKernel wide, ComposeKernel narrow, const ComposeArgs& a, int from, int to) {
    if (from == to) return from;
    int j = from;
    auto run = [&](ComposeKernel kernel) {
        j += kernel(a.out + j, a.upper + 4 * j, a.lower + 4 * j, a.m0, a.m1, to - j, a.opaque);
    };
    if (form == Form::k256) run(wide);
    run(narrow);
    return j;
}
#endif

// Composes the row's pixels. The vector forms leave a pixel with no alpha in either row as it was,
// so they take only the columns either row has seen; the one-pixel form composes every pixel
// (onto a destination with no alpha it sets the top byte), and so it keeps the odd last pixel of a
// row, as it always has.
void ComposeRow(Form form, const ComposeArgs& a, int count, const RowSpans& upper, const RowSpans& lower) {
    int j = 0;
#if ZARVOK_BLIT_AVX2
    if (form != Form::kOnePixel) {
        // Whole pairs, so that the vector forms take every pixel they are given.
        const Span seen = Union(upper.seen, lower.seen);
        const int end = std::min((seen.last + 1) & ~1, count & ~1);
        const int start = std::min(seen.first & ~1, end);
        const int solidFirst = std::clamp((std::max(upper.solid.first, lower.solid.first) + 1) & ~1, start, end);
        const int solidLast = std::clamp(std::min(upper.solid.last, lower.solid.last) & ~1, solidFirst, end);
        ComposeBy(form, ComposeRowAvx2, ComposeRowSse2, a, start, solidFirst);
        j = ComposeBy(form, ComposeSolidAvx2, ComposeSolidSse2, a, solidFirst, solidLast);
        ComposeBy(form, ComposeRowAvx2, ComposeRowSse2, a, j, end);
        j = count & ~1;
    }
#endif
    for (; j < count; ++j) ComposeOneOnto(a.out[j], a.upper + 4 * j, a.lower + 4 * j, a.m0, a.m1, a.opaque);
}

}  // namespace

bool AllowEnlargingVectors(bool allowed) {
    return gVectorsAllowed.exchange(allowed, std::memory_order_relaxed);
}

void PremultiplyRow(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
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
    if (form != Form::kOnePixel) scratch.index.Build(scratch.firstColumns.data(), job.dw);
    // Which window row each of the two filtered rows holds, and its spans; rows are asked for in
    // rising order.
    int held[2] = {-1, -1};
    RowSpans spans[2] = {};
    auto filtered = [&](int r) -> int {
        for (int k = 0; k < 2; ++k)
            if (held[k] == r) return k;
        // Replace the row that is further behind.
        const int k = held[0] < held[1] ? 0 : 1;
        const int y = job.firstRow + r;
        spans[k] = FilterAcross(form, job.picture->Row(y), job.picture->rows[static_cast<std::size_t>(y)], scratch,
                                scratch.rows[static_cast<std::size_t>(k)].data(), job.dw);
        held[k] = r;
        return k;
    };
    for (int i = 0; i < job.dh; ++i) {
        const Footprint& f = (*job.down)[static_cast<std::size_t>(i)];
        const int upper = filtered(static_cast<int>(f.first));
        const int lower = filtered(static_cast<int>(f.second));
        const ComposeArgs args{job.firstPixel + static_cast<std::ptrdiff_t>(i) * job.destWidth,
                               scratch.rows[static_cast<std::size_t>(upper)].data(),
                               scratch.rows[static_cast<std::size_t>(lower)].data(),
                               RowMultiplier(f.firstWeight),
                               RowMultiplier(f.secondWeight),
                               job.opaqueDestination};
        ComposeRow(form, args, job.dw, spans[upper], spans[lower]);
    }
}

}  // namespace Lyra::stretch_filter
