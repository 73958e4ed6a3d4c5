// Pictures drawn with Cairo: a canvas of ARGB pixels, its writing as a PNG through the engine's
// image writer (straight alpha, as the loader expects), and the shading helpers that give the
// game's pictures their light: glossy spheres, soft glows, rounded panels and star shapes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>

#include "output.hpp"

namespace zarvok_content {

struct Rgb {
    double r = 0, g = 0, b = 0;
    Rgb scaled(double f) const;
    Rgb mixed(const Rgb& other, double t) const;
};

Rgb hex(std::uint32_t rgb);

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Straight-alpha 0xAARRGGBB of one pixel (for tests of the drawing and for masks).
    std::uint32_t pixel(int x, int y) const;
    // Writes the picture as PNG under the output folder; throws when it cannot.
    void save(const Output& out, const std::string& relative) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void set_color(cairo_t* cr, const Rgb& c, double alpha = 1.0);
// Fills the current path with the gradient (taken over and released) through the colour stops;
// `preserve` keeps the path for a stroke after.
void fill_gradient(cairo_t* cr, cairo_pattern_t* gradient, std::initializer_list<std::pair<double, Rgb>> stops,
                   bool preserve = false);
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
// A shaded sphere at (cx, cy): body gradient lit from the upper left, a dark rim, a soft highlight.
void sphere(cairo_t* cr, double cx, double cy, double radius, const Rgb& color, double light_angle = 0.0);
// A radial glow fading from the colour at the centre to nothing at the radius.
void glow(cairo_t* cr, double cx, double cy, double radius, const Rgb& color, double alpha = 1.0);
// A star path with `points` tips.
void star_path(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0.0);
// A raised panel: vertical gradient body, light top edge, darker border.
void panel(cairo_t* cr, double x, double y, double w, double h, double r, const Rgb& top, const Rgb& bottom,
           const Rgb& border, double border_width = 2.0);
// Centred text in the DejaVu Sans face (pictures only; the game's own texts use image fonts).
void centred_text(cairo_t* cr, double cx, double cy, double size, const std::string& text, const Rgb& color,
                  bool bold = true);
// The largest size up to `size` at which the text, in that face, is at most `width` wide.
double fitted_text_size(cairo_t* cr, double size, double width, const std::string& text, bool bold = true);

}  // namespace zarvok_content
