// Timing the drawing kernels at start and holding them to the width that runs fastest.
#include "engine/graphics/kernel_width_choice.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <memory>
#include <span>
#include <sstream>

#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"
#include "engine/raster/textured_span_wide.hpp"
#include "platform/device3d.hpp"
#include "platform/display_surface.hpp"
#include "platform/processor.hpp"
#include "platform/reference3d/linear_texels_wide.hpp"
#include "platform/reference3d/unfiltered_spans_wide.hpp"

namespace Lyra::kernel_widths {

namespace {

// Each probe's time at `width` over its time at the narrowest candidate, summed; infinity where a
// timing is missing.
double Score(const WidthTimes& times, const WidthTimes& narrowest) {
    // An empty list is turned away here because the mean at the end would otherwise divide zero by
    // zero.
    if (times.seconds.size() != narrowest.seconds.size() || times.seconds.empty())
        return std::numeric_limits<double>::infinity();
    double sum = 0;
    for (std::size_t i = 0; i < times.seconds.size(); ++i) {
        // The comparisons are written negated so that a NaN is rejected along with zero and
        // negative times.
        if (!(times.seconds[i] > 0) || !(narrowest.seconds[i] > 0)) return std::numeric_limits<double>::infinity();
        sum += times.seconds[i] / narrowest.seconds[i];
    }
    // The mean puts the narrowest width at exactly 1 against itself. With probes of 1 ms and 10 ms
    // that fall to 0.8 ms and 9 ms, the ratios 0.8 and 0.9 give 0.85, and the longer probe has no
    // more say than the short one.
    return sum / static_cast<double>(times.seconds.size());
}

const char* BitsOf(VectorWidth width) {
    return width == VectorWidth::k128 ? "128" : width == VectorWidth::k256 ? "256" : "512";
}

// Read from the steady clock, which never steps back, so a difference of two readings cannot be
// negative. A single reading has no meaning of its own.
double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A picture of `side` pixels square: a sprite (opaque middle, soft rim, see-through corners), a soft
// one whose every pixel is partial, or a keyed one of opaque and see-through pixels alone.
enum class Kind { kSprite, kSoft, kKeyed };

// Words are laid out row by row, alpha in the top byte, then x as red, y as green and a fixed
// blue. The colour is not scaled by the alpha.
std::vector<std::uint32_t> Picture(int side, Kind kind) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(side) * side);
    const int centre = side / 2, radius = side * 15 / 32;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // inside is above zero within the circle and falls towards its edge. At side 128 the
            // radius is 60: 57 pixels from the centre along a row it is 351, clamped to 255, at 58
            // it is 236, at 59 it is 119 and at 60 it is 0, so the sprite's soft rim is narrow.
            const int dx = x - centre, dy = y - centre, inside = radius * radius - (dx * dx + dy * dy);
            std::uint32_t alpha;
            // The remainder runs from 0 to 223, so alpha stays between 16 and 239 and no pixel is
            // fully opaque or fully clear.
            if (kind == Kind::kSoft)
                alpha = 16 + static_cast<std::uint32_t>((x * 3 + y * 5) % 224);
            else if (kind == Kind::kKeyed)
                alpha = inside > 0 ? 255u : 0u;
            else
                alpha = static_cast<std::uint32_t>(std::clamp(inside, 0, 255));
            words[static_cast<std::size_t>(y) * side + x] =
                alpha << 24 | static_cast<std::uint32_t>(x & 0xFF) << 16 | static_cast<std::uint32_t>(y & 0xFF) << 8 |
                0x60u;
        }
    return words;
}

std::unique_ptr<MemoryImage> MemoryPicture(int side, Kind kind) {
    auto image = std::make_unique<MemoryImage>(nullptr);
    const std::vector<std::uint32_t> words = Picture(side, kind);
    image->SetBits(words.data(), side, side, true);
    return image;
}

// The surface images' draws a frame is made of, onto a screen surface of 8888 of their own: a
// sprite and a soft picture drawn over, a glow added, a keyed picture copied, glyph-sized rects of a
// strip in white and in a colour, and a filtered stretch. The sources keep what their first draw
// prepares, as the game's pictures do.
class SurfaceScene {
public:
    static constexpr int kSide = 128;

    SurfaceScene() : driver_(nullptr) {
        driver_.SetPixelFormat(*platform::describe_layout(platform::PixelLayout::xrgb8888));
        std::string error;
        surface_ = platform::Surface::create({kSide, kSide, platform::PixelLayout::xrgb8888, 0}, &error);
        // On failure target_ stays null, which Ready() reports. The probes use target_ and
        // graphics_ unchecked, so callers test Ready() before asking for them.
        if (surface_ == nullptr) return;
        surface_->fill({0, 0, kSide, kSide}, 0x204060u);
        target_ = std::make_unique<DDImage>(&driver_);
        target_->SetSurface(surface_.get());
        graphics_ = std::make_unique<Graphics>(target_.get());
        graphics_->SetCoarseStretch(false);
        sprite_ = MemoryPicture(kSide, Kind::kSprite);
        soft_ = MemoryPicture(kSide, Kind::kSoft);
        keyed_ = MemoryPicture(kSide, Kind::kKeyed);
    }
    // graphics_ goes first because it was built on a plain pointer to target_. surface_ and
    // driver_ are left to the members' own destruction, which comes after this body, so both are
    // still there while the images are released.
    ~SurfaceScene() {
        // The images keep what they prepared for the driver, which outlives them.
        graphics_.reset(), sprite_.reset(), soft_.reset(), keyed_.reset(), target_.reset();
    }
    // target_ holds the address of driver_ and the probes capture this, so a scene has to stay
    // where it was built.
    SurfaceScene(const SurfaceScene&) = delete;
    SurfaceScene& operator=(const SurfaceScene&) = delete;

    bool Ready() const { return target_ != nullptr; }

    // The draws run after this method has returned, so they hold its rects and colours by value.
    // They reach the images through this, and the scene must outlive them.
    std::vector<std::function<void()>> Probes() {
        const Color white(255, 255, 255, 255), gold(240, 200, 60, 255);
        const Rect whole(0, 0, kSide, kSide);
        // Sixteen rects of 12 by 16 go out in two rows of eight. For i = 9 the target is (14, 20)
        // and the source corner (63, 27); the last source rect ends at (117, 61), within the
        // 128-pixel picture.
        auto glyphs = [this](const Color& colour) {
            for (int i = 0; i < 16; ++i)
                target_->Blt(soft_.get(), (i % 8) * 14, (i / 8) * 20, Rect(i * 7, i * 3, 12, 16), colour, 0);
        };
        return {
            [=, this] { target_->Blt(sprite_.get(), 0, 0, whole, white, 0); },
            [=, this] { target_->Blt(soft_.get(), 0, 0, whole, white, 0); },
            [=, this] { target_->Blt(soft_.get(), 0, 0, whole, white, 1); },
            [=, this] { target_->Blt(keyed_.get(), 0, 0, whole, white, 0); },
            [=] { glyphs(white); },
            [=] { glyphs(gold); },
            [this] { graphics_->DrawImage(sprite_.get(), Rect(0, 0, kSide, kSide), Rect(0, 0, kSide * 2 / 3, kSide * 2 / 3)); },
        };
    }

    // A translucent sprite drawn as two textured triangles through the rasteriser.
    std::vector<std::function<void()>> RasterProbes() {
        SoftwareInitTriangleFillers();
        const float l = 8.5f, t = 8.5f, r = l + 96, b = t + 96;
        const TriVertex corners[4] = {{l, t, 0, 0, 0}, {r, t, 1, 0, 0}, {l, b, 0, 1, 0}, {r, b, 1, 1, 0}};
        // The two triangles share the diagonal from the top right corner to the bottom left. They
        // are kept in a member because the probe reads them long after corners is gone.
        quad_[0][0] = corners[0], quad_[0][1] = corners[1], quad_[0][2] = corners[2];
        quad_[1][0] = corners[1], quad_[1][1] = corners[2], quad_[1][2] = corners[3];
        return {[this] { graphics_->DrawTrianglesTex(soft_.get(), quad_, 2); }};
    }

private:
    TriVertex quad_[2][3] = {};
    DDInterface driver_;
    std::unique_ptr<platform::Surface> surface_;
    std::unique_ptr<DDImage> target_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<MemoryImage> sprite_, soft_, keyed_;
};

#if ZARVOK_UNFILTERED_AVX2 && ZARVOK_FILTER_AVX2
// The reference device's spans over X8R8G8B8: a translucent picture at its own size, and turned
// and scaled through the filter.
class DeviceScene {
public:
    static constexpr int kSide = 96, kTexture = 64;

    DeviceScene() : target_(static_cast<std::size_t>(kSide) * kSide, 0xFF204060u), device_(platform::create_reference_device3d()) {
        // The device draws straight into target_, with a pitch of 384 bytes, so the vector must
        // not be resized while the device is in use.
        device_->set_render_target({target_.data(), kSide * 4, kSide, kSide, platform::TargetFormat::X8R8G8B8});
        texture_ = device_->create_texture(kTexture, kTexture, platform::TextureFormat::A8R8G8B8);
        const std::vector<std::uint32_t> texels = Picture(kTexture, Kind::kSoft);
        std::memcpy(texture_->lock().bits, texels.data(), texels.size() * 4);
        texture_->unlock();
        device_->set_texture(texture_.get());
        device_->set_blend_mode(platform::BlendMode::AlphaOver);
    }

    std::vector<std::function<void()>> Probes() {
        return {[this] { Draw(platform::TextureFilter::Point, 0); },
                [this] { Draw(platform::TextureFilter::Linear, 0.4f); }};
    }

private:
    // The picture as a quad at its own size, or turned by `turn` radians and enlarged by 1.4.
    void Draw(platform::TextureFilter filter, float turn) {
        // Both probes share one device, so each draw sets its own filter rather than inheriting
        // the one the other left.
        device_->set_filter(filter);
        // With no turn, half is 32 and mid 47.5, so the quad runs from 15.5 to 79.5: 64 pixels for
        // 64 texels. Turned by 0.4 and enlarged, its corners reach about 58.7 from the middle,
        // past the target's edges, so that draw is clipped as well.
        const float scale = turn == 0 ? 1.0f : 1.4f, half = kTexture * scale / 2, mid = kSide / 2.0f - 0.5f;
        const float c = std::cos(turn) * half, s = std::sin(turn) * half;
        const platform::Vertex3D quad[4] = {{mid - c + s, mid - s - c, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                                            {mid - c - s, mid - s + c, 0, 1, 0xFFFFFFFFu, 0, 0, 1},
                                            {mid + c + s, mid + s - c, 0, 1, 0xFFFFFFFFu, 0, 1, 0},
                                            {mid + c - s, mid + s + c, 0, 1, 0xFFFFFFFFu, 0, 1, 1}};
        device_->draw(platform::PrimitiveKind::TriangleStrip, quad);
    }

    // Declared before device_ so that it is destroyed after the device that draws into it.
    std::vector<std::uint32_t> target_;
    std::unique_ptr<platform::Device3D> device_;
    std::unique_ptr<platform::Texture3D> texture_;
};
#endif

// Gives text such as "surfaces 256-bit (128: 1, 256: 0.81)", where the figures are scores against
// the first entry, and lower is faster.
std::string Describe(const std::string& name, const std::vector<WidthTimes>& times, VectorWidth chosen) {
    std::ostringstream line;
    line << std::setprecision(3) << name << " " << BitsOf(chosen) << "-bit (";
    for (std::size_t i = 0; i < times.size(); ++i)
        line << (i > 0 ? ", " : "") << BitsOf(times[i].width) << ": " << Score(times[i], times.front());
    line << ")";
    return line.str();
}

constexpr int kRounds = 8;

}  // namespace

VectorWidth Fastest(const std::vector<WidthTimes>& candidates) {
    if (candidates.empty()) return VectorWidth::k128;
    std::size_t best = 0;
    double bestScore = 1;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const double score = Score(candidates[i], candidates.front());
        // Each step is measured against the best so far, not against the narrowest. If 256 bits
        // scores 0.90 it passes 0.97 and is taken; 512 bits must then come below 0.873, so 0.88 is
        // refused. An infinite score never passes.
        if (score < bestScore * (1 - kMargin)) best = i, bestScore = score;
    }
    return candidates[best].width;
}

std::vector<WidthTimes> TimeWidths(const Family& family, const std::function<double()>& clock, int rounds) {
    std::vector<WidthTimes> times;
    for (const VectorWidth width : family.widths) {
        // Starting at infinity lets the first timed round replace the value through std::min; with
        // no rounds it stays infinite.
        times.push_back({width, std::vector<double>(family.probes.size(), std::numeric_limits<double>::infinity())});
        family.apply(width);
        for (const auto& probe : family.probes) probe();
    }
    for (int round = 0; round < rounds; ++round)
        for (WidthTimes& at : times) {
            // The switch of width happens before the clock is read, so its cost is not charged to
            // a probe.
            family.apply(at.width);
            for (std::size_t i = 0; i < family.probes.size(); ++i) {
                const double start = clock();
                family.probes[i]();
                // The least time is kept because interruptions can only lengthen a draw: rounds of
                // 5, 4 and 9 ms leave 4.
                at.seconds[i] = std::min(at.seconds[i], clock() - start);
            }
        }
    if (!family.widths.empty()) family.apply(family.widths.front());
    return times;
}

std::string ChooseFastestKernels() {
    const double start = Seconds();
    std::vector<std::string> chosen;
    // Times the family's probes, holds it to the fastest width and says so.
    const auto choose = [&chosen](const Family& family) {
        const std::vector<WidthTimes> times = TimeWidths(family, Seconds, kRounds);
        const VectorWidth fastest = Fastest(times);
        // TimeWidths leaves the family at its narrowest width, so the winner has to be applied
        // afterwards.
        family.apply(fastest);
        chosen.push_back(Describe(family.name, times, fastest));
    };
    {
        // The cap is lifted just long enough to read the widest width on offer, then put back, so
        // it is unchanged if the surfaces end up not being timed.
        const VectorWidth former = surface_pixels::CapBlendVectorWidth(VectorWidth::k512);
        const VectorWidth widest = surface_pixels::BlendVectorWidth();
        surface_pixels::CapBlendVectorWidth(former);
        Family surfaces{"surfaces", {}, [](VectorWidth width) { surface_pixels::CapBlendVectorWidth(width); }, {}};
        for (const VectorWidth width : {VectorWidth::k128, VectorWidth::k256, VectorWidth::k512})
            if (width <= widest) surfaces.widths.push_back(width);
        SurfaceScene scene;
        // With a single width there is nothing to compare, and the cap stays as it was found.
        if (scene.Ready() && surfaces.widths.size() > 1) {
            surfaces.probes = scene.Probes();
            choose(surfaces);
        }
        // The rasteriser's sixteen-at-a-time spans are its 512-bit form, beside the narrower walks.
        if (scene.Ready() && platform::processor_has_avx512()) {
            // The switch here has two states, so k256 stands for sixteen-at-a-time being off.
            Family raster{"rasteriser",
                          {VectorWidth::k256, VectorWidth::k512},
                          [](VectorWidth width) { raster_pixels::AllowTexturedSpansSixteenAtATime(width == VectorWidth::k512); },
                          scene.RasterProbes()};
            choose(raster);
        }
    }
#if ZARVOK_UNFILTERED_AVX2 && ZARVOK_FILTER_AVX2
    if (platform::processor_has_avx2()) {
        Family device{"device",
                      {VectorWidth::k128, VectorWidth::k256},
                      [](VectorWidth width) {
                          // Both switches move together, so the point and the filtered probe share
                          // one verdict: the mean of their two ratios.
                          platform::reference3d::allow_unfiltered_eight_at_a_time(width >= VectorWidth::k256);
                          platform::reference3d::allow_filter_eight_at_a_time(width >= VectorWidth::k256);
                      },
                      {}};
        DeviceScene scene;
        device.probes = scene.Probes();
        choose(device);
    }
#endif
    std::ostringstream said;
    said << "Drawing kernels: ";
    if (chosen.empty()) said << "128-bit, the only width this processor has";
    for (std::size_t i = 0; i < chosen.size(); ++i) said << (i > 0 ? "; " : "") << chosen[i];
    // Counted from the top of the function, so building the scenes is included along with the
    // draws.
    said << std::setprecision(2) << "; timed in " << (Seconds() - start) * 1000 << " ms";
    return said.str();
}

}  // namespace Lyra::kernel_widths
