// links: zarvok_engine_graphics PkgConfig::PIXMAN
// What one frame's rotated bilinear blit and filtered stretch cost the memory image, at 1x, 2x and
// 4x the picture area (sides 128, 181 and 256), so the growth with the area shows; beside each,
// pixman's bilinear transformed composite (OVER) of the same picture and placement in the same
// run, its transform chosen to sample the same points as ours. Both sides draw once before timing
// and their outputs are compared (counters max_diff and mean_diff). Items are pixels of the picture
// drawn. Our filtered stretch runs at each kernel width the program can choose (its last argument,
// see vector_widths.hpp).
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "compare.hpp"
#include "pictures.hpp"
#include "pixman_blits.hpp"
#include "vector_widths.hpp"
#include "engine/graphics/memory_image.hpp"

namespace {

constexpr int kDestSide = 600;
constexpr double kAngle = 0.5235987755982988;  // 30 degrees
constexpr double kStretch = 1.5;

// A sprite: opaque middle, soft rim, see-through corners.
std::vector<std::uint32_t> Picture(int side) {
    return pictures::Make(side, pictures::kSprite);
}

struct Scene {
    explicit Scene(int side) {
        const std::vector<std::uint32_t> words = Picture(side);
        source.SetBits(words.data(), side, side, true);
        const std::vector<std::uint32_t> background(kDestSide * kDestSide, 0xFF204060);
        dest.SetBits(background.data(), kDestSide, kDestSide, true);
    }
    Lyra::MemoryImage source;
    Lyra::MemoryImage dest;
};

// The same picture premultiplied, as pixman reads it, and a destination of the same size.
struct PixmanScene {
    explicit PixmanScene(int side)
        : pixels(pictures::Premultiplied(Picture(side))), target(kDestSide * kDestSide, 0xFF204060) {
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, pixels.data(), side * 4);
        dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDestSide, kDestSide, target.data(), kDestSide * 4);
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    ~PixmanScene() {
        pixman_image_unref(source);
        pixman_image_unref(dest);
    }
    // Destination pixel (x, y) of the composite's rect samples source point matrix x (x, y, 1).
    void SetInverse(const double m[6]) { pixman_blits::SetInverse(source, m); }
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> target;
    pixman_image_t* source = nullptr;
    pixman_image_t* dest = nullptr;
};

// Our rotated draw and pixman's of the same picture and placement.
void DrawOursRotated(Scene& scene, int side) {
    const float at = (kDestSide - side) / 2.0f, centre = side / 2.0f;
    scene.dest.BltRotated(&scene.source, at, at, Lyra::Rect(0, 0, side, side), Lyra::Rect(0, 0, kDestSide, kDestSide),
                          Lyra::Color(255, 255, 255, 255), 0, kAngle, centre, centre);
}

struct RotatedPlacement {
    int at, box;
};

RotatedPlacement PlaceRotated(PixmanScene& scene, int side) {
    // The rotated picture's bounding box, centred in the destination like ours.
    const double c = std::cos(kAngle), s = std::sin(kAngle);
    const int box = static_cast<int>(std::ceil(side * (std::fabs(c) + std::fabs(s))));
    const int at = (kDestSide - box) / 2;
    const double half = side / 2.0, boxHalf = box / 2.0;
    // Box pixel (x, y) maps back to the source by the opposite turn about both centres.
    const double m[6] = {c, -s, half - c * boxHalf + s * boxHalf, s, c, half - s * boxHalf - c * boxHalf};
    scene.SetInverse(m);
    return {at, box};
}

void DrawOursStretched(Scene& scene, int side) {
    const int out = static_cast<int>(side * kStretch);
    const int at = (kDestSide - out) / 2;
    scene.dest.StretchBlt(&scene.source, Lyra::Rect(at, at, out, out), Lyra::Rect(0, 0, side, side),
                          Lyra::Rect(0, 0, kDestSide, kDestSide), Lyra::Color(255, 255, 255, 255), 0, false);
}

int PlaceStretched(PixmanScene& scene, int side) {
    const int out = static_cast<int>(side * kStretch);
    pixman_blits::SampleAsOurStretch(scene.source, side, out);
    return out;
}

// Both sides draw once onto fresh copies of the background; what differs is counted.
compare::Difference CompareOnce(int side, bool rotated) {
    Scene ours(side);
    PixmanScene theirs(side);
    if (rotated) {
        DrawOursRotated(ours, side);
        const RotatedPlacement p = PlaceRotated(theirs, side);
        pixman_image_composite32(PIXMAN_OP_OVER, theirs.source, nullptr, theirs.dest, 0, 0, 0, 0, p.at, p.at, p.box, p.box);
    } else {
        DrawOursStretched(ours, side);
        const int out = PlaceStretched(theirs, side);
        const int at = (kDestSide - out) / 2;
        pixman_image_composite32(PIXMAN_OP_OVER, theirs.source, nullptr, theirs.dest, 0, 0, 0, 0, at, at, out, out);
    }
    return compare::Words(ours.dest.GetBits(), theirs.target.data(), theirs.target.size());
}

void OursRotated(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    compare::Report(state, CompareOnce(side, true));
    Scene scene(side);
    for (auto _ : state) {
        DrawOursRotated(scene, side);
        benchmark::DoNotOptimize(scene.dest.mBits);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void OursStretchedFiltered(benchmark::State& state) {
    const vector_widths::Cap kernels(state.range(1));
    const int side = static_cast<int>(state.range(0));
    compare::Report(state, CompareOnce(side, false));
    Scene scene(side);
    for (auto _ : state) {
        DrawOursStretched(scene, side);
        benchmark::DoNotOptimize(scene.dest.mBits);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void PixmanRotated(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    PixmanScene scene(side);
    const RotatedPlacement p = PlaceRotated(scene, side);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, scene.source, nullptr, scene.dest, 0, 0, 0, 0, p.at, p.at, p.box,
                                 p.box);
        benchmark::DoNotOptimize(scene.target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void PixmanStretchedBilinear(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    PixmanScene scene(side);
    const int out = PlaceStretched(scene, side);
    const int at = (kDestSide - out) / 2;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, scene.source, nullptr, scene.dest, 0, 0, 0, 0, at, at, out,
                                 out);
        benchmark::DoNotOptimize(scene.target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// 1x, 2x and 4x the area of a 128 x 128 picture.
constexpr int kSides[] = {128, 181, 256};

void Sides(benchmark::internal::Benchmark* b) {
    for (int side : kSides) b->Arg(side);
    b->ArgName("side");
}

void SidesAtEachWidth(benchmark::internal::Benchmark* b) {
    std::vector<std::vector<std::int64_t>> rows;
    for (int side : kSides) rows.push_back({side});
    vector_widths::EachWidth(b, rows, {"side"});
}

}  // namespace

BENCHMARK(OursRotated)->Apply(Sides);
BENCHMARK(PixmanRotated)->Apply(Sides);
BENCHMARK(OursStretchedFiltered)->Apply(SidesAtEachWidth);
BENCHMARK(PixmanStretchedBilinear)->Apply(Sides);
