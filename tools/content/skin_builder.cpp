// The skin builder's controls: each writes its nodes, pictures, fonts and texts.
#include "skin_builder.hpp"

#include <cstdio>

#include "strips.hpp"

namespace zarvok_content {

// Searching backwards from position 0 tests just the start of the name, so a "menu-" further in
// stays. path_of() builds on this result, so two ids that reduce to the same name share one
// picture path.
std::string SkinBuilder::file_name(const std::string& id) {
    std::string name = file_name_of(id);
    if (name.rfind("menu-", 0) == 0) name = name.substr(5);
    return name;
}

// Entries are appended, not replaced: setting the same key of a node twice leaves both in the
// list, in call order. Nothing reaches the output until write().
void SkinBuilder::set(const std::string& node, const std::string& key, const std::string& value) {
    skin_.emplace_back("menu/" + node, key, value);
}

void SkinBuilder::common(const std::string& node, const std::string& key, const std::string& value) {
    common_.emplace_back("menu/" + node, key, value);
}

// Turns 0xRRGGBB into decimal parts: 0xFFD740 becomes "255,215,64".
void SkinBuilder::color(const std::string& node, std::uint32_t rgb) {
    char text[32];
    std::snprintf(text, sizeof text, "%u,%u,%u", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    set(node, "color", text);
}

// Splits at the first "/@": "game-break/@title" gives node "menu/game-break" with attribute
// "title", while a key without it gives an empty attribute name, meaning the node's own text. The
// entries go to the caller's list, which write() does not output.
void SkinBuilder::text(const std::string& key, const std::string& value) {
    const std::size_t at = key.find("/@");
    if (at == std::string::npos) texts_.emplace_back("menu/" + key, "", value);
    else texts_.emplace_back("menu/" + key.substr(0, at), key.substr(at + 2), value);
}

void SkinBuilder::font(const std::string& node, const std::string& base) {
    set(node + "/font", "id", base);
    out_.add_font(group_, "menu/" + node + "/font", "!ref:" + base);
}

// The painter runs before this returns, so a lambda may capture the caller's locals by reference,
// as the campaign map's background does.
void SkinBuilder::image(const std::string& id, int w, int h, const Painter& paint) {
    Canvas canvas(w, h);
    paint(canvas.cr(), w, h);
    canvas.save(out_, path_of(id));
    out_.add_image(group_, id, path_of(id));
}

void SkinBuilder::animation(const std::string& id, int cel_w, int cel_h, int cels, const CelPainter& paint) {
    paint_strip(cel_w, cel_h, cels, paint)->save(out_, path_of(id));
    out_.add_image(group_, id, path_of(id), cels);
    // Remembered for alias(), which must enter the same cel count for the shared strip.
    cels_[id] = cels;
}

// Draws nothing, so same_as has to be an id given to image() or animation(), not another alias,
// whose own path has no picture. Enter a strip before its aliases: an id not found here counts as
// a still picture of one cel.
void SkinBuilder::alias(const std::string& id, const std::string& same_as) {
    const auto found = cels_.find(same_as);
    out_.add_image(group_, id, path_of(same_as), found == cels_.end() ? 1 : found->second);
}

void SkinBuilder::screen(const std::string& node, int w, int h, const Painter& background) {
    dimensions(node, w, h);
    image("menu/" + node + "/background", w, h, background);
}

void SkinBuilder::button_style(const std::string& type, int w, int h, std::uint32_t base, const char* font_base) {
    const std::string style = "buttons/" + type;
    dimensions(style, w, h);
    set(style, "sound_path", "data/sounds/btn_%state%");
    font(style, font_base);
    for (ButtonState state : kButtonStates) {
        const std::string name = state_name(state);
        // The label is empty because all buttons of this type share the picture; their words come
        // from text_button().
        image("menu/" + style + "/" + name, w, h,
              [base, state](cairo_t* cr, double pw, double ph) { paint_button(cr, pw, ph, hex(base), state, ""); });
        color(style + "/" + name, state == ButtonState::disabled ? 0xC8C8C8 : state == ButtonState::active ? 0xFFF59D : 0xFFFFFF);
    }
}

void SkinBuilder::text_button(const std::string& node, int x, int y, const std::string& type,
                              const std::string& text_path, const std::string& label) {
    position(node, x, y);
    set(node, "type", type);
    set(node, "text_path", text_path);
    // The words belong to the text path, not the node. Buttons sharing a path, such as the two
    // "continue" ones, add the same entry again, so their labels must agree.
    text("buttons/" + text_path, label);
}

void SkinBuilder::image_button(const std::string& node, int x, int y, int w, int h, std::uint32_t base,
                               const std::string& label) {
    position(node, x, y);
    dimensions(node, w, h);
    set(node + "/sound", "path", "sounds/btn_%state%");
    for (ButtonState state : kButtonStates) {
        // Here the label is painted into the picture itself, so no language text is entered for
        // it.
        image("menu/" + node + "/" + state_name(state), w, h,
              [base, state, label](cairo_t* cr, double pw, double ph) { paint_button(cr, pw, ph, hex(base), state, label); });
    }
}

void SkinBuilder::check_button(const std::string& node, int x, int y, int size) {
    position(node, x, y);
    dimensions(node, size, size);
    for (bool checked : {false, true}) {
        for (ButtonState state : kButtonStates) {
            const std::string name = std::string(checked ? "checked-" : "") + state_name(state);
            image("menu/" + node + "/" + name, size, size,
                  [checked, state](cairo_t* cr, double w, double h) { paint_check(cr, w, h, checked, state); });
        }
    }
}

// Enters no words: a label with fixed text needs its own text() call, as the HUD's stage has.
void SkinBuilder::label(const std::string& node, int x, int y, std::uint32_t rgb, const std::string& base_font) {
    position(node, x, y);
    color(node, rgb);
    font(node, base_font);
}

void SkinBuilder::dialog(const std::string& node, const std::string& type, const std::string& title,
                         const std::string& body) {
    set(node, "type", type);
    // Titles and texts are read from the language file and, by some readers, from the skin.
    set(node, "title", title);
    set(node, "text", body);
    text(node + "/@title", title);
    text(node + "/@text", body);
    position(node + "/text", 0, 80);
}

void SkinBuilder::tooltip(const std::string& node) {
    // The text starts at the padding: well inside the frame's rim, so no letter's tail touches it.
    for (const char* part : {"border", "padding"}) {
        // Wrapping one side in std::string compares the characters; two bare pointers would
        // compare addresses.
        const std::string inset = part == std::string("border") ? "8" : "10";
        for (const char* side : {"left", "top", "right", "bottom"}) common(node + "/" + part, side, inset);
    }
    image("menu/" + node, 64, 40, [](cairo_t* cr, double w, double h) { paint_tooltip_frame(cr, w, h); });
    font(node, kFontSmall);
    color(node + "/text", 0x4E342E);
}

// Call it after the screens are built, since later entries would miss both documents.
void SkinBuilder::write() const {
    out_.write_xml("data/skin.xml", skin_);
    // Without a tooltip there are no common entries, so a lone version attribute stands in to give
    // the document its "menu" root.
    out_.write_xml("data/common_skin.xml", common_.empty() ? XmlAttributes{{"menu", "version", "1"}} : common_);
}

}  // namespace zarvok_content
