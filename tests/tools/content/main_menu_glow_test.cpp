// The main menu's animated background read back as the screen reads it: the common skin names the
// ".a3d" file, both its textures resolve beside it, and drawn at two times it shows the still
// backdrop with a glow behind the logo that brightens the sky and moves.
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

}  // namespace
}  // namespace content_test
