// The image fonts: glyphs of the DejaVu faces laid out by the font tool, white so that the text
// colour tints them. Fonts drawn over pictures get a dark outline baked round every glyph (the
// tint multiplies it, so it stays dark under any colour), or, for a dark text, a light halo in a
// layer of its own; fonts on light panels stay plain.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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
    int halo;     // pixels of light edge in a layer under the glyphs, 0 for none
    std::uint32_t halo_rgb;
};

// Each glyph grows by `pad` on every side, each of its pixels made from the plain glyph's coverage
// (0 to 1, read at any point, 0 outside it); the pen offsets move so the letters stay put.
template <typename Pixel>
zarvok_font_maker::MadeFont grown(const zarvok_font_maker::MadeFont& plain, int pad, Pixel pixel) {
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
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
                made.argb[static_cast<std::size_t>(gy) * made.width + x + gx] = pixel(fill, gx, gy);
        x += glyph.width + 1;
    }
    return made;
}

zarvok_font_maker::MadeFont outlined(const zarvok_font_maker::MadeFont& plain, int pad) {
    return grown(plain, pad, [pad](const auto& fill, int gx, int gy) -> std::uint32_t {
        double edge = 0;
        for (int dy = -pad; dy <= pad; ++dy)
            for (int dx = -pad; dx <= pad; ++dx)
                if (dx * dx + dy * dy <= pad * pad + pad) edge = std::max(edge, fill(gx + dx, gy + dy));
        const double a = fill(gx, gy);
        const double total = a + edge * (1 - a);
        if (total <= 0) return 0;
        const auto grey = static_cast<std::uint32_t>(std::lround(255.0 * a / total));
        const auto alpha = static_cast<std::uint32_t>(std::lround(255.0 * total));
        return alpha << 24 | grey << 16 | grey << 8 | grey;
    });
}

// The halo under the glyphs: solid up to a pixel and a half from every pixel the glyph covers at
// least half, so that the pixels right round a letter show the halo and never the field, and
// fading out over the pixel beyond. White: the layer's own colour gives it its hue.
zarvok_font_maker::MadeFont halo(const zarvok_font_maker::MadeFont& plain, int pad) {
    return grown(plain, pad, [pad](const auto& fill, int gx, int gy) -> std::uint32_t {
        double alpha = 0;
        for (int dy = -pad; dy <= pad; ++dy)
            for (int dx = -pad; dx <= pad; ++dx) {
                const double reach = std::clamp(pad + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
                alpha = std::max(alpha, std::min(1.0, 2 * fill(gx + dx, gy + dy)) * reach);
            }
        return static_cast<std::uint32_t>(std::lround(255.0 * alpha)) << 24 | 0xFFFFFFu;
    });
}

void write_picture(Output& out, const zarvok_font_maker::MadeFont& made, const std::string& file) {
    ImageLib::Image picture(made.width, made.height);
    std::copy(made.argb.begin(), made.argb.end(), picture.GetBits());
    const std::string folder = "data/fonts/";
    std::filesystem::create_directories(out.root() / folder);
    if (!ImageLib::WritePNG(out.path(folder + file), picture))
        throw std::runtime_error("cannot write " + folder + file + ": " + ImageLib::GetLastError());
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
    zarvok_font_maker::FontSpec spec;
    spec.default_point_size = plan.pixels;
    if (plan.halo > 0) {
        const std::string halo_image = std::string(plan.file) + "_halo.png";
        zarvok_font_maker::MadeFont under = halo(made, plan.halo);
        under.layer.name = "Halo";
        under.layer.image_path = halo_image;
        // Drawn before the glyphs, in its own colour whatever the text's: only the alpha follows it.
        under.layer.base_order = -1;
        const Rgb c = hex(plan.halo_rgb);
        under.layer.color_mult = std::array<double, 4>{0, 0, 0, 1};
        under.layer.color_add = std::array<double, 4>{c.r, c.g, c.b, 0};
        write_picture(out, under, halo_image);
        spec.layers.push_back(under.layer);
    }
    if (plan.outline > 0) made = outlined(made, plan.outline);
    write_picture(out, made, image);
    spec.layers.push_back(made.layer);
    const std::string descriptor = "data/fonts/" + std::string(plan.file) + ".txt";
    out.write(descriptor, zarvok_font_maker::DescriptorBytes(spec));
    out.add_font("Init", plan.id, descriptor);
}

}  // namespace

void write_fonts(Output& out) {
    const FontPlan plans[] = {
        {kFontTitle, "title", "DejaVu Sans", 26, true, 2, 0, 0},
        {kFontButton, "button", "DejaVu Sans", 19, true, 2, 0, 0},
        {kFontButtonSmall, "button_small", "DejaVu Sans", 16, true, 2, 0, 0},
        {kFontText, "text", "DejaVu Sans", 17, false, 0, 0, 0},
        {kFontSmall, "small", "DejaVu Sans", 14, false, 0, 0, 0},
        {kFontHeading, "heading", "DejaVu Sans", 17, true, 0, 0, 0},
        {kFontSmallBold, "small_bold", "DejaVu Sans", 14, true, 0, 0, 0},
        {kFontCount, "count", "DejaVu Sans", 12, false, 0, 0, 0},
        {kFontMedalCount, "medal_count", "DejaVu Sans", 13, true, 0, 2, 0xFFF8E1},
        {kFontHud, "hud", "DejaVu Sans", 18, true, 2, 0, 0},
        {"Points", "points", "DejaVu Sans", 20, true, 2, 0, 0},
        {"BonusName", "bonus_name", "DejaVu Sans", 24, true, 2, 0, 0},
        {"level_complete_effect_points", "complete_points", "DejaVu Sans", 30, true, 3, 0, 0},
        {"DebugFont", "debug", "DejaVu Sans Mono", 12, false, 0, 0, 0},
    };
    for (const FontPlan& plan : plans) write_font(out, plan);
}

}  // namespace zarvok_content
