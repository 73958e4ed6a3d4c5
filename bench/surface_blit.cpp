// links: zarvok_engine_graphics PkgConfig::PIXMAN
// What the surface image's blitters cost per pixel beside pixman's composite on the same work in
// the same run: alpha over (8888 onto X8R8G8B8 and onto 5-6-5), additive, and a colour-keyed copy
// (a picture of only see-through and opaque pixels). Two pictures for the blends: a sprite (opaque
// middle, soft rim, see-through corners) and a soft one whose every pixel is partial. The keyed
// copy's peer is given what our first blit prepares and keeps: the picture in the screen's format
// and its opaque runs, each copied by pixman's plain SRC composite. Both sides draw once before
// timing and their outputs are compared (max_diff, mean_diff). Items are pixels of the picture.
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

#include "compare.hpp"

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
        // The same first colour as pixman's destination: 0x204060, or 0x220C in 5-6-5.
        surface->fill({0, 0, side, side}, layout == platform::PixelLayout::rgb565 ? 0x220Cu : 0x204060u);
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

// The target's pixels as words (5-6-5 values widened into words), row by row.
std::vector<std::uint32_t> PixelsOf(const Target& target, int side, bool sixteen) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < side; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(target.surface->row(y));
        for (int x = 0; x < side; ++x)
            out.push_back(sixteen ? reinterpret_cast<const std::uint16_t*>(row)[x] : reinterpret_cast<const std::uint32_t*>(row)[x]);
    }
    return out;
}

std::vector<std::uint32_t> OursOnce(int side, Picture picture, int dest, int drawMode) {
    Target target(LayoutOf(dest), side);
    Lyra::MemoryImage source;
    const std::vector<std::uint32_t> words = MakePicture(side, picture);
    source.SetBits(words.data(), side, side, true);
    target.image->Blt(&source, 0, 0, Lyra::Rect(0, 0, side, side), Lyra::Color(255, 255, 255, 255), drawMode);
    return PixelsOf(target, side, dest == 565);
}

std::vector<std::uint32_t> PixmanOnce(int side, Picture picture, int dest, pixman_op_t op);
std::vector<std::uint32_t> PixmanKeyedOnce(int side, int dest);

// Args: side, picture, destination (8888 or 565).
void Ours(benchmark::State& state, int drawMode) {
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

// pixman's side: the picture premultiplied (pixman reads premultiplied pixels) over a destination
// of the same layout and first colour as ours.
struct PixmanScene {
    PixmanScene(int side, Picture picture, bool sixteen)
        : words(MakePicture(side, picture)), destStride(sixteen ? ((side * 2 + 3) & ~3) : side * 4),
          dest(static_cast<std::size_t>(destStride / 4) * side, sixteen ? 0x220C220Cu : 0x204060u) {
        for (std::uint32_t& p : words) {
            const std::uint32_t a = p >> 24;
            auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            p = a << 24 | pm((p >> 16) & 0xFF) << 16 | pm((p >> 8) & 0xFF) << 8 | pm(p & 0xFF);
        }
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, words.data(), side * 4);
        dst = pixman_image_create_bits(sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, side, side, dest.data(), destStride);
    }
    ~PixmanScene() {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    std::vector<std::uint32_t> Pixels(int side, bool sixteen) const {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < side; ++y) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(dest.data()) + static_cast<std::ptrdiff_t>(y) * destStride;
            for (int x = 0; x < side; ++x)
                out.push_back(sixteen ? reinterpret_cast<const std::uint16_t*>(row)[x]
                                      : reinterpret_cast<const std::uint32_t*>(row)[x] | 0xFF000000u);
        }
        return out;
    }
    std::vector<std::uint32_t> words;
    int destStride;
    std::vector<std::uint32_t> dest;
    pixman_image_t* src = nullptr;
    pixman_image_t* dst = nullptr;
};

std::vector<std::uint32_t> PixmanOnce(int side, Picture picture, int dest, pixman_op_t op) {
    PixmanScene scene(side, picture, dest == 565);
    pixman_image_composite32(op, scene.src, nullptr, scene.dst, 0, 0, 0, 0, 0, 0, side, side);
    return scene.Pixels(side, dest == 565);
}

void Pixman(benchmark::State& state, pixman_op_t op) {
    const int side = static_cast<int>(state.range(0));
    const bool sixteen = state.range(2) == 565;
    PixmanScene scene(side, static_cast<Picture>(state.range(1)), sixteen);
    for (auto _ : state) {
        pixman_image_composite32(op, scene.src, nullptr, scene.dst, 0, 0, 0, 0, 0, 0, side, side);
        benchmark::DoNotOptimize(scene.dest.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The keyed copy's peer, prepared as our first blit prepares: the picture converted once into the
// screen's format, and the opaque runs of each row, each copied by SRC.
struct PixmanKeyedScene {
    PixmanKeyedScene(int side, bool sixteen) : base(side, kKeyed, sixteen) {
        const std::vector<std::uint32_t> words = MakePicture(side, kKeyed);
        converted.resize(static_cast<std::size_t>(base.destStride / 4) * side);
        screenPicture = pixman_image_create_bits(sixteen ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, side, side,
                                                 converted.data(), base.destStride);
        pixman_image_composite32(PIXMAN_OP_SRC, base.src, nullptr, screenPicture, 0, 0, 0, 0, 0, 0, side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side;) {
                if ((words[static_cast<std::size_t>(y) * side + x] >> 24) == 0) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < side && (words[static_cast<std::size_t>(y) * side + end] >> 24) != 0) ++end;
                runs.push_back({x, y, end - x});
                x = end;
            }
    }
    ~PixmanKeyedScene() { pixman_image_unref(screenPicture); }
    void Draw() {
        for (const Run& r : runs)
            pixman_image_composite32(PIXMAN_OP_SRC, screenPicture, nullptr, base.dst, r.x, r.y, 0, 0, r.x, r.y, r.length, 1);
    }
    struct Run {
        int x, y, length;
    };
    PixmanScene base;
    std::vector<std::uint32_t> converted;
    pixman_image_t* screenPicture = nullptr;
    std::vector<Run> runs;
};

std::vector<std::uint32_t> PixmanKeyedOnce(int side, int dest) {
    PixmanKeyedScene scene(side, dest == 565);
    scene.Draw();
    return scene.base.Pixels(side, dest == 565);
}

void PixmanKeyedCopy(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    PixmanKeyedScene scene(side, state.range(2) == 565);
    for (auto _ : state) {
        scene.Draw();
        benchmark::DoNotOptimize(scene.base.dest.data());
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
BENCHMARK(PixmanKeyedCopy)->Apply(KeyArgs);
