// The image fonts: glyphs of the DejaVu faces laid out by the font tool, white so that the text
// colour tints them. Fonts drawn over pictures get a dark outline baked round every glyph (the
// tint multiplies it, so it stays dark under any colour); fonts on light panels stay plain.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/resources/image_file.hpp"
#include "font_maker/font_descriptor_writer.hpp"
#include "font_maker/font_maker.hpp"
#include "parts.hpp"
#include "platform/font_face.hpp"
#include "skin_builder.hpp"

namespace zarvok_content {

namespace {

struct FontPlan {
    const char* id;
    const char* file;
    const char* face;
    int pixels;
    bool bold;
    int outline;  // pixels of dark edge, 0 for none
};

// Each glyph grows by the outline on every side; the pen offsets move so the letters stay put.
zarvok_font_maker::MadeFont outlined(const zarvok_font_maker::MadeFont& plain, int pad) {
    zarvok_font_maker::MadeFont made;
    made.layer = plain.layer;
    made.height = plain.height + 2 * pad;
    int x = 0;
    for (auto& glyph : made.layer.glyphs) {
        if (glyph.width == 0) continue;
        x += glyph.width + 2 * pad + 1;
    }
    made.width = std::max(1, x);
    made.argb.assign(static_cast<std::size_t>(made.width) * made.height, 0);
    x = 0;
    for (std::size_t g = 0; g < made.layer.glyphs.size(); ++g) {
        auto& glyph = made.layer.glyphs[g];
        const auto& source = plain.layer.glyphs[g];
        if (glyph.width == 0) continue;
        glyph.x = x;
        glyph.y = 0;
        glyph.width = source.width + 2 * pad;
        glyph.height = source.height + 2 * pad;
        glyph.offset_x = source.offset_x - pad;
        glyph.offset_y = source.offset_y - pad;
        auto fill = [&](int gx, int gy) -> double {
            const int sx = gx - pad, sy = gy - pad;
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) return 0.0;
            return (plain.argb[static_cast<std::size_t>(sy) * plain.width + source.x + sx] >> 24) / 255.0;
        };
        for (int gy = 0; gy < glyph.height; ++gy) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                double edge = 0;
                for (int dy = -pad; dy <= pad; ++dy)
                    for (int dx = -pad; dx <= pad; ++dx)
                        if (dx * dx + dy * dy <= pad * pad + pad) edge = std::max(edge, fill(gx + dx, gy + dy));
                const double a = fill(gx, gy);
                const double total = a + edge * (1 - a);
                if (total <= 0) continue;
                const auto grey = static_cast<std::uint32_t>(std::lround(255.0 * a / total));
                const auto alpha = static_cast<std::uint32_t>(std::lround(255.0 * total));
                made.argb[static_cast<std::size_t>(gy) * made.width + x + gx] = alpha << 24 | grey << 16 | grey << 8 | grey;
            }
        }
        x += glyph.width + 1;
    }
    return made;
}

void write_font(Output& out, const FontPlan& plan) {
    platform::FontFaceRequest request;
    request.name = plan.face;
    request.pixel_height = plan.pixels;
    request.bold = plan.bold;
    std::string error;
    auto face = platform::FontFace::open(request, &error);
    if (!face) throw std::runtime_error(std::string("font face ") + plan.face + ": " + error);
    const std::string image = std::string(plan.file) + ".png";
    zarvok_font_maker::MadeFont made =
        zarvok_font_maker::MakeImageFont(*face, zarvok_font_maker::AsciiCharacters(), "Main", image);
    if (plan.outline > 0) made = outlined(made, plan.outline);
    ImageLib::Image picture(made.width, made.height);
    std::copy(made.argb.begin(), made.argb.end(), picture.GetBits());
    const std::string folder = "data/fonts/";
    std::filesystem::create_directories(out.root() / folder);
    if (!ImageLib::WritePNG(out.path(folder + image), picture))
        throw std::runtime_error("cannot write " + folder + image + ": " + ImageLib::GetLastError());
    zarvok_font_maker::FontSpec spec;
    spec.default_point_size = plan.pixels;
    spec.layers.push_back(made.layer);
    out.write(folder + plan.file + ".txt", zarvok_font_maker::DescriptorBytes(spec));
    out.add_font("Init", plan.id, folder + plan.file + ".txt");
}

}  // namespace

void write_fonts(Output& out) {
    const FontPlan plans[] = {
        {kFontTitle, "title", "DejaVu Sans", 26, true, 2},
        {kFontButton, "button", "DejaVu Sans", 19, true, 2},
        {kFontButtonSmall, "button_small", "DejaVu Sans", 16, true, 2},
        {kFontText, "text", "DejaVu Sans", 17, false, 0},
        {kFontSmall, "small", "DejaVu Sans", 14, false, 0},
        {kFontCount, "count", "DejaVu Sans", 12, false, 0},
        {kFontHud, "hud", "DejaVu Sans", 18, true, 2},
        {"Points", "points", "DejaVu Sans", 20, true, 2},
        {"BonusName", "bonus_name", "DejaVu Sans", 24, true, 2},
        {"level_complete_effect_points", "complete_points", "DejaVu Sans", 30, true, 3},
        {"DebugFont", "debug", "DejaVu Sans Mono", 12, false, 0},
    };
    for (const FontPlan& plan : plans) write_font(out, plan);
}

}  // namespace zarvok_content
