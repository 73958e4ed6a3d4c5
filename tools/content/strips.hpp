// Animation strips: cels side by side in one row (the order the game takes object cels in), each
// painted by a callback around its centre, written as a PNG and entered in the manifest.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "canvas.hpp"

namespace zarvok_content {

using CelPainter = std::function<void(cairo_t* cr, int cel, double cx, double cy)>;

// The cels painted side by side into one canvas.
std::unique_ptr<Canvas> paint_strip(int cel_width, int cel_height, int cels, const CelPainter& paint);
// Writes data/images/<folder>/<file name of id>.png and adds the id to the "Common" group.
void strip(Output& out, const std::string& folder, const std::string& id, int cel_width, int cel_height, int cels,
           const CelPainter& paint, std::vector<std::pair<std::string, std::string>> extra = {});
// A single picture under data/images/<folder>/, entered under the id in the group.
void picture(Output& out, const std::string& group, const std::string& folder, const std::string& id, int width,
             int height, const std::function<void(cairo_t* cr, double w, double h)>& paint);
// The file name an id is stored under: lower case, "/" becomes "-".
std::string file_name_of(const std::string& id);

// The ball colours in the game's order (red green blue yellow black grey purple white).
extern const char* const kBallColorNames[8];
Rgb ball_color(int index);
// The small symbol that tells each ball colour apart without colour vision.
void ball_symbol(cairo_t* cr, int index, double cx, double cy, double size, double angle);

}  // namespace zarvok_content
