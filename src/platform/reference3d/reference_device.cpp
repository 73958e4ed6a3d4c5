// The reference 3D device: keeps the render states, clears, and walks vertex lists into triangles
// and line segments for the rasteriser. Software only, so it runs wherever the program does.
#include <algorithm>
#include <cstring>

#include "platform/device3d.hpp"
#include "platform/reference3d/raster.hpp"
#include "platform/reference3d/texel_prefetch.hpp"

namespace platform {
namespace {

// "ZR": an id of our own, so the engine's 3D test never mistakes this device for real hardware.
constexpr std::uint32_t kVendorId = 0x5A52;
constexpr std::uint32_t kDeviceId = 0x0001;
constexpr const char* kDescription = "Zarvok reference rasteriser";

// Rectangles that overlap nowhere, or only touch, give an all-zero rectangle, so callers test
// width and height alone. For example {0, 0, 640, 480} with {600, -10, 100, 50} gives {600, 0, 40,
// 40}.
Rect3D intersect(Rect3D a, Rect3D b) {
    const long left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const long right = std::min(static_cast<long>(a.x) + a.width, static_cast<long>(b.x) + b.width);
    const long bottom = std::min(static_cast<long>(a.y) + a.height, static_cast<long>(b.y) + b.height);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// Does no clipping of its own: `rect` must already lie inside the target, or the writes run
// outside its rows. The pitch counts bytes, so the row is found before the pointer is cast to
// pixels.
void fill(const RenderTarget& target, Rect3D rect, std::uint32_t argb) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        std::uint8_t* row = static_cast<std::uint8_t*>(target.bits) + static_cast<std::ptrdiff_t>(y) * target.pitch_bytes;
        if (target.format == TargetFormat::X8R8G8B8) {
            auto* pixels = reinterpret_cast<std::uint32_t*>(row) + rect.x;
            std::fill(pixels, pixels + rect.width, argb);
        } else {
            // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0xFF336699
            // becomes 0x3000 | 0x0320 | 0x0013 = 0x3333.
            const auto packed = static_cast<std::uint16_t>((argb >> 8 & 0xF800) | (argb >> 5 & 0x07E0) | (argb >> 3 & 0x001F));
            auto* pixels = reinterpret_cast<std::uint16_t*>(row) + rect.x;
            std::fill(pixels, pixels + rect.width, packed);
        }
    }
}

// Setters only record state; span loops are chosen afresh in each draw, so states may change in
// any order between draws, except that a new target resets the viewport and hidden spans.
class ReferenceDevice3D final : public Device3D {
public:
    AdapterIdentity identity() const override { return {kVendorId, kDeviceId, kDescription}; }

    unsigned supported_texture_formats() const override {
        return static_cast<unsigned>(TextureFormat::A8R8G8B8) | static_cast<unsigned>(TextureFormat::A4R4G4B4) |
               static_cast<unsigned>(TextureFormat::R5G6B5) | static_cast<unsigned>(TextureFormat::Palette8);
    }

    std::unique_ptr<Texture3D> create_texture(int width, int height, TextureFormat format) override {
        return std::make_unique<Texture3D>(width, height, format);
    }

    // Set the target before the viewport and hidden spans, since both are reset here. A target
    // without bits or with a negative size becomes 0 by 0, and the viewport taken from it
    // afterwards is empty, so later clears and draws write nothing.
    void set_render_target(const RenderTarget& target) override {
        target_ = target;
        hidden_ = nullptr;
        if (target_.bits == nullptr || target_.width < 0 || target_.height < 0) target_.width = target_.height = 0;
        viewport_ = whole_target();
    }
    // Clipping here keeps the viewport inside the target, which `fill` and the rasteriser rely on.
    void set_viewport(Rect3D viewport) override { viewport_ = intersect(viewport, whole_target()); }
    Rect3D viewport() const override { return viewport_; }

    void set_blend_mode(BlendMode mode) override { blend_ = mode; }
    void set_filter(TextureFilter filter) override { filter_ = filter; }
    void set_address(TextureAddress address) override { address_ = address; }
    void set_texture(const Texture3D* texture) override { texture_ = texture; }
    void set_hidden(const HiddenSpans* hidden) override { hidden_ = hidden; }

    // Ignores the viewport, unlike the overload below, which clips each rectangle to it. Neither
    // consults the hidden spans.
    void clear(std::uint32_t argb) override {
        const Rect3D all = whole_target();
        if (all.width > 0 && all.height > 0) fill(target_, all, argb);
    }
    void clear(std::span<const Rect3D> rects, std::uint32_t argb) override {
        for (const Rect3D& rect : rects) {
            const Rect3D clipped = intersect(rect, viewport_);
            if (clipped.width > 0 && clipped.height > 0) fill(target_, clipped, argb);
        }
    }

    // False means only that the vertex count does not suit the kind; primitives that are
    // degenerate or wholly clipped still give true.
    bool draw(PrimitiveKind kind, std::span<const Vertex3D> v) override {
        const std::size_t n = v.size();
        const bool fits = kind == PrimitiveKind::LineStrip ? n >= 2
                          : kind == PrimitiveKind::TriangleList ? n >= 3 && n % 3 == 0
                                                                : n >= 3;
        if (!fits) return false;
        if (texture_ != nullptr && filter_ == TextureFilter::Linear && kind != PrimitiveKind::LineStrip &&
            reference3d::texel_prefetch())
            reference3d::prefetch_texels(*texture_, v);
        // The span tables start out null and are filled by the next call; each triangle then picks
        // its entry by colour mode.
        reference3d::RasterState state{target_, viewport_, texture_, {}, {}, hidden_};
        reference3d::select_spans(target_.format, texture_, filter_, address_, blend_, state.spans, state.parts);
        switch (kind) {
        case PrimitiveKind::TriangleList:
            for (std::size_t i = 0; i + 2 < n; i += 3) reference3d::draw_triangle(state, v[i], v[i + 1], v[i + 2]);
            break;
        // Strip order zigzags, so the outline is 0, 1, 3, 2 with 1-2 as the shared diagonal. A
        // refused quad has drawn nothing, so the loop can safely draw both triangles.
        case PrimitiveKind::TriangleStrip:
            // A picture is a strip of four: drawn as one quad, each row is one span.
            if (n == 4 && reference3d::draw_quad(state, v[0], v[1], v[3], v[2])) break;
            // Every other triangle of a strip is listed with its first two vertices exchanged so
            // that all keep the winding of the first.
            for (std::size_t i = 0; i + 2 < n; ++i) {
                // With i = 1 the triangle is 2, 1, 3, the same vertex order `draw_quad` uses for
                // its second half.
                if (i % 2 == 0) reference3d::draw_triangle(state, v[i], v[i + 1], v[i + 2]);
                else reference3d::draw_triangle(state, v[i + 1], v[i], v[i + 2]);
            }
            break;
        case PrimitiveKind::TriangleFan:
            for (std::size_t i = 1; i + 1 < n; ++i) reference3d::draw_triangle(state, v[0], v[i], v[i + 1]);
            break;
        case PrimitiveKind::LineStrip:
            // Each segment omits its end pixel, so the strip's last vertex is left undrawn unless
            // another segment covers it. Lines ignore the hidden spans.
            for (std::size_t i = 0; i + 1 < n; ++i) reference3d::draw_line(state, v[i], v[i + 1]);
            break;
        }
        return true;
    }

private:
    Rect3D whole_target() const { return {0, 0, target_.width, target_.height}; }

    RenderTarget target_;
    Rect3D viewport_;
    BlendMode blend_ = BlendMode::AlphaOver;
    TextureFilter filter_ = TextureFilter::Point;
    TextureAddress address_ = TextureAddress::Clamp;
    // Borrowed, like the target's bits and the hidden spans: each must stay alive while draws can
    // use it. Null draws with vertex colours alone.
    const Texture3D* texture_ = nullptr;
    const HiddenSpans* hidden_ = nullptr;
};

}  // namespace

std::unique_ptr<Device3D> create_reference_device3d() { return std::make_unique<ReferenceDevice3D>(); }

}  // namespace platform
