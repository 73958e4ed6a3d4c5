// Seeds of the font descriptor files, written by the font maker's descriptor writer: a two-layer
// font with kerning, orders, colours and tags, the same in UTF-16, and an ASCII font laid out from
// a system font's glyphs.
#include <memory>

#include "font_maker/font_descriptor_writer.hpp"
#include "font_maker/font_maker.hpp"
#include "platform/font_face.hpp"
#include "seeds.hpp"

namespace {

// Only the extra character differs between the two layered seeds; it appears both as a glyph and
// in a kerning pair.
zarvok_font_maker::FontSpec LayeredFont(wchar_t extra) {
    using namespace zarvok_font_maker;
    FontSpec spec;
    spec.default_point_size = 10;
    // The main layer has no glyphs for the small letters, so both depend on this mapping to the
    // capitals.
    spec.char_map = {{L'a', L'A'}, {L'v', L'V'}};
    LayerSpec main;
    main.name = "Main";
    main.image_path = "glyphs.png";
    main.point_size = 10;
    main.ascent = 4;
    main.spacing = 1;
    // The quote and backslash are here because quoted text has to escape them.
    main.glyphs = {{L'A', 0, 0, 3, 4, 4}, {L'V', 4, 0, 2, 4, 3, 0, 0, 2}, {L'"', 0, 0, 1, 1, 2},
                   {L'\\', 1, 0, 1, 1, 2}, {extra, 0, 0, 3, 4, 5, 1, -1}};
    // The apostrophe in the second pair has no glyph in this layer, so a pair can name a character
    // the layer lacks.
    main.kerning = {{L'A', L'V', -2}, {L'"', L'\'', 1}, {L'V', extra, -1}};
    LayerSpec shadow;
    shadow.name = "Shadow";
    // Must match the main layer's name exactly; this layer lists no glyphs of its own.
    shadow.copy_from = "Main";
    shadow.write_glyphs = false;
    shadow.ascent = 4;
    shadow.offset_x = 1;
    shadow.offset_y = 1;
    shadow.base_order = -1;
    shadow.draw_mode = 1;
    shadow.color_mult = std::array<double, 4>{0, 0, 0, 0.5};
    shadow.color_add = std::array<double, 4>{0.25, 0, 0, 0};
    shadow.required_tags = {"shadow"};
    shadow.excluded_tags = {"flat"};
    shadow.point_range = std::make_pair(8, 24);
    spec.layers = {main, shadow};
    return spec;
}

}  // namespace

ZARVOK_SEEDS(font_descriptor) {
    // The encoding is not an argument: 0xE9 fits in one byte, while 0x0416 does not and brings the
    // UTF-16 form.
    seeds.add("layered.txt", zarvok_font_maker::DescriptorBytes(LayeredFont(L'\xE9')));
    seeds.add("layered-utf16.txt", zarvok_font_maker::DescriptorBytes(LayeredFont(L'\x0416')));
    platform::FontFaceRequest request;
    request.name = "DejaVu Sans";
    request.pixel_height = 12;
    // Without this system font the block is skipped and the run goes on, with no ascii.txt among
    // the seeds.
    if (auto face = platform::FontFace::open(request, nullptr)) {
        zarvok_font_maker::FontSpec spec;
        spec.default_point_size = 12;
        spec.layers.push_back(
            zarvok_font_maker::MakeImageFont(*face, zarvok_font_maker::AsciiCharacters(), "Main", "ascii.png").layer);
        seeds.add("ascii.txt", zarvok_font_maker::DescriptorBytes(spec));
    }
}
