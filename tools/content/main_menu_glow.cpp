// The main menu's animated background: the sky, a slowly turning, pulsing sunburst and the logo in
// front of it, written as an ".a3d" mesh animation and named in common_skin.xml. The still
// backdrop stays the screen's background picture for a game that cannot show the animation.
#include <algorithm>
#include <cmath>

#include "a3d_maker/a3d_maker.hpp"
#include "canvas.hpp"
#include "gui_pictures.hpp"
#include "skin_builder.hpp"

namespace zarvok_content {

namespace {

constexpr int kGlowSize = 320;
// The logo's centre on the 800 x 600 main menu.
constexpr float kLogoX = 400.0f;
constexpr float kLogoY = 110.0f;
constexpr int kLogoHeight = 240;

void paint_sunburst(cairo_t* cr, double w, double h) {
    const double cx = w / 2;
    const double cy = h / 2;
    const double radius = w / 2;
    cairo_pattern_t* rays = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(rays, 0.0, 1.0, 0.95, 0.6, 0.9);
    cairo_pattern_add_color_stop_rgba(rays, 1.0, 1.0, 0.95, 0.6, 0.0);
    constexpr int kRays = 12;
    for (int i = 0; i < kRays; ++i) {
        const double a = 2 * M_PI * i / kRays;
        const double half = M_PI / kRays / 2;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + radius * std::cos(a - half), cy + radius * std::sin(a - half));
        cairo_line_to(cr, cx + radius * std::cos(a + half), cy + radius * std::sin(a + half));
        cairo_close_path(cr);
    }
    cairo_set_source(cr, rays);
    cairo_fill(cr);
    cairo_pattern_destroy(rays);
    glow(cr, cx, cy, radius * 0.55, hex(0xFFF59D), 0.8);
}

void save_picture(SkinBuilder& skin, const std::string& relative, int w, int h, const Painter& paint) {
    Canvas picture(w, h);
    paint(picture.cr(), w, h);
    picture.save(skin.out(), relative);
}

struct PixelBox {
    int left, top, right, bottom;  // right and bottom past the last pixel
};

// A picture painted on a w x h canvas, saved cut to the pixels that show (the bounds of those with
// any alpha), so that drawing it each frame does not pass over its clear margins; where the cut
// lies on the canvas is returned.
PixelBox save_cut_picture(SkinBuilder& skin, const std::string& relative, int w, int h, const Painter& paint) {
    Canvas whole(w, h);
    paint(whole.cr(), w, h);
    PixelBox box{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (whole.pixel(x, y) >> 24 == 0) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    }
    if (box.right <= box.left) box = {0, 0, 1, 1};
    Canvas cut(box.right - box.left, box.bottom - box.top);
    cairo_translate(cut.cr(), -box.left, -box.top);
    paint(cut.cr(), w, h);
    cut.save(skin.out(), relative);
    return box;
}

}  // namespace

void build_main_menu_glow(SkinBuilder& skin, const Rgb& sky_top, const Rgb& sky_bottom) {
    const std::string folder = "data/images/gui/";
    const std::string sky = "main_sky.png";
    const std::string sunburst = "main_sunburst.png";
    const std::string logo = "main_logo.png";
    save_picture(skin, folder + sky, 800, 600, [&](cairo_t* cr, double w, double h) {
        paint_screen(cr, w, h, sky_top, sky_bottom, "");
    });
    save_picture(skin, folder + sunburst, kGlowSize, kGlowSize, paint_sunburst);
    const PixelBox logo_box = save_cut_picture(skin, folder + logo, 800, kLogoHeight, [](cairo_t* cr, double w, double) {
        paint_logo(cr, w / 2, kLogoY, 96);
    });

    namespace maker = zarvok::a3d_maker;
    maker::AnimationDescription description;
    // Model y runs up: the screen's rows are negative model y.
    maker::MeshDescription& back = description.meshes.emplace_back();
    back.shape = {0, 0, 800, -600, 0};
    back.texture = sky;
    maker::MeshDescription& burst = description.meshes.emplace_back();
    constexpr float half = kGlowSize / 2.0f;
    burst.shape = {-half, half, half, -half, 0};
    burst.texture = sunburst;
    burst.position_keys = {{0, kLogoX, -kLogoY, 0}, {1, kLogoX, -kLogoY, 0}};
    // One turn in 40 s; the node's keys share that loop, so its pulse is keyed all through it.
    constexpr float kTurnSeconds = 40.0f;
    constexpr float kPulseSeconds = 4.0f;
    burst.rotation_keys = {{0, 0}, {kTurnSeconds, 360}};
    for (float t = 0; t <= kTurnSeconds; t += kPulseSeconds / 2) {
        const float scale = static_cast<int>(t / (kPulseSeconds / 2)) % 2 == 0 ? 1.0f : 1.12f;
        burst.scale_keys.push_back({t, scale, scale, 1});
    }
    burst.alpha_keys = {{0, 0.45f}, {kPulseSeconds / 2, 0.85f}, {kPulseSeconds, 0.45f}};
    // No vertex colour, so that the pulsing opacity shows on every road: a vertex colour would
    // stand in for it where the triangles are drawn in 3D.
    burst.color = 0;
    maker::MeshDescription& front = description.meshes.emplace_back();
    front.shape = {static_cast<float>(logo_box.left), -static_cast<float>(logo_box.top),
                   static_cast<float>(logo_box.right), -static_cast<float>(logo_box.bottom), 0};
    front.texture = logo;
    const std::string file = folder + "main_glow.a3d";
    skin.out().write(file, maker::animation_bytes(*maker::build_animation(description)));
    skin.common("main/backgroundA3D-image", "path", file);
}

}  // namespace zarvok_content
