// The main menu's animated background read back as the screen reads it: the common skin names the
// ".a3d" file, both its textures resolve beside it, and drawn at two times it shows the still
// backdrop with a glow behind the logo that brightens the sky and moves.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "a3d/animation_render.hpp"
#include "a3d/loader.hpp"
#include "content_fixture.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/raster/software_triangles.hpp"
#include "engine/resources/image_file.hpp"
#include "lyra/skin.hpp"

namespace content_test {
namespace {

int brightness(std::uint32_t argb) {
    return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
}

class MainMenuGlowTest : public InContentFolder {
protected:
    void SetUp() override {
        InContentFolder::SetUp();
        if (Lyra::gSoftwareTriangleFillers[Lyra::kSoftwareFillerCount - 1] == nullptr) {
            Lyra::SoftwareInitTriangleFillers();
        }
    }
    std::unique_ptr<Lyra::MemoryImage> draw_at(tolva::lyra::a3d::AnimationRender& handle, float time) {
        auto canvas = std::make_unique<Lyra::MemoryImage>(nullptr);
        canvas->Create(800, 600);
        canvas->Clear();
        Lyra::Graphics graphics(canvas.get());
        handle.set_time(time);
        handle.render(&graphics);
        return canvas;
    }
};

TEST_F(MainMenuGlowTest, TheMainMenuShowsItsBackdropWithAMovingGlowBehindTheLogo) {
    tolva::lyra::Skin common(tolva::lyra::Skin::Kind::Common, nullptr, "data/common_skin.xml", "");
    const std::string path = common.get_string("menu/main/backgroundA3D-image", "path");
    ASSERT_EQ(path, "data/images/gui/main_glow.a3d");
    auto animation = tolva::lyra::a3d::load_animation(path, tolva::lyra::a3d::kReportToLog);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->meshes.size(), 3u);
    for (const auto& mesh : animation->meshes) EXPECT_NE(mesh->material.texture, nullptr) << mesh->material.texture_name;

    std::unique_ptr<ImageLib::Image> backdrop(ImageLib::LoadImageFile("data/images/gui/main-background.png", true));
    ASSERT_NE(backdrop, nullptr);
    auto still = [&](int x, int y) { return backdrop->GetBits()[y * backdrop->mWidth + x]; };

    tolva::lyra::a3d::AnimationRender handle;
    handle.set_animation(animation);
    auto first = draw_at(handle, 0.0f);
    auto later = draw_at(handle, 2.0f);
    {
        // Kept for a look at the menu as it starts.
        ImageLib::Image out(800, 600);
        for (int i = 0; i < 800 * 600; ++i) out.mBits[i] = first->GetBits()[i] | 0xFF000000u;
        ImageLib::WritePNG((output_dir() / "content_main_menu_glow.png").string(), out);
    }
    auto at = [](Lyra::MemoryImage& image, int x, int y) { return image.GetBits()[y * 800 + x]; };
    // The glow's square about the logo's centre (400, 110), over the sky's top edge.
    auto glow_light = [&](Lyra::MemoryImage& image) {
        long sum = 0;
        for (int y = 0; y < 270; ++y)
            for (int x = 240; x < 560; ++x) sum += brightness(at(image, x, y));
        return sum;
    };
    long backdrop_light = 0;
    for (int y = 0; y < 270; ++y)
        for (int x = 240; x < 560; ++x) backdrop_light += brightness(still(x, y));
    // Far from the logo only the sky shows, as in the still backdrop (255 / 256 of each texel).
    EXPECT_NEAR(brightness(at(*first, 20, 580)), brightness(still(20, 580)), 6);
    EXPECT_NEAR(brightness(at(*first, 780, 300)), brightness(still(780, 300)), 6);
    // The logo (here its black ball) is drawn in front of the glow, as on the still backdrop.
    EXPECT_NEAR(brightness(at(*first, 400, 180)), brightness(still(400, 180)), 12);
    // The glow brightens the sky about the logo, and more at the pulse's top two seconds on.
    const long dim = glow_light(*first);
    const long bright = glow_light(*later);
    EXPECT_GT(dim, backdrop_light + 320 * 270 * 2) << dim << " against " << backdrop_light;
    EXPECT_GT(bright, dim + 320 * 270 * 2) << bright << " against " << dim;
}

// The sunburst behind the logo turns once in 40 s at a steady speed (keyed as a whole turn, which
// as one rotation would be none), and has no vertex colour, which on the 3D road would stand in
// for its pulsing opacity.
TEST_F(MainMenuGlowTest, TheSunburstTurnsSteadilyAndFadesOnEveryRoad) {
    tolva::lyra::Skin common(tolva::lyra::Skin::Kind::Common, nullptr, "data/common_skin.xml", "");
    auto animation = tolva::lyra::a3d::load_animation(common.get_string("menu/main/backgroundA3D-image", "path"),
                                                      tolva::lyra::a3d::kReportToLog);
    ASSERT_NE(animation, nullptr);
    const auto burst = [&](float time) {
        animation->get_render_chunks(time);
        for (const auto* chunk : animation->chunks_in_order()) {
            if (chunk->material->texture && chunk->material->texture->GetWidth() == 320) return chunk;
        }
        return static_cast<const tolva::lyra::a3d::RenderChunk*>(nullptr);
    };
    // The angle of the square's first corner about its centre, in degrees.
    const auto corner_angle = [&](float time) {
        const auto* chunk = burst(time);
        float cx = 0, cy = 0;
        for (const auto& v : chunk->vertices) cx += v.x, cy += v.y;
        cx /= static_cast<float>(chunk->vertices.size()), cy /= static_cast<float>(chunk->vertices.size());
        return std::atan2(chunk->vertices[0].y - cy, chunk->vertices[0].x - cx) * 180.0f / 3.14159265f;
    };
    ASSERT_NE(burst(0.0f), nullptr);
    for (const auto& v : burst(0.0f)->vertices) EXPECT_EQ(v.color, 0u);
    const float start = corner_angle(0.0f);
    for (const float time : {5.0f, 10.0f, 15.0f, 20.0f, 30.0f}) {
        const float turned = std::fmod(std::fabs(corner_angle(time) - start), 360.0f);
        const float expected = time * 360.0f / 40.0f;
        EXPECT_NEAR(std::min(turned, 360.0f - turned), std::min(expected, 360.0f - expected), 0.5f)
            << "at " << time << " s";
    }
}

}  // namespace
}  // namespace content_test
