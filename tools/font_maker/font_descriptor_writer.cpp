// Font descriptor text from a font's layers: one command per line, lists on one line each.
#include "font_maker/font_descriptor_writer.hpp"

#include <cstdio>

namespace zarvok_font_maker {

namespace {

// Turns a FontSpec into descriptor commands and then into the bytes of a file. DescriptorText()
// writes the font-wide commands first and then the layers in their given order, using the small
// helpers to quote, number and bracket values. That order matters: a layer is created before the
// commands that name it, and a copied layer has to follow its source. DescriptorBytes() calls
// DescriptorText() and chooses the encoding from the finished text.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A quote or backslash gets a backslash before it, so a"b is written as "a\"b". Going through
// unsigned char keeps each byte within 0 to 255, so a non-ASCII byte here does not force the wide
// encoding.
std::wstring QuoteText(const std::string& text) {
    std::wstring quoted = L"\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += L'\\';
        quoted += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return quoted + L"\"";
}

// Four decimals are kept: 1 gives 1.0000 and 0.33333 gives 0.3333. The decimal point is that of
// the current C locale, a dot unless the program changes it.
std::wstring Real(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return Widen(text);
}

// Items are parted by one space with none at the ends, as in (1 2 3), and an empty list still
// gives ().
template <typename Item, typename Write>
std::wstring List(const std::vector<Item>& items, Write&& write) {
    std::wstring text = L"(";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += L" ";
        text += write(items[i]);
    }
    return text + L")";
}

std::wstring Int(int value) { return std::to_wstring(value); }

}  // namespace

std::wstring QuoteChar(wchar_t ch) {
    // The reader's quotes: each quote character inside the other, a backslash protected.
    if (ch == L'"') return L"'\"'";
    if (ch == L'\\') return L"\"\\\\\"";
    // An apostrophe needs no backslash here, because the text is enclosed in double quotes.
    return std::wstring(L"\"") + ch + L"\"";
}

std::wstring DescriptorText(const FontSpec& spec) {
    std::wstring text = L"# Image font made by zarvok-font-maker\n";
    // 0 stands for "not set" here and writes no command, as it does for several of the layer
    // numbers below.
    if (spec.default_point_size != 0) text += L"SetDefaultPointSize " + Int(spec.default_point_size) + L";\n";
    if (!spec.char_map.empty()) {
        std::vector<wchar_t> from;
        std::vector<wchar_t> to;
        // The map becomes two lists matched by position: a to A and b to B give ("a" "b") ("A"
        // "B"). Both must be filled in the same pass.
        for (const auto& [a, b] : spec.char_map) {
            from.push_back(a);
            to.push_back(b);
        }
        text += L"SetCharMap " + List(from, QuoteChar) + L" " + List(to, QuoteChar) + L";\n";
    }
    for (const LayerSpec& layer : spec.layers) {
        const std::wstring name = Widen(layer.name);
        text += L"\n";
        if (layer.copy_from.empty()) {
            text += L"CreateLayer " + name + L";\n";
        } else {
            text += L"CreateLayerFrom " + name + L" " + Widen(layer.copy_from) + L";\n";
        }
        if (!layer.image_path.empty()) text += L"LayerSetImage " + name + L" " + QuoteText(layer.image_path) + L";\n";
        if (layer.point_size != 0) text += L"LayerSetPointSize " + name + L" " + Int(layer.point_size) + L";\n";
        if (layer.point_range) {
            text += L"LayerPointRange " + name + L" " + Int(layer.point_range->first) + L" " +
                    Int(layer.point_range->second) + L";\n";
        }
        if (!layer.required_tags.empty()) {
            text += L"LayerRequireTags " + name + L" " + List(layer.required_tags, QuoteText) + L";\n";
        }
        if (!layer.excluded_tags.empty()) {
            text += L"LayerExcludeTags " + name + L" " + List(layer.excluded_tags, QuoteText) + L";\n";
        }
        // Written even when it is 0, unlike the spacing and the offset, so a layer made as a copy
        // must carry its own ascent too.
        text += L"LayerSetAscent " + name + L" " + Int(layer.ascent) + L";\n";
        if (layer.spacing != 0) text += L"LayerSetSpacing " + name + L" " + Int(layer.spacing) + L";\n";
        // One nonzero part is enough to write both: 0 and 3 give (0 3).
        if (layer.offset_x != 0 || layer.offset_y != 0) {
            text += L"LayerSetOffset " + name + L" (" + Int(layer.offset_x) + L" " + Int(layer.offset_y) + L");\n";
        }
        if (layer.base_order != 0) text += L"LayerSetBaseOrder " + name + L" " + Int(layer.base_order) + L";\n";
        // The unset mark is -1 because 0 is itself written out as a mode.
        if (layer.draw_mode != -1) text += L"LayerSetDrawMode " + name + L" " + Int(layer.draw_mode) + L";\n";
        const auto color = [&](const wchar_t* command, const std::array<double, 4>& channels) {
            text += std::wstring(command) + L" " + name + L" (" + Real(channels[0]) + L" " + Real(channels[1]) + L" " +
                    Real(channels[2]) + L" " + Real(channels[3]) + L");\n";
        };
        if (layer.color_mult) color(L"LayerSetColorMult", *layer.color_mult);
        if (layer.color_add) color(L"LayerSetColorAdd", *layer.color_add);
        // This test does not look at copy_from. A copy that is to keep its source's glyphs needs
        // write_glyphs off or an empty glyph list.
        if (layer.write_glyphs && !layer.glyphs.empty()) {
            // This list and those below all walk layer.glyphs in the same order, so the n-th
            // rectangle, offset, width or order belongs to the n-th character.
            const std::wstring chars = List(layer.glyphs, [](const GlyphEntry& g) { return QuoteChar(g.ch); });
            // The glyph list is written once and named, as hand-written descriptors do.
            text += L"Define " + name + L"Chars " + chars + L";\n";
            // Offsets before the image map: the map fixes the layer's height from each glyph's
            // picture and offset, so a descender set lower by its offset counts toward it.
            text += L"LayerSetCharOffsets " + name + L" " + name + L"Chars\n    " +
                    List(layer.glyphs,
                         [](const GlyphEntry& g) { return L"(" + Int(g.offset_x) + L" " + Int(g.offset_y) + L")"; }) +
                    L";\n";
            text += L"LayerSetImageMap " + name + L" " + name + L"Chars\n    " +
                    List(layer.glyphs,
                         [](const GlyphEntry& g) {
                             return L"(" + Int(g.x) + L" " + Int(g.y) + L" " + Int(g.width) + L" " + Int(g.height) + L")";
                         }) +
                    L";\n";
            text += L"LayerSetCharWidths " + name + L" " + name + L"Chars " +
                    List(layer.glyphs, [](const GlyphEntry& g) { return Int(g.advance); }) + L";\n";
            // Orders are written only if some glyph has a nonzero one, and then for all glyphs, to
            // keep the positions matched: 0, 2, 0 gives (0 2 0).
            bool anyOrder = false;
            for (const GlyphEntry& g : layer.glyphs) anyOrder = anyOrder || g.order != 0;
            if (anyOrder) {
                text += L"LayerSetCharOrders " + name + L" " + name + L"Chars " +
                        List(layer.glyphs, [](const GlyphEntry& g) { return Int(g.order); }) + L";\n";
            }
        }
        // Kerning stands outside the glyph block, so a layer that writes no glyphs can still set
        // its pairs. The second list holds the offsets in pair order: A and V with -1 give ("AV")
        // (-1).
        if (!layer.kerning.empty()) {
            text += L"LayerSetKerningPairs " + name + L" " +
                    List(layer.kerning,
                         [](const KerningPair& k) {
                             // A pair is one two-character text; quote characters go in the other quote.
                             const bool hasDouble = k.first == L'"' || k.second == L'"';
                             // A pair of A and a double quote is written 'A"'. An apostrophe needs
                             // a backslash only when a double quote shares its pair, as the
                             // enclosing quote is then an apostrophe.
                             const wchar_t q = hasDouble ? L'\'' : L'"';
                             std::wstring pair(1, q);
                             for (const wchar_t c : {k.first, k.second}) {
                                 if (c == L'\\' || c == q) pair += L'\\';
                                 pair += c;
                             }
                             return pair + q;
                         }) +
                    L" " + List(layer.kerning, [](const KerningPair& k) { return Int(k.offset); }) + L";\n";
        }
    }
    return text;
}

// One character above 0xFF anywhere in the text switches the whole file to two bytes per
// character. An é (0xE9) still fits in one byte, while a euro sign (0x20AC) does not.
std::string DescriptorBytes(const FontSpec& spec) {
    const std::wstring text = DescriptorText(spec);
    bool wide = false;
    for (const wchar_t c : text) wide = wide || static_cast<unsigned>(c) > 0xFF;
    std::string bytes;
    if (!wide) {
        for (const wchar_t c : text) bytes += static_cast<char>(static_cast<unsigned char>(c));
        return bytes;
    }
    // The byte-order mark comes first, and each character follows with its low byte first: 0x20AC
    // is written as AC 20.
    bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        bytes += static_cast<char>(static_cast<unsigned>(c) & 0xFF);
        bytes += static_cast<char>((static_cast<unsigned>(c) >> 8) & 0xFF);
    }
    return bytes;
}

}  // namespace zarvok_font_maker
