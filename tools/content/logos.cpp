// The logo sequence shown at start: the publisher's splash, the game's own title picture and the
// developer's card, full screen pictures under data/gui/logo/ (found without their extension).
#include <cmath>

#include "gui_pictures.hpp"
#include "logos.hpp"
#include "strips.hpp"

namespace zarvok_content {

namespace {

void card(Canvas& canvas, const Rgb& top, const Rgb& bottom) {
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* p = cairo_pattern_create_radial(400, 260, 40, 400, 300, 520);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, 0, 800, 600);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The publisher's emblem: a ring of eight balls round a gold star, which a light ground needs
// outlined.
void publisher_emblem(cairo_t* cr, double cx, double cy, double ring, double star_outline = 0) {
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        sphere(cr, cx + ring * std::cos(a), cy + ring * std::sin(a), ring * 22 / 90, ball_color(i));
    }
    star_path(cr, cx, cy, ring * 50 / 90, ring * 20 / 90, 5);
    set_color(cr, hex(0xFFD54F));
    if (star_outline <= 0) {
        cairo_fill(cr);
        return;
    }
    cairo_fill_preserve(cr);
    set_color(cr, hex(0x8D4A00));
    cairo_set_line_width(cr, star_outline);
    cairo_stroke(cr);
}

}  // namespace

// Marks, not buttons: nothing round them that a player would take for something to press, and
// dark ink that reads on the menu's light sky.
void paint_publisher_mark(cairo_t* cr, double w, double h) {
    publisher_emblem(cr, w / 2, h * 0.35, h * 0.24, 0.9);
    centred_text(cr, w / 2, h * 0.82, fitted_text_size(cr, 11, w - 6, "TOLVARIN"), "TOLVARIN", hex(0x1A237E));
}

void paint_developer_mark(cairo_t* cr, double w, double h) {
    const Rgb ink = hex(0x1B5E20);
    centred_text(cr, w / 2, h * 0.36, 21, "ZV", ink);
    centred_text(cr, w / 2, h * 0.8, fitted_text_size(cr, 10, w - 6, "TEAM"), "TEAM", ink);
}

void write_logos(Output& out) {
    {
        Canvas c(800, 600);
        card(c, hex(0x37474F), hex(0x0D1117));
        cairo_t* cr = c.cr();
        publisher_emblem(cr, 400, 240, 90);
        centred_text(cr, 400, 410, 46, "TOLVARIN", hex(0xECEFF1));
        centred_text(cr, 400, 460, 20, "presents", hex(0xB0BEC5), false);
        c.save(out, "data/gui/logo/splash2.png");
    }
    {
        Canvas c(800, 600);
        paint_screen(c.cr(), 800, 600, hex(0x4FC3F7), hex(0x1A237E), "");
        paint_logo(c.cr(), 400, 250, 130);
        centred_text(c.cr(), 400, 470, 22, "Keep the chains from the den!", hex(0xFFF59D));
        c.save(out, "data/gui/logo/splash1.png");
    }
    {
        Canvas c(800, 600);
        card(c, hex(0x2E7D32), hex(0x0B2610));
        cairo_t* cr = c.cr();
        panel(cr, 250, 180, 300, 200, 40, hex(0xA5D6A7), hex(0x388E3C), hex(0x1B5E20), 4);
        centred_text(cr, 400, 260, 64, "ZV", hex(0xFFFFFF));
        centred_text(cr, 400, 330, 24, "TEAM", hex(0xE8F5E9));
        centred_text(cr, 400, 440, 18, "made with our own tools", hex(0xC8E6C9), false);
        c.save(out, "data/gui/logo/developer.png");
    }
}

}  // namespace zarvok_content
