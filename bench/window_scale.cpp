// links: zarvok_platform_sdl PkgConfig::SDL2
// What scaling a frame for a full screen larger than it costs: an 800 x 600 frame (X8R8G8B8) shown
// on 1024 x 768, whole (the first frame of a screen) and the part a menu's turning glow changes
// each frame (360 x 360), by the window presentation's nearest scale (eight pixels at a time where
// the processor can, and one by one) beside SDL2's own nearest scaled blit onto the same window
// surface. Ours writes only the window pixels that differ from what they should show, so each
// round scales the other of two frames that differ at every pixel: every window pixel is written,
// as SDL writes them all. SDL scales a part of a picture with its own sample positions for that part, not those
// of the whole frame, so it is the peer of the whole scale only; the part's two roads are compared
// with each other. A playfield is drawn whole every frame with little changed in it: there each
// round hands the whole frame over, the other of two frames that differ in a few blocks of rows,
// by ours through the kept copy of the frame (as the full-screen window does), ours straight through
// the window's pixels, and SDL2 (which scales it all). Both sides scale once before timing and their
// windows are compared (max_diff, mean_diff). Items are window pixels made.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "compare.hpp"
#include "platform/crt_random.hpp"
#include "platform/sdl/frame_update.hpp"

namespace {

using platform::Point;
using platform::Rect;
using platform::sdl::KeptFrame;
using platform::sdl::NearestScale;
using platform::sdl::PixelRows;

constexpr Point kFrame{800, 600};
constexpr Point kWindow{1024, 768};
// The frame's part scaled: the whole frame, or the glow's box around the main menu's logo.
const Rect kParts[] = {{0, 0, 800, 600}, {220, 0, 580, 360}};
// What changes between two playfield frames: in the game's play about a sixth of the frame's rows
// change from one frame to the next, each over some 340 of its 800 columns from the first change to
// the last (counted in play); six blocks of 24 rows by 340 columns change as much.
constexpr int kPlayfieldBlocks = 6;
constexpr Point kPlayfieldBlock{340, 24};

struct Pictures {
    std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(static_cast<std::size_t>(kFrame.x) * kFrame.y);
    // The same frame with every pixel changed.
    std::vector<std::uint32_t> other = std::vector<std::uint32_t>(frame.size());
    // `blocks` blocks of `block` changed in the other frame, or none for every pixel changed.
    explicit Pictures(int blocks = 0, Point block = {}) {
        platform::CrtRandom random(5);
        for (std::uint32_t& pixel : frame) pixel = 0xFF000000u | (random.next() * 2654435761u & 0xFFFFFFu);
        for (std::size_t i = 0; i < frame.size(); ++i) other[i] = blocks > 0 ? frame[i] : frame[i] ^ 0x00010101u;
        for (int b = 0; b < blocks; ++b) {
            const int left = static_cast<int>(random.next() % static_cast<unsigned>(kFrame.x - block.x));
            const int top = static_cast<int>(random.next() % static_cast<unsigned>(kFrame.y - block.y));
            for (int y = top; y < top + block.y; ++y) {
                for (int x = left; x < left + block.x; ++x) other[static_cast<std::size_t>(y) * kFrame.x + x] ^= 0x00203040u;
            }
        }
    }
    PixelRows rows() { return {reinterpret_cast<std::uint8_t*>(frame.data()), kFrame.x * 4, 4}; }
    PixelRows other_rows() { return {reinterpret_cast<std::uint8_t*>(other.data()), kFrame.x * 4, 4}; }
};

struct OurScale {
    NearestScale scale;
    Rect in_window;
    std::vector<std::uint32_t> window = std::vector<std::uint32_t>(static_cast<std::size_t>(kWindow.x) * kWindow.y);
    explicit OurScale(const Rect& part) {
        scale.set(kFrame, {0, 0, kWindow.x, kWindow.y});
        in_window = scale.shown_part(part);
    }
    void run(Pictures& pictures) { run(pictures.rows()); }
    void run(const PixelRows& frame) {
        scale.scale_changes(frame, {reinterpret_cast<std::uint8_t*>(window.data()), kWindow.x * 4, 4}, in_window);
    }
};

struct SdlScale {
    std::vector<std::uint32_t> window = std::vector<std::uint32_t>(static_cast<std::size_t>(kWindow.x) * kWindow.y);
    SDL_Surface* from;
    SDL_Surface* to;
    SDL_Rect into;
    SdlScale(Pictures& pictures, const Rect& in_window)
        : from(SDL_CreateRGBSurfaceWithFormatFrom(pictures.frame.data(), kFrame.x, kFrame.y, 32, kFrame.x * 4,
                                                  SDL_PIXELFORMAT_RGB888)),
          to(SDL_CreateRGBSurfaceWithFormatFrom(window.data(), kWindow.x, kWindow.y, 32, kWindow.x * 4,
                                                SDL_PIXELFORMAT_RGB888)),
          into{in_window.left, in_window.top, in_window.width(), in_window.height()} {
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    }
    ~SdlScale() {
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
    }
    SdlScale(const SdlScale&) = delete;
    SdlScale& operator=(const SdlScale&) = delete;
    void run() {
        SDL_Rect target = into;
        SDL_BlitScaled(from, nullptr, to, &target);
    }
};

// The timed rounds: SDL scales the frame each round, or ours scales the other of the two frames
// than the round before.
template <typename Ours>
void time_rounds(benchmark::State& state, bool by_sdl, SdlScale& peer, Pictures& pictures,
                 std::vector<std::uint32_t>& ours_window, Ours&& run_ours) {
    bool other_frame = true;
    for (auto _ : state) {
        if (by_sdl) {
            peer.run();
            benchmark::DoNotOptimize(peer.window.data());
        } else {
            run_ours(other_frame ? pictures.other_rows() : pictures.rows());
            other_frame = !other_frame;
            benchmark::DoNotOptimize(ours_window.data());
        }
        benchmark::ClobberMemory();
    }
}

// Road 0: ours eight at a time, 1: ours one by one, 2: SDL2.
void BM_ScaleToFullScreen(benchmark::State& state) {
    const Rect& part = kParts[state.range(0)];
    const int road = static_cast<int>(state.range(1));
    Pictures pictures;
    OurScale ours(part), one_by_one(part);
    SdlScale peer(pictures, ours.in_window);
    const bool before = NearestScale::allow_eight_at_a_time(false);
    one_by_one.run(pictures);
    NearestScale::allow_eight_at_a_time(road == 0);
    ours.run(pictures);
    peer.run();
    const bool whole = state.range(0) == 0;
    const std::vector<std::uint32_t>& other = whole ? peer.window : one_by_one.window;
    const std::vector<std::uint32_t>& made = road == 2 ? peer.window : ours.window;
    compare::Report(state, compare::Words(made.data(), other.data(), made.size()));
    time_rounds(state, road == 2, peer, pictures, ours.window, [&](const PixelRows& frame) { ours.run(frame); });
    NearestScale::allow_eight_at_a_time(before);
    state.SetItemsProcessed(state.iterations() * ours.in_window.width() * ours.in_window.height());
    state.SetLabel(road == 0 ? "ours, eight at a time" : road == 1 ? "ours, one by one" : "SDL_BlitScaled");
}
BENCHMARK(BM_ScaleToFullScreen)->ArgsProduct({{0}, {0, 1, 2}})->ArgNames({"glow_part", "road"});
BENCHMARK(BM_ScaleToFullScreen)->ArgsProduct({{1}, {0, 1}})->ArgNames({"glow_part", "road"});

// Road 0: ours through the kept copy, 1: ours straight through the window's pixels, 2: SDL2; all
// eight at a time where the processor can.
void BM_ScalePlayfieldToFullScreen(benchmark::State& state) {
    const int road = static_cast<int>(state.range(0));
    const Rect whole = kParts[0];
    Pictures pictures(kPlayfieldBlocks, kPlayfieldBlock);
    OurScale ours(whole);
    KeptFrame kept;
    kept.reset(kFrame, 4);
    SdlScale peer(pictures, ours.in_window);
    const PixelRows window{reinterpret_cast<std::uint8_t*>(ours.window.data()), kWindow.x * 4, 4};
    const auto run_ours = [&](const PixelRows& frame) {
        if (road == 0) {
            kept.scale_changes(ours.scale, frame, window, whole);
        } else {
            ours.run(frame);
        }
    };
    run_ours(pictures.rows());
    peer.run();
    compare::Report(state, compare::Words((road == 2 ? peer.window : ours.window).data(), peer.window.data(),
                                          peer.window.size()));
    time_rounds(state, road == 2, peer, pictures, ours.window, run_ours);
    state.SetItemsProcessed(state.iterations() * kWindow.x * kWindow.y);
    state.SetLabel(road == 0 ? "ours, through the kept frame" : road == 1 ? "ours, straight" : "SDL_BlitScaled");
}
BENCHMARK(BM_ScalePlayfieldToFullScreen)->DenseRange(0, 2)->ArgNames({"road"});

}  // namespace
