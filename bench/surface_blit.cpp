// links: zarvok_engine_graphics PkgConfig::PIXMAN
// What the surface image's blitters cost per pixel beside pixman's composite on the same work in
// the same run: alpha over (8888 onto X8R8G8B8 and onto 5-6-5), additive, and a colour-keyed copy
// (a picture of only see-through and opaque pixels). Two pictures for the blends: a sprite (opaque
// middle, soft rim, see-through corners) and a soft one whose every pixel is partial. The keyed
// copy's peer is given what our first blit prepares and keeps: the picture in the screen's format
// and its opaque runs, each copied by pixman's plain SRC composite. Both sides draw once before
// timing and their outputs are compared (max_diff, mean_diff). Items are pixels of the picture.
// Ours run at each kernel width the program can choose (the last argument, see vector_widths.hpp),
// the peers once.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/memory_image.hpp"

#include "compare.hpp"
#include "pictures.hpp"
#include "pixman_blits.hpp"
#include "screen_target.hpp"
#include "vector_widths.hpp"

namespace {

using Picture = pictures::Kind;
using pictures::kKeyed;
using pictures::kSoft;
using pictures::kSprite;
using screen::LayoutOf;
using screen::Target;
using pixman_blits::PixmanKeyedScene;
using pixman_blits::PixmanScene;

std::vector<std::uint32_t> MakePicture(int side, Picture kind) {
    return pictures::Make(side, kind);
}

std::vector<std::uint32_t> OursOnce(int side, Picture picture, int dest, int drawMode) {
    Target target(LayoutOf(dest), side);
    Lyra::MemoryImage source;
    const std::vector<std::uint32_t> words = MakePicture(side, picture);
    source.SetBits(words.data(), side, side, true);
    target.image->Blt(&source, 0, 0, Lyra::Rect(0, 0, side, side), Lyra::Color(255, 255, 255, 255), drawMode);
    return target.Pixels();
}

std::vector<std::uint32_t> PixmanOnce(int side, Picture picture, int dest, pixman_op_t op);
std::vector<std::uint32_t> PixmanKeyedOnce(int side, int dest);

// Args: side, picture, destination (8888 or 565), kernel width.
void Ours(benchmark::State& state, int drawMode) {
    const vector_widths::Cap cap(state.range(3));
    const int side = static_cast<int>(state.range(0));
    {
        const auto picture = static_cast<Picture>(state.range(1));
        const int dest = static_cast<int>(state.range(2));
        const auto peer = picture == kKeyed ? PixmanKeyedOnce(side, dest)
                                            : PixmanOnce(side, picture, dest, drawMode == 1 ? PIXMAN_OP_ADD : PIXMAN_OP_OVER);
        compare::Report(state, compare::Pictures(OursOnce(side, picture, dest, drawMode), peer, dest == 565));
    }
    Target target(LayoutOf(static_cast<int>(state.range(2))), side);
    Lyra::MemoryImage source;
    const std::vector<std::uint32_t> words = MakePicture(side, static_cast<Picture>(state.range(1)));
    source.SetBits(words.data(), side, side, true);
    const Lyra::Color white(255, 255, 255, 255);
    // The first blit builds the source's NativeAlpha and run tables, which it keeps.
    target.image->Blt(&source, 0, 0, Lyra::Rect(0, 0, side, side), white, drawMode);
    for (auto _ : state) {
        target.image->Blt(&source, 0, 0, Lyra::Rect(0, 0, side, side), white, drawMode);
        benchmark::DoNotOptimize(target.surface->row(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

std::vector<std::uint32_t> PixmanOnce(int side, Picture picture, int dest, pixman_op_t op) {
    PixmanScene scene(side, picture, dest == 565);
    pixman_image_composite32(op, scene.src, nullptr, scene.dst, 0, 0, 0, 0, 0, 0, side, side);
    return scene.Pixels();
}

void Pixman(benchmark::State& state, pixman_op_t op) {
    const int side = static_cast<int>(state.range(0));
    const bool sixteen = state.range(2) == 565;
    PixmanScene scene(side, static_cast<Picture>(state.range(1)), sixteen);
    for (auto _ : state) {
        pixman_image_composite32(op, scene.src, nullptr, scene.dst, 0, 0, 0, 0, 0, 0, side, side);
        benchmark::DoNotOptimize(scene.canvas.words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

std::vector<std::uint32_t> PixmanKeyedOnce(int side, int dest) {
    PixmanKeyedScene scene(side, dest == 565);
    scene.Draw();
    return scene.base.Pixels();
}

void PixmanKeyedCopy(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    PixmanKeyedScene scene(side, state.range(2) == 565);
    for (auto _ : state) {
        scene.Draw();
        benchmark::DoNotOptimize(scene.base.canvas.words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void OursOver(benchmark::State& state) {
    Ours(state, 0);
}
void PixmanOver(benchmark::State& state) {
    Pixman(state, PIXMAN_OP_OVER);
}
void OursAdditive(benchmark::State& state) {
    Ours(state, 1);
}
void PixmanAdd(benchmark::State& state) {
    Pixman(state, PIXMAN_OP_ADD);
}
void OursColourKey(benchmark::State& state) {
    Ours(state, 0);
}

// The peers' rows, and ours once per kernel width.
void Rows(benchmark::internal::Benchmark* b, const std::vector<std::vector<std::int64_t>>& rows, bool ours) {
    if (ours) {
        vector_widths::EachWidth(b, rows, {"side", "picture", "dest"});
        return;
    }
    for (const auto& args : rows) b->Args(args);
    b->ArgNames({"side", "picture", "dest"});
}

template <bool kOurs>
void OverArgs(benchmark::internal::Benchmark* b) {
    std::vector<std::vector<std::int64_t>> rows;
    for (int dest : {8888, 565})
        for (int picture : {kSprite, kSoft})
            for (int side : {64, 256, 512}) rows.push_back({side, picture, dest});
    Rows(b, rows, kOurs);
}

template <bool kOurs>
void AddArgs(benchmark::internal::Benchmark* b) {
    std::vector<std::vector<std::int64_t>> rows;
    for (int picture : {kSprite, kSoft})
        for (int side : {64, 256, 512}) rows.push_back({side, picture, 8888});
    Rows(b, rows, kOurs);
}

template <bool kOurs>
void KeyArgs(benchmark::internal::Benchmark* b) {
    std::vector<std::vector<std::int64_t>> rows;
    for (int dest : {8888, 565})
        for (int side : {64, 256, 512}) rows.push_back({side, kKeyed, dest});
    Rows(b, rows, kOurs);
}

}  // namespace

BENCHMARK(OursOver)->Apply(OverArgs<true>);
BENCHMARK(PixmanOver)->Apply(OverArgs<false>);
BENCHMARK(OursAdditive)->Apply(AddArgs<true>);
BENCHMARK(PixmanAdd)->Apply(AddArgs<false>);
BENCHMARK(OursColourKey)->Apply(KeyArgs<true>);
BENCHMARK(PixmanKeyedCopy)->Apply(KeyArgs<false>);
