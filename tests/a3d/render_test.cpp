// Drawing ".a3d" animations: the maker's sample drawn at three times into a memory image against
// stored hashes and hand-worked pixels, bounds and the pixel hit test, the render handle's scale,
// mirror and finish, clamped opacity and morph colours, and a mesh larger than one batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "a3d/a3d_file.hpp"
#include "a3d/animation_render.hpp"
#include "a3d/loader.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"
#include "sample_animation.hpp"

namespace {

using namespace tolva::lyra::a3d;
namespace math = tolva::math;
using zarvok::a3d_maker::build_animation;

constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kYellow = 0xFFFFFF00;
constexpr std::uint32_t kBlack = 0xFF000000;
// Texels are multiplied by the white vertex colour as 255 / 256: grey 128 is drawn as 127.
constexpr std::uint32_t kDrawnGrey = 0xFF7F7F7F;
// Grey under the vertex colour ff80ff80: 128 * 128 / 256 = 64 and 128 * 255 / 256 = 127.
constexpr std::uint32_t kDrawnTintedGrey = 0xFF407F40;

std::shared_ptr<Lyra::Image> solid_texture(std::uint32_t color) {
    auto image = std::make_shared<Lyra::MemoryImage>(nullptr);
    image->Create(4, 4);
    std::fill(image->GetBits(), image->GetBits() + 16, color);
    image->OnPixelsChanged();
    return image;
}

// The application sets up the triangle fillers at start-up; these tests have no application.
void ensure_fillers() {
    if (Lyra::gSoftwareTriangleFillers[Lyra::kSoftwareFillerCount - 1] == nullptr) Lyra::SoftwareInitTriangleFillers();
}

class Canvas {
public:
    Canvas(int width, int height) : image_(nullptr) {
        ensure_fillers();
        image_.Create(width, height);
        std::fill(bits(), bits() + width * height, kBlack);
        image_.OnPixelsChanged();
    }
    std::uint32_t* bits() { return image_.GetBits(); }
    std::uint32_t at(int x, int y) { return bits()[y * image_.GetWidth() + x]; }
    Lyra::MemoryImage& image() { return image_; }
    // FNV-1a over the pixel words.
    std::uint32_t hash() {
        std::uint32_t h = 2166136261u;
        for (int i = 0; i < image_.GetWidth() * image_.GetHeight(); ++i) {
            for (int b = 0; b < 4; ++b) {
                h ^= (bits()[i] >> (8 * b)) & 0xFF;
                h *= 16777619u;
            }
        }
        return h;
    }

private:
    Lyra::MemoryImage image_;
};

std::shared_ptr<Animation> sample() {
    ensure_fillers();
    auto made = build_animation(a3d_samples::sample_description());
    std::stringbuf buffer(zarvok::a3d_maker::animation_bytes(*made), std::ios::in | std::ios::binary);
    tolva::io::IStream s(&buffer);
    s.read_header();
    auto animation = std::make_shared<Animation>();
    read_animation(s, *animation);
    set_texture_lookup([](const std::string& path) {
        return solid_texture(path == "glow" ? kYellow : kGrey);
    });
    load_textures(*animation, "", 2);
    set_texture_lookup({});
    return animation;
}

int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

TEST(AnimationDrawing, TheSampleAtThreeTimesMatchesItsStoredPictures) {
    AnimationRender handle;
    handle.set_animation(sample());
    handle.set_position(50, 50);
    const struct {
        float time;
        std::uint32_t hash;
    } frames[] = {{0.0f, 0xffec43f5u}, {0.75f, 0xfbae4f23u}, {1.5f, 0xebd05bccu}};
    for (const auto& frame : frames) {
        Canvas canvas(100, 100);
        Lyra::Graphics g(&canvas.image());
        handle.set_time(frame.time);
        handle.render(&g);
        EXPECT_EQ(canvas.hash(), frame.hash) << "t " << frame.time;
    }
}

TEST(AnimationDrawing, HandWorkedPixels) {
    AnimationRender handle;
    handle.set_animation(sample());
    handle.set_position(50, 50);
    {
        // At 0 the turning rectangle is 40 x 30 about the origin, whole and opaque; the two
        // rectangles in front of it cover (50..60, 50..60) and (45..55, 45..55).
        Canvas canvas(100, 100);
        Lyra::Graphics g(&canvas.image());
        handle.render(&g);
        EXPECT_EQ(canvas.at(35, 40), kDrawnGrey);
        EXPECT_EQ(canvas.at(25, 40), kBlack);
        EXPECT_EQ(canvas.at(58, 58), kDrawnGrey);        // the sequence's first texture
        EXPECT_EQ(canvas.at(47, 47), kDrawnTintedGrey);  // the switcher's texture 1 at time 0
        EXPECT_EQ(canvas.at(56, 56), kDrawnGrey);        // the morph's first frame ends at 55
    }
    {
        // At 1 it has moved by (5, 2.5) up and turned by 45 degrees at three quarters opacity:
        // grey 127 over black comes out at 127 * 191 / 256, about 95.
        Canvas canvas(100, 100);
        Lyra::Graphics g(&canvas.image());
        handle.set_time(1.0f);
        handle.render(&g);
        const std::uint32_t p = canvas.at(55, 36);
        for (int shift : {0, 8, 16}) EXPECT_NEAR(channel(p, shift), 95, 2) << std::hex << p;
        EXPECT_EQ(canvas.at(35, 66), kBlack);  // the corner the turn left
    }
}

TEST(AnimationDrawing, BoundsAndThePixelHitTest) {
    AnimationRender handle;
    EXPECT_EQ(handle.bounds(), Bounds{});
    EXPECT_EQ(handle.get_pixel({0, 0}), 0u);
    EXPECT_FALSE(handle.is_finished());
    Canvas untouched(10, 10);
    Lyra::Graphics g(&untouched.image());
    handle.render(&g);
    EXPECT_EQ(untouched.at(5, 5), kBlack);

    handle.set_animation(sample());
    handle.set_position(50, 50);
    EXPECT_EQ(handle.bounds(), (Bounds{30, 35, 70, 65}));
    EXPECT_EQ(handle.get_pixel({-15, -10}), kDrawnGrey);
    EXPECT_EQ(handle.get_pixel({2, 2}), kDrawnTintedGrey);
    EXPECT_EQ(handle.get_pixel({20, 0}), 0u);   // the right edge is outside
    EXPECT_EQ(handle.get_pixel({0, 15}), 0u);   // and the bottom one
    EXPECT_EQ(handle.get_pixel({-21, 0}), 0u);
    handle.set_mirrored(true);
    EXPECT_EQ(handle.get_pixel({-8, 8}), kDrawnGrey);  // (8, 8) of the unmirrored picture
}

// One textured rectangle (0..10 wide, 0..10 down on screen) and nothing else.
std::shared_ptr<Animation> square(float alpha, std::uint32_t texture_color = kGrey) {
    zarvok::a3d_maker::AnimationDescription d;
    d.meshes.emplace_back();
    d.meshes[0].shape = {0, 0, 10, -10, 0};
    d.meshes[0].texture = "t.png";
    d.meshes[0].alpha = alpha;
    std::shared_ptr<Animation> a(build_animation(d).release());
    a->meshes[0]->material.texture = solid_texture(texture_color);
    return a;
}

TEST(AnimationRenderHandle, ScalesMirrorsAndFinishes) {
    AnimationRender handle;
    handle.set_animation(square(1.0f));
    handle.set_mirrored(true);
    handle.set_scale(2);
    handle.set_position(40, 0);
    Canvas canvas(50, 30);
    Lyra::Graphics g(&canvas.image());
    handle.render(&g);
    EXPECT_EQ(canvas.at(30, 15), kDrawnGrey);  // x = 10 lands at 40 - 20
    EXPECT_EQ(canvas.at(21, 19), kDrawnGrey);
    EXPECT_EQ(canvas.at(45, 5), kBlack);
    EXPECT_EQ(canvas.at(15, 5), kBlack);
    EXPECT_EQ(canvas.at(30, 25), kBlack);

    // Without controllers the duration is 0: finished as soon as the time is past it.
    EXPECT_FLOAT_EQ(handle.animation()->duration(), 0);
    EXPECT_FALSE(handle.is_finished());
    handle.advance(0.1f);
    EXPECT_TRUE(handle.is_finished());
}

TEST(AnimationDrawing, OpacityIsClampedToWhatAByteHolds) {
    const struct {
        float alpha;
        std::uint32_t want;
    } cases[] = {{1.0f, kDrawnGrey}, {2.0f, kDrawnGrey}, {-0.5f, kBlack}, {0.0f, kBlack}};
    for (const auto& c : cases) {
        AnimationRender handle;
        handle.set_animation(square(c.alpha));
        Canvas canvas(12, 12);
        Lyra::Graphics g(&canvas.image());
        handle.render(&g);
        // The colour channels only: blending at opacity 0 still rounds the destination's alpha.
        EXPECT_EQ(canvas.at(5, 5) & 0xFFFFFF, c.want & 0xFFFFFF) << "alpha " << c.alpha;
        // The context keeps the last chunk's colour: its opacity byte stays within 0..255.
        EXPECT_EQ(g.GetColor().mAlpha, c.alpha >= 1.0f ? 255 : 0) << "alpha " << c.alpha;
    }
}

TEST(AnimationDrawing, MorphColoursBlendChannelByChannel) {
    zarvok::a3d_maker::AnimationDescription d;
    d.meshes.emplace_back();
    d.meshes[0].texture = "t.png";
    d.meshes[0].morph_frames = {{0, {0, 0, 10, -10, 0}}, {2, {0, 0, 20, -20, 0}}};
    auto a = build_animation(d);
    for (Vertex& v : a->meshes[0]->morph.frames[0]) v.color = 0xFF0000FF;
    for (Vertex& v : a->meshes[0]->morph.frames[1]) v.color = 0xFF00FF00;
    a->get_render_chunks(1.0f);
    const auto chunks = a->chunks_in_order();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0]->vertices[0].color, 0xFF007F7Fu);
    EXPECT_FLOAT_EQ(chunks[0]->vertices[1].x, 15);  // halfway between 10 and 20
    // Before the first key and after the last, the keyed frames stand as they are.
    MeshMorph& morph = a->meshes[0]->morph;
    morph.controllers.clear();
    morph.set_morph_time(-1.5f);
    a->get_render_chunks(2.0f);
    EXPECT_FLOAT_EQ(a->chunks_in_order()[0]->vertices[1].x, 10);
    morph.set_morph_time(7.0f);
    a->get_render_chunks(3.0f);
    EXPECT_FLOAT_EQ(a->chunks_in_order()[0]->vertices[1].x, 20);
    EXPECT_EQ(a->chunks_in_order()[0]->vertices[1].color, 0xFF00FF00u);
}

TEST(AnimationDrawing, ChunksOfEqualDepthDrawInMeshOrder) {
    auto a = sample();
    a->get_render_chunks(0.0f);
    const auto chunks = a->chunks_in_order();
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0]->material, &a->meshes[0]->material);  // depth -1
    EXPECT_EQ(chunks[1]->material, &a->meshes[1]->material);  // depth 0, first
    EXPECT_EQ(chunks[2]->material, &a->meshes[2]->material);
}

TEST(AnimationDrawing, AMeshOfMoreThanOneBatchIsDrawnWhole) {
    auto a = square(1.0f);
    StaticMesh& mesh = a->meshes[0]->static_mesh;
    // 6,000 triangles: the first 5,000 repeat the square, the rest cover a second one at 20..30.
    const std::vector<Vertex> first = mesh.vertices;
    for (Vertex v : first) {
        v.x += 20;
        mesh.vertices.push_back(v);
    }
    const std::vector<std::int32_t> pair = {0, 1, 2, 0, 2, 3};
    mesh.indices.clear();
    for (int t = 0; t < 2500; ++t) mesh.indices.insert(mesh.indices.end(), pair.begin(), pair.end());
    for (int t = 0; t < 500; ++t) {
        for (std::int32_t i : pair) mesh.indices.push_back(i + 4);
    }
    ASSERT_EQ(mesh.indices.size() / 3, 6000u);
    AnimationRender handle;
    handle.set_animation(a);
    Canvas canvas(40, 12);
    Lyra::Graphics g(&canvas.image());
    handle.render(&g);
    EXPECT_EQ(canvas.at(5, 5), kDrawnGrey);
    EXPECT_EQ(canvas.at(25, 5), kDrawnGrey);
    EXPECT_EQ(canvas.at(15, 5), kBlack);
}

TEST(AnimationNodes, NamedNodeMatricesAndPositions) {
    auto a = sample();
    const math::Matrix4 m = a->node_matrix("hand", 0.5f);
    EXPECT_FLOAT_EQ(m.m[3][0], 3);
    EXPECT_FLOAT_EQ(m.m[3][1], -4);
    EXPECT_EQ(a->node_position("hand", 0.5f), (math::Point2<float>(3, -4)));
    EXPECT_EQ(a->node_matrix("none", 0), math::Matrix4::identity());
    EXPECT_EQ(a->node_position("none", 0), (math::Point2<float>(0, 0)));
}

}  // namespace
