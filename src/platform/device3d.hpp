// The 3D device the engine's "3D" drawing roads (rotation, shadows, glows) draw through: textures,
// a few render states, clears, a viewport and pre-transformed vertex lists drawn into a plain memory
// picture. The software reference back end (create_reference_device3d) is the default everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/device3d_texture.hpp"

namespace platform {

enum class TargetFormat { X8R8G8B8, R5G6B5 };

// A picture in memory the device draws into; the caller owns the bits. Rows are pitch_bytes apart.
// In X8R8G8B8 the top byte is not a colour: clears write the colour as given, draws write 0xFF.
struct RenderTarget {
    void* bits = nullptr;
    int pitch_bytes = 0;
    int width = 0;
    int height = 0;
    TargetFormat format = TargetFormat::X8R8G8B8;
};

// The engine's draw modes, numbered as it numbers them.
enum class BlendMode : int {
    AlphaOver = 0,  // src * a + dst * (1 - a)
    Additive = 1,   // dst + src * a, saturating
    Multiply = 2,   // dst * src
};

// Texel i of a texture n texels wide covers u from i / n to (i + 1) / n and has its centre at
// (i + 0.5) / n. Point takes the texel a coordinate falls in; linear weighs the four texels whose
// centres surround it (weights in 1/256 steps). Wrap repeats the texture, clamp repeats its edge.
enum class TextureFilter { Point, Linear };
enum class TextureAddress { Wrap, Clamp };
enum class PrimitiveKind { TriangleList, TriangleStrip, TriangleFan, LineStrip };

// A transformed-and-lit vertex. Pixel centres lie on integer coordinates, so a pixel (px, py) is
// covered when the point (px, py) lies inside a triangle (ties by the top-left rule). z, rhw and
// specular are carried for the engine's vertex layout but not used: no depth, no perspective.
// Colours and texture coordinates interpolate linearly; interpolated channels are truncated.
// Texture coordinates beyond +-16384 are taken as that bound.
struct Vertex3D {
    float x = 0, y = 0, z = 0, rhw = 1;
    std::uint32_t diffuse = 0xFFFFFFFF;  // ARGB
    std::uint32_t specular = 0;
    float u = 0, v = 0;
};

// Vertex positions are taken to the nearest 1/kVertexGridSteps of a pixel before drawing (the
// attributes keep their values), so a vertex on that grid is drawn exactly where it lies.
constexpr int kVertexGridSteps = 16;

// Right and bottom are exclusive: the rectangle covers x .. x + width - 1.
struct Rect3D {
    int x = 0, y = 0, width = 0, height = 0;
};

// Pixels of the target that a later draw will cover with opaque pixels before anything reads the
// target: what an earlier draw would put there is drawn over, so it may leave them as they are.
// Each row's spans, in target pixels, run left to right without touching.
struct HiddenSpans {
    struct Span {
        int left = 0;
        int right = 0;  // past the last pixel
    };
    int top = 0;
    // Row top + r holds spans[row_starts[r]] .. spans[row_starts[r + 1]] (before the second).
    std::vector<int> row_starts;
    std::vector<Span> spans;

    std::span<const Span> row(int y) const {
        const int r = y - top;
        if (r < 0 || r + 1 >= static_cast<int>(row_starts.size())) return {};
        return {spans.data() + row_starts[static_cast<std::size_t>(r)],
                static_cast<std::size_t>(row_starts[static_cast<std::size_t>(r) + 1] - row_starts[static_cast<std::size_t>(r)])};
    }
};

// What the engine's 3D test caches its findings under; stable from run to run.
struct AdapterIdentity {
    std::uint32_t vendor_id = 0;
    std::uint32_t device_id = 0;
    std::string description;
};

class Device3D {
public:
    virtual ~Device3D() = default;

    virtual AdapterIdentity identity() const = 0;
    // Bit mask of the TextureFormat values the device offers.
    virtual unsigned supported_texture_formats() const = 0;
    virtual std::unique_ptr<Texture3D> create_texture(int width, int height, TextureFormat format) = 0;

    // Also resets the viewport to the whole target.
    virtual void set_render_target(const RenderTarget& target) = 0;
    // Clipped to the target; nothing is drawn or cleared outside it.
    virtual void set_viewport(Rect3D viewport) = 0;
    virtual Rect3D viewport() const = 0;

    virtual void set_blend_mode(BlendMode mode) = 0;
    virtual void set_filter(TextureFilter filter) = 0;
    virtual void set_address(TextureAddress address) = 0;
    // The texture colour is multiplied by the vertex diffuse colour; null draws the diffuse alone.
    // The device keeps the pointer until it is replaced.
    virtual void set_texture(const Texture3D* texture) = 0;

    // The whole target, or each rectangle clipped to the target and the viewport; no blending.
    virtual void clear(std::uint32_t argb) = 0;
    virtual void clear(std::span<const Rect3D> rects, std::uint32_t argb) = 0;

    // The pixels that later draws cover (see HiddenSpans), or null for none, until replaced or the
    // render target changes; the device keeps the pointer. Draws may skip them or draw them all
    // the same: every other pixel is drawn as it would be without.
    virtual void set_hidden(const HiddenSpans* hidden) { (void)hidden; }

    // False when the vertex count does not fit the kind (nothing drawn then). Degenerate triangles,
    // and those with a coordinate that is not finite or lies more than a million pixels out, draw
    // nothing; the rest of the list still draws.
    virtual bool draw(PrimitiveKind kind, std::span<const Vertex3D> vertices) = 0;
};

std::unique_ptr<Device3D> create_reference_device3d();

}  // namespace platform
