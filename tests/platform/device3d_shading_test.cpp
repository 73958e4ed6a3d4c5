// Shading of random triangles under every combination of states (blend mode, filter, addressing,
// texture format, flat, white or varying vertex colours, both targets) against a slow oracle that
// interpolates by barycentric weights in double precision and samples, modulates and blends by the
// formulas written out. A channel may differ by one (truncation of a value a hair from a whole
// number), and a coordinate on a texel boundary may fall on either side of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device3d_canvas.hpp"
#include "device3d_oracle.hpp"
#include "platform/crt_random.hpp"
#include "platform/device3d.hpp"

namespace {

using namespace platform;
using device3d_test::Canvas;
using device3d_test::Fixed;
using device3d_test::edge;
using device3d_test::oracle_covers;

// Channels are kept as signed ints, so products, sums and differences can be formed before
// anything is cut back to 8 bits.
struct Rgba {
    int r, g, b, a;
};

Rgba rgba(std::uint32_t argb) {
    return {static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF),
            static_cast<int>(argb >> 24)};
}

// Rounds to the nearest whole number: 100 * 200 = 20000 gives 78.43, so 78. A tie cannot occur,
// since 255 is odd. Products of two channels come back to 0..255 this way, and 255 * c gives
// exactly c.
int over_255(int x) { return static_cast<int>(std::lround(x / 255.0)); }

// The size must be above zero. The remainder of a negative number is negative in C++, hence the
// second addition and remainder: for -1 in a size of 8, -1 becomes 7 and stays 7. Clamping the
// same index gives 0, and index 8 gives 7.
int wrap_or_clamp(long i, int size, TextureAddress address) {
    if (address == TextureAddress::Clamp) return static_cast<int>(std::min<long>(std::max<long>(i, 0), size - 1));
    return static_cast<int>(((i % size) + size) % size);
}

Rgba oracle_sample(const Texture3D& texture, double u, double v, TextureFilter filter, TextureAddress address) {
    const int w = texture.width(), h = texture.height();
    if (filter == TextureFilter::Point) {
        return rgba(texture.sampled_argb(wrap_or_clamp(std::lround(std::floor(u * w)), w, address),
                                         wrap_or_clamp(std::lround(std::floor(v * h)), h, address)));
    }
    // Texel centres lie half a texel in, so the half is taken off before the left and upper
    // neighbours are found. With u * w = 3.0, fu is 2.5: texels 2 and 3 are mixed with wx = 128.
    const double fu = u * w - 0.5, fv = v * h - 0.5;
    const long x0 = std::lround(std::floor(fu)), y0 = std::lround(std::floor(fv));
    // Cut down to whole 1/256 steps, so a weight runs from 0 to 255 and the right or lower
    // neighbour never takes all of it.
    const int wx = static_cast<int>((fu - std::floor(fu)) * 256), wy = static_cast<int>((fv - std::floor(fv)) * 256);
    // Each neighbour is addressed on its own. Past the last column, wrapping therefore mixes in
    // column 0, while clamping repeats the last column.
    const Rgba t00 = rgba(texture.sampled_argb(wrap_or_clamp(x0, w, address), wrap_or_clamp(y0, h, address)));
    const Rgba t10 = rgba(texture.sampled_argb(wrap_or_clamp(x0 + 1, w, address), wrap_or_clamp(y0, h, address)));
    const Rgba t01 = rgba(texture.sampled_argb(wrap_or_clamp(x0, w, address), wrap_or_clamp(y0 + 1, h, address)));
    const Rgba t11 = rgba(texture.sampled_argb(wrap_or_clamp(x0 + 1, w, address), wrap_or_clamp(y0 + 1, h, address)));
    // The four weights sum to 65536, and rounding happens once, at the end. Texels 10 and 21 at wx
    // = 128, wy = 0 give 15.5, which becomes 16; rounding each row first could give another
    // result.
    const auto mix = [&](int Rgba::*c) {
        const double top = t00.*c * (256 - wx) + t10.*c * wx, bottom = t01.*c * (256 - wx) + t11.*c * wx;
        return static_cast<int>(std::floor((top * (256 - wy) + bottom * wy) / 65536.0 + 0.5));
    };
    return {mix(&Rgba::r), mix(&Rgba::g), mix(&Rgba::b), mix(&Rgba::a)};
}

// Source and destination are summed before the one division, so alpha blending rounds once: 200 at
// alpha 128 over 100 is 38300 / 255, so 150. Additive rounds the scaled source, then saturates at
// 255; Multiply leaves the source's alpha out.
Rgba oracle_blend(Rgba s, Rgba d, BlendMode mode) {
    const auto one = [&](int sc, int dc) {
        switch (mode) {
        case BlendMode::AlphaOver: return over_255(sc * s.a + dc * (255 - s.a));
        case BlendMode::Additive: return std::min(255, dc + over_255(sc * s.a));
        case BlendMode::Multiply: return over_255(dc * sc);
        }
        return 0;
    };
    return {one(s.r, d.r), one(s.g, d.g), one(s.b, d.b), 255};
}

Rgba target_colour(std::uint32_t stored, TargetFormat format) {
    if (format == TargetFormat::X8R8G8B8) return rgba(stored);
    return rgba(argb_from_565(static_cast<std::uint16_t>(stored)));
}

// For 565 the low bits are dropped, not rounded: a green of 130 is stored as 32. For X8R8G8B8 the
// top byte is filled with ones, whatever alpha the colour carries.
std::uint32_t stored_colour(Rgba c, TargetFormat format) {
    if (format == TargetFormat::X8R8G8B8)
        return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
               static_cast<std::uint32_t>(c.b);
    return static_cast<std::uint32_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

// Distance in 8-bit channel steps; 565 channels count in their own steps, so widen them back.
int channel_distance(std::uint32_t got, std::uint32_t want, TargetFormat format) {
    const Rgba g = target_colour(got, format), w = target_colour(want, format);
    // The division drops the remainder: for 565, widened differences of 0 to 7 count as 0 and
    // those of 8 to 15 as 1. Alpha is not compared.
    const int step = format == TargetFormat::X8R8G8B8 ? 1 : 8;
    return std::max({std::abs(g.r - w.r), std::abs(g.g - w.g), std::abs(g.b - w.b)}) / step;
}

TEST(Device3DShading, RandomTrianglesMatchTheOracleInEveryStateCombination) {
    // Every random choice comes from this one generator with a fixed seed, so adding, removing or
    // moving a pick changes all the rounds after it.
    CrtRandom random(9001);
    const auto pick = [&](int n) { return random.next() % n; };
    const auto byte = [&] { return static_cast<std::uint32_t>(random.next() & 0xFF); };
    const auto argb = [&] { return byte() << 24 | byte() << 16 | byte() << 8 | byte(); };
    int covered = 0, far_off = 0;
    for (int round = 0; round < 1500; ++round) {
        const TargetFormat target_format = pick(2) ? TargetFormat::X8R8G8B8 : TargetFormat::R5G6B5;
        const BlendMode mode = static_cast<BlendMode>(pick(3));
        const TextureFilter filter = pick(2) ? TextureFilter::Point : TextureFilter::Linear;
        const TextureAddress address = pick(2) ? TextureAddress::Wrap : TextureAddress::Clamp;
        const TextureFormat formats[] = {TextureFormat::A8R8G8B8, TextureFormat::A4R4G4B4, TextureFormat::R5G6B5,
                                         TextureFormat::Palette8};
        const TextureFormat texture_format = formats[pick(4)];
        const bool textured = pick(4) != 0;

        Canvas canvas(16, 16, 0, target_format);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) canvas.set(x, y, argb());
        // Blending needs the destination as it was before the draw, and pixels outside the
        // triangle are compared with it too, so this copy must be taken after the random fill and
        // before drawing.
        const Canvas before = canvas;
        auto device = create_reference_device3d();
        device->set_render_target(canvas.target());
        device->set_blend_mode(mode);
        device->set_filter(filter);
        device->set_address(address);

        // Sides run from 1 to 8, so sizes that are no power of two occur, and so do single texels
        // whose four filter neighbours are all the same one. The texture is made and filled even
        // in untextured rounds.
        auto texture = device->create_texture(1 + pick(8), 1 + pick(8), texture_format);
        std::uint32_t palette[256];
        // All 256 entries are filled, because the random bytes written below can be any palette
        // index.
        for (std::uint32_t& entry : palette) entry = argb();
        texture->set_palette(palette);
        const TextureLock lock = texture->lock();
        for (int i = 0; i < lock.pitch_bytes * texture->height(); ++i)
            static_cast<std::uint8_t*>(lock.bits)[i] = static_cast<std::uint8_t>(byte());
        texture->unlock();
        if (textured) device->set_texture(texture.get());

        Fixed p[3];
        Vertex3D v[3];
        const int colouring = pick(3);  // varying, flat, white
        const std::uint32_t flat = colouring == 2 ? 0xFFFFFFFF : argb();
        for (int i = 0; i < 3; ++i) {
            // In sixteenths of a pixel, from -32 to 287, that is -2 to 17.9375 pixels, so
            // triangles can run over each side of the 16 pixel target. Sixteenths are exact in a
            // float, so the device gets the very corners the oracle uses.
            p[i] = {pick(20 * 16) - 2 * 16, pick(20 * 16) - 2 * 16};
            v[i].x = static_cast<float>(p[i].x) / 16.0f;
            v[i].y = static_cast<float>(p[i].y) / 16.0f;
            v[i].diffuse = colouring == 0 ? argb() : flat;
            // From -1 to just under 3 in steps of 1/64, exact in a float, so that both addressing
            // modes are used outside the texture.
            v[i].u = static_cast<float>(pick(256) - 64) / 64.0f;
            v[i].v = static_cast<float>(pick(256) - 64) / 64.0f;
        }
        ASSERT_TRUE(device->draw(PrimitiveKind::TriangleList, v));

        // The area keeps its sign. The weights divide edge values by it, so the sign cancels and
        // either winding gives the same weights. It is divided by only at covered pixels.
        const double area = static_cast<double>(edge(p[0], p[1], p[2]));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (!oracle_covers(p[0], p[1], p[2], x, y)) {
                    ASSERT_EQ(canvas.at(x, y), before.at(x, y)) << "round " << round;
                    continue;
                }
                ++covered;
                // Pixel centres lie at whole coordinates: pixel (3, 5) is (48, 80) in sixteenths,
                // with no half pixel added.
                const Fixed centre{x * 16, y * 16};
                // Each corner's weight comes from the edge opposite it. With the centre on p[0],
                // the first value equals the area, so the weights are 1, 0, 0.
                const double weight[3] = {edge(p[1], p[2], centre) / area, edge(p[2], p[0], centre) / area,
                                          edge(p[0], p[1], centre) / area};
                const auto at = [&](auto value_of) {
                    return weight[0] * value_of(v[0]) + weight[1] * value_of(v[1]) + weight[2] * value_of(v[2]);
                };
                const auto channel = [&](int shift) {
                    const double value = at([&](const Vertex3D& q) { return (q.diffuse >> shift & 0xFF) * 1.0; });
                    // Weights summing to a hair under one must not turn 255 into 254.
                    return std::min(255, std::max(0, static_cast<int>(std::floor(value + 1e-7))));
                };
                const Rgba colour{channel(16), channel(8), channel(0), channel(24)};
                const double u = at([](const Vertex3D& q) { return double{q.u}; });
                const double v_at = at([](const Vertex3D& q) { return double{q.v}; });
                // A coordinate on a texel boundary may round to either side of it.
                bool matches = false;
                // Tries nine nudges, -1, 0 or +1 step along each axis, until one matches: nudge 0
                // is (-1, -1), 4 is no nudge, 5 is (+1, 0). Without a texture all nine would give
                // the same colour.
                for (int nudge = 0; nudge < 9 && !matches; ++nudge) {
                    Rgba shaded = colour;
                    if (textured) {
                        const double du = (nudge % 3 - 1) * 1e-6, dv = (nudge / 3 - 1) * 1e-6;
                        const Rgba t = oracle_sample(*texture, u + du, v_at + dv, filter, address);
                        // The modulated colour is rounded to 8 bits here, before the blend rounds
                        // again. Merging the two steps would change the expected values.
                        shaded = {over_255(t.r * colour.r), over_255(t.g * colour.g), over_255(t.b * colour.b),
                                  over_255(t.a * colour.a)};
                    }
                    const std::uint32_t want = stored_colour(
                        oracle_blend(shaded, target_colour(before.at(x, y), target_format), mode), target_format);
                    matches = channel_distance(canvas.at(x, y), want, target_format) <= 1;
                }
                // Misses are counted instead of stopping the test, so the final message shows how
                // many of the covered pixels differ.
                if (!matches) ++far_off;
            }
        }
        ASSERT_TRUE(canvas.guard_is_intact());
    }
    // Without this floor the test would also pass if hardly any pixel were covered and compared.
    EXPECT_GT(covered, 20000);
    EXPECT_EQ(far_off, 0) << " of " << covered;
}

}  // namespace
