// For a person to look at: a contact sheet of every generated picture, and a screenshot of every
// sub-level's playfield with its ways, marks, store track and shooter drawn over it from the
// files the game reads. Both land in the test output folder; the test checks that every picture
// loads and that every playfield fills the field.
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>

#include "content/canvas.hpp"
#include "content_fixture.hpp"
#include "engine/resources/image_file.hpp"
#include "gui/render/renderer_color_name.hpp"

namespace content_test {
namespace {

namespace gen = zarvok_content;

// The picture as a Cairo surface (premultiplied), scaled into the box at (x, y).
void paint_image(cairo_t* cr, const ImageLib::Image& image, double x, double y, double box_w, double box_h) {
    // The surface has the image's own pixel size; fitting it to the box is left to the paint step.
    // It is owned here and destroyed at the end.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.GetWidth(), image.GetHeight());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo chooses the stride, in bytes, so rows are stepped by it and not by width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < image.GetHeight(); ++row) {
        for (int col = 0; col < image.GetWidth(); ++col) {
            const std::uint32_t p = image.GetBits()[row * image.GetWidth() + col];
            // The source pixel holds straight colour with alpha in its top byte. Adding 127 before
            // dividing by 255 rounds to the nearest: value 200 at alpha 128 gives 25727 / 255 =
            // 100, and 255 gives the alpha itself.
            const std::uint32_t a = p >> 24;
            auto pre = [a](std::uint32_t v) { return (v * a + 127) / 255; };
            *reinterpret_cast<std::uint32_t*>(data + row * stride + col * 4) =
                a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 | pre(p & 0xFF);
        }
    }
    // The pixels were written behind Cairo's back, so it must be told before it reads the surface.
    cairo_surface_mark_dirty(surface);
    // The 1.0 keeps small pictures from being enlarged. An 800 by 600 picture in a 112 by 112 box
    // takes 0.14, becomes 112 by 84 and is centred with 14 pixels free above and below.
    const double scale = std::min({1.0, box_w / image.GetWidth(), box_h / image.GetHeight()});
    cairo_save(cr);
    cairo_translate(cr, x + (box_w - image.GetWidth() * scale) / 2, y + (box_h - image.GetHeight() * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

// The caller owns the picture. A null result is passed on, so the tests assert on it before they
// use it.
std::unique_ptr<ImageLib::Image> load(const std::string& path) {
    return std::unique_ptr<ImageLib::Image>(ImageLib::LoadImageFile(path, false));
}

class PicturesTest : public InContentFolder {};

// The picture text's font caches are let go at the end, so the leak check sees only our memory.
class CairoCaches : public ::testing::Environment {
public:
    // This runs once, after the last test, when no canvas or surface is alive any more. Cairo goes
    // first because its font caches hold Fontconfig objects, which must be released before FcFini.
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
// The environment has to be registered before the tests run, so a static initialiser does it.
// GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const kCairoCaches = ::testing::AddGlobalTestEnvironment(new CairoCaches);

TEST_F(PicturesTest, EveryPictureLoadsAndAppearsOnTheContactSheet) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("data"))
        if (entry.path().extension() == ".png") paths.push_back(entry.path().string());
    // Directory iteration has no fixed order; sorting keeps each picture's place the same from run
    // to run.
    std::sort(paths.begin(), paths.end());
    ASSERT_GT(paths.size(), 300u);
    constexpr int kColumns = 16, kCell = 120, kLabel = 14;
    // Rounded up so that a part-filled last row gets its space: 301 pictures need 316 / 16 = 19
    // rows.
    const int rows = static_cast<int>((paths.size() + kColumns - 1) / kColumns);
    gen::Canvas sheet(kColumns * kCell, rows * (kCell + kLabel));
    cairo_t* cr = sheet.cr();
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
    cairo_paint(cr);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto image = load(paths[i]);
        ASSERT_NE(image, nullptr) << paths[i] << ": " << ImageLib::GetLastError();
        const double x = static_cast<double>(i % kColumns) * kCell;
        const double y = static_cast<double>(i / kColumns) * (kCell + kLabel);
        // A checker board shows what is transparent.
        for (int cy = 0; cy < (kCell - 8) / 8; ++cy)
            for (int cx = 0; cx < (kCell - 8) / 8; ++cx) {
                // 14 by 14 squares of 8 pixels cover exactly the 112 pixel box the picture is
                // painted into, 4 pixels in from the cell's edge.
                cairo_rectangle(cr, x + 4 + cx * 8, y + 4 + cy * 8, 8, 8);
                const double shade = (cx + cy) % 2 == 0 ? 0.3 : 0.36;
                cairo_set_source_rgb(cr, shade, shade, shade);
                cairo_fill(cr);
            }
        paint_image(cr, *image, x + 4, y + 4, kCell - 8, kCell - 8);
        const std::string name = std::filesystem::path(paths[i]).stem().string();
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 9);
        cairo_move_to(cr, x + 3, y + kCell + 9);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_show_text(cr, name.substr(0, 24).c_str());
    }
    gen::Output out(output_dir());
    sheet.save(out, "content_contact_sheet.png");
    EXPECT_TRUE(std::filesystem::exists(output_dir() / "content_contact_sheet.png"));
}

TEST_F(PicturesTest, EveryPlayfieldIsShotWithItsWaysDrawnOverIt) {
    core::Levels levels("data/levels-xml");
    const auto platform = load("data/images/platform/platform.png");
    ASSERT_TRUE(platform);
    // One contour is drawn over all the playfields through contour[0], so the file must hold
    // exactly one way.
    const std::vector<logic::WayDesc> contour = read_way_file("data/levels-xml/ways/contour.way", false);
    ASSERT_EQ(contour.size(), 1u);
    for (unsigned l = 0; l < levels.size(); ++l) {
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            const core::SubLevelGraphics& g = levels.get(l).get(s).graphics();
            // The chains show the sub-level's own colours, so a ball that hides on its track is seen.
            std::vector<std::unique_ptr<ImageLib::Image>> balls;
            for (int color : levels.get(l).get(s).settings().colors())
                balls.push_back(load("data/images/balls/ball-" + tolva::orx::gui::color_name(color) + ".png"));
            // The chain below picks its balls modulo this list's size, so an empty list would
            // divide by zero.
            ASSERT_FALSE(balls.empty());
            for (const auto& ball : balls) ASSERT_NE(ball, nullptr);
            const auto background = load("data/gui/backgrounds/" + g.background_image());
            ASSERT_NE(background, nullptr);
            EXPECT_EQ(background->GetWidth(), 772);
            EXPECT_EQ(background->GetHeight(), 580);
            gen::Canvas shot(800, 600);
            cairo_t* cr = shot.cr();
            cairo_set_source_rgb(cr, 0.35, 0.24, 0.13);
            cairo_paint(cr);
            paint_image(cr, *background, kShiftX, kShiftY, 772, 580);
            auto stroke = [cr](const logic::WayDesc& d, double r, double g2, double b) {
                cairo_new_path(cr);
                // With a fresh path the first cairo_line_to acts as a move, so the first point
                // needs no case of its own.
                for (const auto& p : d.points) cairo_line_to(cr, p.x, p.y);
                cairo_set_source_rgba(cr, r, g2, b, 0.9);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            };
            stroke(on_screen(contour[0]), 1, 1, 0);
            for (const logic::WayDesc& d : read_way_file("data/" + g.way_file(), true)) {
                const logic::WayDesc w = on_screen(d);
                stroke(w, 1, 1, 1);
                // A short chain at the entry, and the marks: entry green, third blue, end red.
                logic::Way way(w);
                logic::WayPos pos = way.entry_mark();
                for (int k = 0; k < 8; ++k) {
                    // The first cel of the ball's strip.
                    cairo_save(cr);
                    // The strip is painted at its full width with its left edge on this 25 pixel
                    // square; the clip leaves just the first cel. The outer save and restore drop
                    // the clip before the next ball.
                    cairo_rectangle(cr, pos.point.x - 12.5, pos.point.y - 12.5, 25, 25);
                    cairo_clip(cr);
                    const ImageLib::Image& ball = *balls[static_cast<std::size_t>(k) % balls.size()];
                    paint_image(cr, ball, pos.point.x - 12.5, pos.point.y - 12.5, ball.GetWidth(), 25);
                    cairo_restore(cr);
                    // Both are set afresh for each ball, so every move asks for a full ball width
                    // of 25 from the last position.
                    float step = 25;
                    int portal = -1;
                    way.move(pos, step, portal);
                }
                const std::pair<const logic::WayPos*, std::array<double, 3>> marks[] = {
                    {&w.entry_mark, {0, 1, 0}}, {&w.third_mark, {0, 0.4, 1}}, {&w.end_mark, {1, 0, 0}}};
                for (const auto& [mark, rgb] : marks) {
                    cairo_arc(cr, mark->point.x, mark->point.y, 5, 0, 2 * M_PI);
                    cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
                    cairo_fill(cr);
                }
            }
            // The 136 pixel box is centred on x = 400, and being painted last it lies over the
            // ways and the chain.
            paint_image(cr, *platform, 400 - 68, g.platform_position_y() + kShiftY - 13, 136, 48);
            gen::Output out(output_dir());
            // Names count from one while the indices count from zero: l = 0, s = 2 gives
            // content_level_1-3.png.
            shot.save(out, "content_level_" + std::to_string(l + 1) + "-" + std::to_string(s + 1) + ".png");
        }
    }
}

}  // namespace
}  // namespace content_test
