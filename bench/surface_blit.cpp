// links: zarvok_engine_graphics PkgConfig::PIXMAN
// What the surface image's blitters cost per pixel beside pixman's composite on the same work in
// the same run: alpha over (8888 onto X8R8G8B8 and onto 5-6-5), additive, and a colour-keyed copy
// (a picture of only see-through and opaque pixels, which pixman draws as OVER). Two pictures: a
// sprite (opaque middle, soft rim, see-through corners) and a soft one whose every pixel is
// partial. Items are pixels of the picture.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/memory_image.hpp"

namespace {

enum Picture { kSprite = 0, kSoft = 1, kKeyed = 2 };

std::vector<std::uint32_t> MakePicture(int side, Picture kind) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(side) * side);
    const double centre = (side - 1) / 2.0, radius = side * 0.48;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double distance = std::hypot(x - centre, y - centre);
            std::uint32_t alpha;
            if (kind == kSoft)
                alpha = 16 + static_cast<std::uint32_t>((x * 3 + y * 5) % 224);
            else if (kind == kKeyed)
                alpha = distance < radius ? 255 : 0;
            else
                alpha = static_cast<std::uint32_t>(std::clamp((radius - distance) * 64.0, 0.0, 255.0));
            words[static_cast<std::size_t>(y) * side + x] = alpha << 24 |
                                                            static_cast<std::uint32_t>(x & 0xFF) << 16 |
                                                            static_cast<std::uint32_t>(y & 0xFF) << 8 | 0x60;
        }
    return words;
}

// A surface image over a padded surface of the layout, with a driver of the same layout.
struct Target {
    Target(platform::PixelLayout layout, int side) : driver(nullptr) {
        driver.SetPixelFormat(*platform::describe_layout(layout));
        std::string error;
        surface = platform::Surface::create({side, side, layout, 0}, &error);
        surface->fill({0, 0, side, side}, 0x204060);
        image = std::make_unique<Lyra::DDImage>(&driver);
        image->SetSurface(surface.get());
    }
    Lyra::DDInterface driver;
    std::unique_ptr<platform::Surface> surface;
    std::unique_ptr<Lyra::DDImage> image;
};

platform::PixelLayout LayoutOf(int code) {
    return code == 565 ? platform::PixelLayout::rgb565 : platform::PixelLayout::xrgb8888;
}

// Args: side, picture, destination (8888 or 565).
void Ours(benchmark::State& state, int drawMode) {
    const int side = static_cast<int>(state.range(0));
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

void Pixman(benchmark::State& state, pixman_op_t op) {
    const int side = static_cast<int>(state.range(0));
    const bool sixteen = state.range(2) == 565;
    std::vector<std::uint32_t> words = MakePicture(side, static_cast<Picture>(state.range(1)));
    // pixman reads premultiplied pixels.
    for (std::uint32_t& p : words) {
        const std::uint32_t a = p >> 24;
        auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        p = a << 24 | pm((p >> 16) & 0xFF) << 16 | pm((p >> 8) & 0xFF) << 8 | pm(p & 0xFF);
    }
    const int destStride = sixteen ? ((side * 2 + 3) & ~3) : side * 4;
    std::vector<std::uint32_t> dest(static_cast<std::size_t>(destStride / 4) * side,
                                    sixteen ? 0x22082208u : 0x204060u);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, words.data(), side * 4);
    pixman_image_t* dst = pixman_image_create_bits(sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, side, side,
                                                   dest.data(), destStride);
    for (auto _ : state) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, side, side);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
    pixman_image_unref(src);
    pixman_image_unref(dst);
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
void PixmanColourKeyAsOver(benchmark::State& state) {
    Pixman(state, PIXMAN_OP_OVER);
}

void OverArgs(benchmark::internal::Benchmark* b) {
    for (int dest : {8888, 565})
        for (int picture : {kSprite, kSoft})
            for (int side : {64, 256, 512}) b->Args({side, picture, dest});
    b->ArgNames({"side", "picture", "dest"});
}

void AddArgs(benchmark::internal::Benchmark* b) {
    for (int picture : {kSprite, kSoft})
        for (int side : {64, 256, 512}) b->Args({side, picture, 8888});
    b->ArgNames({"side", "picture", "dest"});
}

void KeyArgs(benchmark::internal::Benchmark* b) {
    for (int dest : {8888, 565})
        for (int side : {64, 256, 512}) b->Args({side, kKeyed, dest});
    b->ArgNames({"side", "picture", "dest"});
}

}  // namespace

BENCHMARK(OursOver)->Apply(OverArgs);
BENCHMARK(PixmanOver)->Apply(OverArgs);
BENCHMARK(OursAdditive)->Apply(AddArgs);
BENCHMARK(PixmanAdd)->Apply(AddArgs);
BENCHMARK(OursColourKey)->Apply(KeyArgs);
BENCHMARK(PixmanColourKeyAsOver)->Apply(KeyArgs);
