// Writes font descriptor files: layers with their image, glyph rectangles, widths, offsets,
// kerning, colours, orders, tags and point ranges, each character quoted so that separators and
// quote characters survive the reader. One byte per character while every code fits in a byte,
// else UTF-16LE with a byte-order mark.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarvok_font_maker {

struct GlyphEntry {
    wchar_t ch = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
    int offset_x = 0;
    int offset_y = 0;
    int order = 0;
};

struct KerningPair {
    wchar_t first = 0;
    wchar_t second = 0;
    int offset = 0;
};

struct LayerSpec {
    std::string name;
    // Copies this earlier layer first (CreateLayerFrom) instead of starting empty.
    std::string copy_from;
    std::string image_path;  // relative to the descriptor's folder
    std::vector<GlyphEntry> glyphs;
    std::vector<KerningPair> kerning;
    int point_size = 0;
    int ascent = 0;
    int spacing = 0;
    int offset_x = 0;
    int offset_y = 0;
    int base_order = 0;
    int draw_mode = -1;  // -1: not written
    std::optional<std::array<double, 4>> color_mult;
    std::optional<std::array<double, 4>> color_add;
    std::vector<std::string> required_tags;
    std::vector<std::string> excluded_tags;
    std::optional<std::pair<int, int>> point_range;
    // Written only for layers that are not copies: a copy keeps its source's glyphs.
    bool write_glyphs = true;
};

struct FontSpec {
    int default_point_size = 0;
    std::vector<std::pair<wchar_t, wchar_t>> char_map;
    std::vector<LayerSpec> layers;
};

// The characters as the reader reads them: a quoted one-character text.
std::wstring QuoteChar(wchar_t ch);
// The descriptor's text, and its bytes as the file holds them.
std::wstring DescriptorText(const FontSpec& spec);
std::string DescriptorBytes(const FontSpec& spec);

}  // namespace zarvok_font_maker
