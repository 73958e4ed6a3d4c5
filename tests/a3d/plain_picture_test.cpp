// Mesh pieces that are only pictures: which triangles count as a plain picture on whole pixels, and
// that such a piece drawn by the renderer is an exact copy of its picture that covers the pixels
// the triangles cover, in colours within the triangle filler's rounding of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "a3d/animation.hpp"
#include "a3d/animation_render.hpp"
#include "a3d/plain_picture.hpp"
#include "a3d_maker.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"

namespace {

using Lyra::TriVertex;
using tolva::lyra::a3d::Animation;
using tolva::lyra::a3d::AnimationRender;
using tolva::lyra::a3d::plain_picture_place;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Two triangles over (x, y, w, h) showing texels from (u, v) of a 64 x 32 texture, split along
// the diagonal from top-left to bottom-right.
struct Quad {
    TriVertex v[6];
};
Quad quad(float x, float y, float w, float h, float u, float v, std::uint32_t color = kWhite) {
    const auto at = [&](float dx, float dy) {
        return TriVertex{x + dx, y + dy, (u + dx) / 64.0f, (v + dy) / 32.0f, color};
    };
    return {{at(0, 0), at(w, 0), at(w, h), at(0, 0), at(w, h), at(0, h)}};
}

TEST(PlainPicturePlace, OnlyAnUnturnedOneToOneRectangleOnWholePixels) {
    const Quad plain = quad(10, 20, 30, 12, 4, 6);
    Quad mirrored = plain;
    for (TriVertex& v : mirrored.v) v.u = (4 + 40 - (v.x - 0)) / 64.0f;  // u runs against x
    Quad scaled = plain;
    for (TriVertex& v : scaled.v) v.x = 10 + (v.x - 10) * 2;
    Quad turned = plain;
    turned.v[1].y += 1, turned.v[2].y += 1, turned.v[4].y += 1;
    Quad overlapping = plain;  // both triangles leave out corners on one side: half is drawn twice
    overlapping.v[4] = overlapping.v[1];
    Quad tinted = quad(10, 20, 30, 12, 4, 6, 0xFF80FF80u);
    Quad mixed = plain;
    mixed.v[0].color = 0;
    const std::uint32_t half_clear = 0x80FFFFFFu;
    const struct {
        const char* name;
        Quad quad;
        float translate_x, translate_y;
        bool plain;
        std::uint32_t draw_color = kWhite;
    } cases[] = {
        {"plain", plain, 0, 0, true},
        {"plain under a whole translation", plain, -3, 7, true},
        {"without vertex colours", quad(0, 0, 64, 32, 0, 0, 0), 0, 0, true},
        {"half a pixel off", quad(10.5f, 20, 30, 12, 4, 6), 0, 0, false},
        {"under half a pixel's translation", plain, 0.5f, 0, false},
        {"half a texel off", quad(10, 20, 30, 12, 4.5f, 6), 0, 0, false},
        {"reaching past the texture", quad(10, 20, 30, 12, 40, 6), 0, 0, false},
        {"mirrored", mirrored, 0, 0, false},
        {"scaled", scaled, 0, 0, false},
        {"turned", turned, 0, 0, false},
        {"overlapping triangles", overlapping, 0, 0, false},
        {"tinted", tinted, 0, 0, false},
        {"with and without vertex colours", mixed, 0, 0, false},
        // The draw colour fades a picture the same on every road only where no vertex colour
        // stands in for it.
        {"without vertex colours, fading", quad(0, 0, 64, 32, 0, 0, 0), 0, 0, true, half_clear},
        {"white, fading", plain, 0, 0, false, half_clear},
    };
    for (const auto& c : cases) {
        const auto place = plain_picture_place(c.quad.v, 6, 64, 32, c.translate_x, c.translate_y, c.draw_color);
        ASSERT_EQ(place.has_value(), c.plain) << c.name;
        if (!place) continue;
        EXPECT_EQ(place->x, static_cast<int>(c.quad.v[0].x)) << c.name;
        EXPECT_EQ(place->y, static_cast<int>(c.quad.v[0].y)) << c.name;
        EXPECT_EQ(place->source.mWidth, static_cast<int>(c.quad.v[2].x - c.quad.v[0].x)) << c.name;
        EXPECT_EQ(place->source.mHeight, static_cast<int>(c.quad.v[2].y - c.quad.v[0].y)) << c.name;
    }
    EXPECT_FALSE(plain_picture_place(plain.v, 3, 64, 32, 0, 0, kWhite));
    EXPECT_FALSE(plain_picture_place(plain.v, 6, 0, 32, 0, 0, kWhite));
}

// A picture with something different in every texel: colour ramps, and when translucent, a lower
// half whose alpha runs from clear through every partial value to opaque, as a logo's edges have it.
std::shared_ptr<Lyra::MemoryImage> busy_picture(int width, int height, bool translucent) {
    auto image = std::make_shared<Lyra::MemoryImage>(nullptr);
    image->Create(width, height);
    std::uint32_t* bits = image->GetBits();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t alpha =
                !translucent || y < height / 2 ? 255u : static_cast<std::uint32_t>((x * 255) / (width - 1));
            bits[y * width + x] = alpha << 24 | static_cast<std::uint32_t>((x * 7) & 0xFF) << 16 |
                                  static_cast<std::uint32_t>((y * 13) & 0xFF) << 8 |
                                  static_cast<std::uint32_t>((x * y) & 0xFF);
        }
    }
    image->OnPixelsChanged();
    return image;
}

class Canvas {
public:
    Canvas(int width, int height) : image_(nullptr) {
        if (Lyra::gSoftwareTriangleFillers[Lyra::kSoftwareFillerCount - 1] == nullptr) {
            Lyra::SoftwareInitTriangleFillers();
        }
        image_.Create(width, height);
        // An opaque chequer, so that translucent texels show what they are drawn over.
        for (int i = 0; i < width * height; ++i)
            image_.GetBits()[i] = (i / width + i) % 2 ? 0xFF2040C0u : 0xFFE0D030u;
        image_.OnPixelsChanged();
        // Known to be opaque, as the screen is: pictures are then drawn over it as they stand.
        image_.UpdateTransparencyFlags();
    }
    Lyra::MemoryImage& image() { return image_; }
    std::uint32_t at(int x, int y) { return image_.GetBits()[y * image_.GetWidth() + x]; }

private:
    Lyra::MemoryImage image_;
};

// One mesh: the whole picture as a rectangle with its top-left corner at the model's origin.
std::shared_ptr<Animation> backdrop(const std::shared_ptr<Lyra::MemoryImage>& picture) {
    zarvok::a3d_maker::AnimationDescription d;
    d.meshes.emplace_back();
    d.meshes[0].shape = {0, 0, static_cast<float>(picture->GetWidth()),
                         -static_cast<float>(picture->GetHeight()), 0};
    d.meshes[0].texture = "backdrop.png";
    std::shared_ptr<Animation> animation(zarvok::a3d_maker::build_animation(d).release());
    animation->meshes[0]->material.texture = picture;
    return animation;
}

int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFFu);
}

// The picture's size is no power of two, as the backdrops' sizes are not.
TEST(PlainPictureDrawing, AnUnturnedPieceIsThePictureDrawnWhereItsTrianglesWere) {
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent ? "translucent" : "opaque");
        constexpr int kWidth = 40, kHeight = 24;
        const auto picture = busy_picture(kWidth, kHeight, translucent);
        AnimationRender handle;
        handle.set_animation(backdrop(picture));
        handle.set_position(7, 5);

        Canvas drawn(80, 48), copied(80, 48), triangles(80, 48);
        Lyra::Graphics g(&drawn.image());
        g.Translate(2, 1);
        handle.render(&g);

        Lyra::Graphics copy(&copied.image());
        copy.Translate(2, 1);
        copy.DrawImage(picture.get(), 7, 5, Lyra::Rect(0, 0, kWidth, kHeight));

        // The same two triangles straight through the filler, as the renderer drew them before.
        const Quad q = [&] {
            Quad made{};
            const float x = 7, y = 5, w = kWidth, h = kHeight;
            const TriVertex corners[4] = {{x, y, 0, 0, kWhite},
                                          {x + w, y, 1, 0, kWhite},
                                          {x + w, y + h, 1, 1, kWhite},
                                          {x, y + h, 0, 1, kWhite}};
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int i = 0; i < 6; ++i) made.v[i] = corners[order[i]];
            return made;
        }();
        Lyra::Graphics direct(&triangles.image());
        direct.Translate(2, 1);
        direct.SetTintImages(true);
        direct.SetColor(Lyra::Color(255, 255, 255, 255));
        direct.DrawTrianglesTex(picture.get(), reinterpret_cast<const TriVertex(*)[3]>(q.v), 2);

        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 80; ++x) {
                ASSERT_EQ(drawn.at(x, y), copied.at(x, y))
                    << "not the picture draw's pixel at " << x << ", " << y;
                const bool inside = x >= 9 && x < 9 + kWidth && y >= 6 && y < 6 + kHeight;
                // An opaque picture lands exactly as it stands.
                if (inside && !translucent) {
                    ASSERT_EQ(drawn.at(x, y), picture->GetBits()[(y - 6) * kWidth + (x - 9)])
                        << x << ", " << y;
                }
                if (!inside) {
                    ASSERT_EQ(triangles.at(x, y), drawn.at(x, y))
                        << "covered differently at " << x << ", " << y;
                    continue;
                }
                // The filler weights colours by 255 / 256, it leaves faint texels out (alpha up to 8)
                // and puts nearly opaque ones in whole (from 240), and stepping its texture coordinates
                // in 16.16 it may fall a texel short across a picture whose size is no power of two:
                // its pixel is that close to the picture's own, or to the one before in the row or
                // column.
                bool near = false;
                for (const auto& [dx, dy] :
                     {std::pair{0, 0}, std::pair{-1, 0}, std::pair{0, -1}, std::pair{-1, -1}}) {
                    const int sx = std::max(x + dx, 9), sy = std::max(y + dy, 6);
                    const std::uint32_t texel = picture->GetBits()[(sy - 6) * kWidth + (sx - 9)];
                    const int tolerance = texel >> 24 == 255 ? 1 : 16;
                    bool all = true;
                    for (int shift : {0, 8, 16, 24}) {
                        all = all && std::abs(channel(drawn.at(sx, sy), shift) -
                                              channel(triangles.at(x, y), shift)) <= tolerance;
                    }
                    near = near || all;
                }
                ASSERT_TRUE(near) << "far from the triangles at " << x << ", " << y << std::hex << ": "
                                  << drawn.at(x, y) << " vs " << triangles.at(x, y);
            }
        }
    }
}

}  // namespace
