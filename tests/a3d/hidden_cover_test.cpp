// An opaque picture drawn over the rest of an animation (a logo over a turning glow and its sky):
// on the 3D road the device is handed the picture's opaque runs, where the picture lands, for
// exactly the draws under it, and the frame comes out as it does without. A picture that is
// translucent or turned hides nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../engine/display/d3d_test_support.hpp"
#include "a3d/a3d_file.hpp"
#include "a3d/animation_render.hpp"
#include "a3d/loader.hpp"
#include "a3d_maker.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"

namespace {

using namespace tolva::lyra::a3d;
namespace maker = zarvok::a3d_maker;

constexpr int kWidth = 96, kHeight = 64;
// The logo's place on the screen and size.
constexpr int kLogoX = 24, kLogoY = 10, kLogoWidth = 48, kLogoHeight = 20;

// Create has to come first, since it gives the image the w by h pixels that GetBits points into.
// The words must not outnumber them, and the image is told of the change only once they are all
// written.
std::shared_ptr<Lyra::MemoryImage> picture(int w, int h, const std::vector<std::uint32_t>& words) {
    auto image = std::make_shared<Lyra::MemoryImage>(nullptr);
    image->Create(w, h);
    std::copy(words.begin(), words.end(), image->GetBits());
    image->OnPixelsChanged();
    return image;
}

// Letters: opaque blocks of several widths with soft edges and clear gaps, so that rows hold runs
// long enough to leave undrawn and runs too short for it.
std::vector<std::uint32_t> logo_words() {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(kLogoWidth) * kLogoHeight, 0);
    // Columns: opaque runs of 18, 15 and 4 pixels inside their soft edges.
    const int blocks[][2] = {{1, 21}, {23, 40}, {41, 47}};
    // The two rows at the top and at the bottom stay clear, and rows 2 and 17 are soft all along,
    // so only rows 3 to 16 hold opaque runs.
    for (int y = 2; y < kLogoHeight - 2; ++y) {
        for (const auto& block : blocks) {
            for (int x = block[0]; x < block[1]; ++x) {
                const bool edge = x == block[0] || x == block[1] - 1 || y == 2 || y == kLogoHeight - 3;
                const std::uint32_t alpha = edge ? 0x80u : 0xFFu;
                words[static_cast<std::size_t>(y) * kLogoWidth + x] = alpha << 24 | 0x00C04020u;
            }
        }
    }
    return words;
}

// The generator is passed by reference and moves on with every call, so the order in which the
// pictures are made decides their pixels.
std::vector<std::uint32_t> random_words(int count, bool opaque, std::mt19937& random) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(count));
    for (std::uint32_t& word : words)
        word = (opaque ? 0xFF000000u : (random() % 256) << 24) | (random() & 0xFFFFFFu);
    return words;
}

// The last field is the expected outcome: whether the draws under the logo should be handed its
// opaque runs.
struct LogoCase {
    const char* name;
    float alpha;
    bool turned;
    float translate_x, translate_y;
    bool hides;
};

constexpr LogoCase kCases[] = {
    {"opaque, on whole pixels", 1.0f, false, 0.0f, 0.0f, true},
    {"opaque, the context moved by whole pixels", 1.0f, false, 3.0f, -2.0f, true},
    {"translucent", 0.9f, false, 0.0f, 0.0f, false},
    {"turned", 1.0f, true, 0.0f, 0.0f, false},
};

std::shared_ptr<Animation> sky_glow_and_logo(const LogoCase& logo) {
    // Meshes are described from back to front. Each is filled in before the next emplace_back,
    // which in a std::vector may move the elements and leave the earlier reference dangling.
    maker::AnimationDescription description;
    maker::MeshDescription& sky = description.meshes.emplace_back();
    // Mesh y points up while screen y points down, so heights are negated here and in the other
    // shapes.
    sky.shape = {0, 0, kWidth, -kHeight, 0};
    sky.texture = "sky";
    maker::MeshDescription& glow = description.meshes.emplace_back();
    // Centred on its own origin so that it turns and scales about its middle; the two equal
    // position keys then hold it at the centre of the screen, behind part of the logo.
    glow.shape = {-20, 20, 20, -20, 0};
    glow.texture = "glow";
    glow.position_keys = {{0, kWidth / 2.0f, -kHeight / 2.0f, 0}, {1, kWidth / 2.0f, -kHeight / 2.0f, 0}};
    glow.rotation_keys = {{0, 0}, {4, 360}};
    glow.scale_keys = {{0, 1, 1, 1}, {2, 1.3f, 1.3f, 1}, {4, 1, 1, 1}};
    glow.alpha_keys = {{0, 0.45f}, {2, 0.85f}, {4, 0.45f}};
    glow.color = 0;
    maker::MeshDescription& front = description.meshes.emplace_back();
    front.shape = {kLogoX, -kLogoY, kLogoX + kLogoWidth, -(kLogoY + kLogoHeight), 0};
    front.texture = "logo";
    front.alpha = logo.alpha;
    // The same angle at both keys keeps the logo slightly turned at every time tested, so its
    // pixels no longer line up with the screen's.
    if (logo.turned) front.rotation_keys = {{0, 3}, {4, 3}};

    auto made = maker::build_animation(description);
    // The animation is written to bytes and read back, so what is rendered has passed through the
    // file reader.
    std::stringbuf buffer(maker::animation_bytes(*made), std::ios::in | std::ios::binary);
    tolva::io::IStream s(&buffer);
    s.read_header();
    auto animation = std::make_shared<Animation>();
    read_animation(s, *animation);
    // A fixed seed, because the frames with and without covers come from two separately built
    // animations that must have identical pictures.
    std::mt19937 random(20261218);
    const auto sky_picture = picture(kWidth, kHeight, random_words(kWidth * kHeight, true, random));
    const auto glow_picture = picture(32, 32, random_words(32 * 32, false, random));
    const auto logo_picture = picture(kLogoWidth, kLogoHeight, logo_words());
    set_texture_lookup([&](const std::string& path) -> std::shared_ptr<Lyra::Image> {
        return path == "sky" ? sky_picture : path == "glow" ? glow_picture : logo_picture;
    });
    load_textures(*animation, "", 2);
    // The lookup refers to this function's local pictures, so it has to be cleared before they go
    // out of scope.
    set_texture_lookup({});
    return animation;
}

// The logo's runs of 16 opaque pixels or more, as "y: left-right" in screen pixels.
std::vector<std::string> logo_runs(int dx, int dy) {
    const std::vector<std::uint32_t> words = logo_words();
    std::vector<std::string> runs;
    for (int y = 0; y < kLogoHeight; ++y) {
        // The loop has no step of its own; the body advances x past either one other pixel or a
        // whole opaque run.
        for (int x = 0; x < kLogoWidth;) {
            const auto opaque = [&](int at) {
                return words[static_cast<std::size_t>(y) * kLogoWidth + at] >> 24 == 0xFF;
            };
            if (!opaque(x)) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < kLogoWidth && opaque(x)) ++x;
            if (x - first >= 16)
                runs.push_back(std::to_string(kLogoY + dy + y) + ": " + std::to_string(kLogoX + dx + first) +
                               "-" + std::to_string(kLogoX + dx + x));
        }
    }
    return runs;
}

std::vector<std::string> runs_of(const platform::HiddenSpans& hidden) {
    std::vector<std::string> runs;
    // Row r ends where row r + 1 starts, so row_starts has one entry more than there are rows, and
    // an empty one yields no runs.
    for (int r = 0; r + 1 < static_cast<int>(hidden.row_starts.size()); ++r)
        for (const platform::HiddenSpans::Span& span : hidden.row(hidden.top + r))
            runs.push_back(std::to_string(hidden.top + r) + ": " + std::to_string(span.left) + "-" +
                           std::to_string(span.right));
    return runs;
}

struct Drawn {
    std::vector<std::uint32_t> frame;
    // Useful after draw returns only for telling null from not null, as the rig that logged these
    // is gone by then. The runs are therefore turned into text while it still exists.
    std::vector<const platform::HiddenSpans*> hidden_at_draws;
    std::vector<std::string> runs;  // of the spans handed to the draws
    bool hidden_after = true;
};

Drawn draw(const LogoCase& logo, float time, bool covers) {
    const bool former = Animation::allow_covers(covers);
    d3d_test::Rig3D rig(kWidth, kHeight);
    Drawn drawn;
    if (rig.initResult != Lyra::DDInterface::RESULT_OK) return drawn;
    AnimationRender handle;
    handle.set_animation(sky_glow_and_logo(logo));
    handle.set_time(time);
    Lyra::Graphics g(rig.screen);
    g.Translate(logo.translate_x, logo.translate_y);
    handle.render(&g);
    drawn.hidden_at_draws = rig.log.hiddenAtDraws;
    for (const platform::HiddenSpans* hidden : drawn.hidden_at_draws) {
        // Only the first set of spans is put into text; for later draws the test checks just that
        // they were handed one.
        if (hidden != nullptr && drawn.runs.empty()) drawn.runs = runs_of(*hidden);
    }
    // Read after rendering, to show whether spans were still set on the device once the animation
    // was done.
    drawn.hidden_after = rig.log.hidden != nullptr;
    drawn.frame = rig.Frame();
    Animation::allow_covers(former);
    return drawn;
}

TEST(AnimationCover, AnOpaquePictureOverTheRestHidesItsRunsFromTheDrawsUnderIt) {
    for (const LogoCase& logo : kCases) {
        // Three times at which the glow is turned and scaled differently, so that the frames are
        // not compared in one pose only.
        for (const float time : {0.0f, 0.7f, 2.9f}) {
            SCOPED_TRACE(std::string(logo.name) + " at " + std::to_string(time) + " s");
            const Drawn left = draw(logo, time, true);
            const Drawn all = draw(logo, time, false);
            // Sky, glow and logo take at least one draw each. Stopping here when there are fewer
            // also keeps back() below from being called on an empty list.
            ASSERT_GE(left.hidden_at_draws.size(), 3u);
            // Leaving out the covered pixels must not change a single one in the finished frame.
            EXPECT_EQ(left.frame, all.frame);
            EXPECT_FALSE(left.hidden_after);
            // The logo is the last draw; every draw before it is handed its runs where it hides.
            EXPECT_EQ(left.hidden_at_draws.back(), nullptr);
            for (std::size_t k = 0; k + 1 < left.hidden_at_draws.size(); ++k)
                EXPECT_EQ(left.hidden_at_draws[k] != nullptr, logo.hides) << "draw " << k;
            if (logo.hides) {
                // The runs follow the context's translation: moved by (3, -2), "13: 26-44" becomes
                // "11: 29-47".
                EXPECT_EQ(left.runs,
                          logo_runs(static_cast<int>(logo.translate_x), static_cast<int>(logo.translate_y)));
            }
            // With covers switched off no draw may be handed spans, which makes this frame a true
            // reference for the other.
            for (const platform::HiddenSpans* hidden : all.hidden_at_draws) EXPECT_EQ(hidden, nullptr);
        }
    }
}

}  // namespace
