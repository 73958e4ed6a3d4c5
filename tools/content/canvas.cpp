// Cairo canvases and the shading helpers the picture makers share.
#include "canvas.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/resources/image_file.hpp"

namespace zarvok_content {

// Holds the colour arithmetic, the Canvas that owns a Cairo surface with its context, and helpers
// that draw through whatever context they are given. Colours are doubles from 0 to 1 until Cairo
// stores them as premultiplied bytes, which pixel turns back to straight alpha and save copies
// into an image for the PNG writer. Shapes are painted in layers, so the order of fills matters.
// The path helpers only build a path for the caller to fill or stroke, and several painters leave
// their source or font set in the context.
Rgb Rgb::scaled(double f) const {
    auto c = [f](double v) { return std::clamp(v * f, 0.0, 1.0); };
    return {c(r), c(g), c(b)};
}

// Linear blend: t = 0 gives this colour and t = 1 the other. A channel of 0.2 mixed 0.35 of the
// way to white becomes 0.2 + 0.8 * 0.35 = 0.48. Nothing is clamped, so t should stay within 0 to
// 1.
Rgb Rgb::mixed(const Rgb& o, double t) const { return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t}; }

// Bits above the low 24 are ignored. 0xFFF8E1 gives about 1.0, 0.973 and 0.882.
Rgb hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// The context is made from surface_, so the surface has to be declared, and thereby initialised,
// before cr_. A new surface starts fully transparent.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// The coordinates are not checked; they must lie inside the canvas.
std::uint32_t Canvas::pixel(int x, int y) const {
    // Drawing may still be pending inside Cairo; the flush brings it into memory before the bytes
    // are read directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Rows can be padded, so the step between them is the stride in bytes, not width * 4.
    const int stride = cairo_image_surface_get_stride(surface_);
    const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    const std::uint32_t a = p >> 24;
    // A clear pixel has no colour to recover, and dividing by its alpha would fail.
    if (a == 0) return 0;
    // Cairo keeps premultiplied colour; the game's pictures hold straight colour.
    auto un = [a](std::uint32_t v) { return std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
    // Adding a / 2 rounds to nearest: alpha 128 with a stored channel of 64 gives (16320 + 64) /
    // 128 = 128.
    return a << 24 | un((p >> 16) & 0xFF) << 16 | un((p >> 8) & 0xFF) << 8 | un(p & 0xFF);
}

void Canvas::save(const Output& out, const std::string& relative) const {
    ImageLib::Image image(width_, height_);
    std::uint32_t* bits = image.GetBits();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) bits[y * width_ + x] = pixel(x, y);
    std::filesystem::create_directories((out.root() / relative).parent_path());
    if (!ImageLib::WritePNG(out.path(relative), image))
        throw std::runtime_error("cannot write " + relative + ": " + ImageLib::GetLastError());
}

void set_color(cairo_t* cr, const Rgb& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void fill_gradient(cairo_t* cr, cairo_pattern_t* gradient, std::initializer_list<std::pair<double, Rgb>> stops,
                   bool preserve) {
    for (const auto& [at, c] : stops) cairo_pattern_add_color_stop_rgb(gradient, at, c.r, c.g, c.b);
    cairo_set_source(cr, gradient);
    if (preserve) cairo_fill_preserve(cr);
    else cairo_fill(cr);
    // The context keeps its own reference to its source, so only the caller's is dropped here; the
    // caller must not use or destroy the pattern afterwards.
    cairo_pattern_destroy(gradient);
}

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Keeps opposite corners from overlapping: a 20 by 10 box asked for radius 8 gets 5.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, Cairo would draw a line from the previous current point to the first
    // arc.
    cairo_new_sub_path(cr);
    // Angles grow clockwise on screen as y points down. The corners run from top right round to
    // top left, and Cairo joins the arcs with the straight sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Expects an empty path, since a leftover current point would be joined to the first arc. A
// light_angle of 0 puts the bright spot left of centre and pi puts it right; its height stays the
// same.
void sphere(cairo_t* cr, double cx, double cy, double radius, const Rgb& color, double light_angle) {
    const double lx = cx - radius * 0.35 * std::cos(light_angle);
    const double ly = cy - radius * 0.4;
    // The small circle sits at most about 0.53 radii off centre, which keeps it inside the large
    // one, so the gradient covers the whole disc.
    cairo_pattern_t* body = cairo_pattern_create_radial(lx, ly, radius * 0.1, cx, cy, radius);
    const Rgb light = color.mixed({1, 1, 1}, 0.35);
    cairo_pattern_add_color_stop_rgb(body, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(body, 0.55, color.r, color.g, color.b);
    const Rgb dark = color.scaled(0.45);
    cairo_pattern_add_color_stop_rgb(body, 1.0, dark.r, dark.g, dark.b);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // Light bounced from below keeps the lower rim from going flat.
    cairo_pattern_t* rim = cairo_pattern_create_radial(cx, cy + radius * 0.9, 0, cx, cy + radius * 0.9, radius * 0.7);
    cairo_pattern_add_color_stop_rgba(rim, 0, light.r, light.g, light.b, 0.35);
    // Same colour at zero alpha, so the light fades without an edge and adds nothing beyond its
    // own radius.
    cairo_pattern_add_color_stop_rgba(rim, 1, light.r, light.g, light.b, 0);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);
    // The glossy highlight.
    cairo_save(cr);
    // Moving before scaling matters: the other way round, the 0.7 would also shrink the distance
    // to the centre. For radius 100 the highlight is an ellipse 45 by 31.5 in half-axes.
    cairo_translate(cr, cx - radius * 0.3, cy - radius * 0.42);
    cairo_scale(cr, 1.0, 0.7);
    cairo_pattern_t* shine = cairo_pattern_create_radial(0, 0, 0, 0, 0, radius * 0.45);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
    cairo_arc(cr, 0, 0, radius * 0.45, 0, 2 * M_PI);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
    cairo_restore(cr);
}

void glow(cairo_t* cr, double cx, double cy, double radius, const Rgb& color, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, color.r, color.g, color.b, alpha);
    // The middle stop makes the fall steep at first and gentle later: alpha 0.8 drops to 0.36 at
    // 0.4 of the radius, then to 0 at the edge.
    cairo_pattern_add_color_stop_rgba(p, 0.4, color.r, color.g, color.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, color.r, color.g, color.b, 0);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void star_path(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate, two vertices per point, so five points step by 36 degrees.
        // The quarter turn back puts the first tip straight up when turn is 0.
        const double a = turn - M_PI / 2 + i * M_PI / points;
        const double r = i % 2 == 0 ? outer : inner;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void panel(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& top, const Rgb& bottom,
           const Rgb& border, double border_width) {
    cairo_pattern_t* body = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(body, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(body, 1, bottom.r, bottom.g, bottom.b);
    // A stroke is centred on its path, so insetting by half the border keeps it within the given
    // box: with width 100 and border 2 the path spans 1 to 99 and the ink 0 to 100.
    rounded_rect(cr, x + border_width / 2, y + border_width / 2, w - border_width, h - border_width, r);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    set_color(cr, border);
    cairo_set_line_width(cr, border_width);
    cairo_stroke(cr);
    // A soft sheen on the upper half.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, y, 0, y + h * 0.5);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0.0);
    // The inset of one and a half borders keeps the sheen clear of the border's inner edge.
    rounded_rect(cr, x + border_width * 1.5, y + border_width * 1.5, w - border_width * 3, h * 0.5, r * 0.8);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
}

double fitted_text_size(cairo_t* cr, double size, double width, const std::string& text, bool bold) {
    // Measuring needs the font selected; save and restore leave the caller's font untouched.
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_restore(cr);
    // The outline drawn round the letters widens them by about a tenth of the size.
    const double drawn = e.width + size / 9;
    // Width grows nearly in step with size, so one proportion is enough: size 18 with letters 98
    // wide draws 100, and a limit of 50 gives 9. A drawn width of zero or less returns the size as
    // it is, avoiding the division.
    return drawn <= width || drawn <= 0 ? size : size * width / drawn;
}

void centred_text(cairo_t* cr, double cx, double cy, double size, const std::string& text, const Rgb& color,
                  bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Centres the ink, not the pen position: with width 40, bearing 2 and cx 100 the pen starts at
    // 78 and the ink runs from 80 to 120.
    const double x = cx - e.width / 2 - e.x_bearing;
    const double y = cy - e.height / 2 - e.y_bearing;
    // A dark outline so the text reads over any picture.
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    // The letters painted afterwards cover the inner half of this stroke, so about half its width
    // shows. The minimum keeps small text outlined.
    cairo_set_line_width(cr, std::max(1.5, size / 9));
    cairo_stroke(cr);
    // The stroke cleared the path and with it the current point, so the pen has to be placed
    // again.
    cairo_move_to(cr, x, y);
    set_color(cr, color);
    cairo_show_text(cr, text.c_str());
}

}  // namespace zarvok_content
