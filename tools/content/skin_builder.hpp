// Builds skin.xml, common_skin.xml and the language texts together, so that every control that is
// laid out gets its pictures, fonts and texts at once: the screens' files only say where things go.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "gui_pictures.hpp"
#include "level_plans.hpp"
#include "output.hpp"
#include "strips.hpp"

namespace zarvok_content {

// The base image fonts (written by the font part); every "X/font" refers to one of them.
inline constexpr const char* kFontTitle = "font/title";
inline constexpr const char* kFontButton = "font/button";
// The small buttons' words: a size smaller, so the longest stand clear of the rounded ends.
inline constexpr const char* kFontButtonSmall = "font/button-small";
inline constexpr const char* kFontText = "font/text";
inline constexpr const char* kFontSmall = "font/small";
// Bold and plain on light panels: the How to Play page's headings and the names of its bonuses.
inline constexpr const char* kFontHeading = "font/heading";
inline constexpr const char* kFontSmallBold = "font/small-bold";
inline constexpr const char* kFontHud = "font/hud";
// The trophy room's counts of wins: a size below the small text, so that two three-digit counts
// between the medals of two columns stand a digit's width apart.
inline constexpr const char* kFontCount = "font/count";
// A resting medal's count in play: dark bold figures in a light halo, which reads on every field
// and over the medals' ribbons alike.
inline constexpr const char* kFontMedalCount = "font/medal-count";

using Painter = std::function<void(cairo_t* cr, double w, double h)>;

class SkinBuilder {
public:
    SkinBuilder(Output& out, XmlAttributes& texts) : out_(out), texts_(texts) {}

    // An attribute of a skin.xml (or common_skin.xml) node; paths start below the root "menu".
    void set(const std::string& node, const std::string& key, const std::string& value);
    void common(const std::string& node, const std::string& key, const std::string& value);
    void position(const std::string& node, int x, int y) { set(node, "position", pair(x, y)); }
    void dimensions(const std::string& node, int w, int h) { set(node, "dimensions", pair(w, h)); }
    void color(const std::string& node, std::uint32_t rgb);
    // A language text: "a/b" is the text of node a/b, "a/b/@c" its attribute c (root "menu").
    void text(const std::string& key, const std::string& value);
    // Both font forms: node X/font with @id, and a manifest font "X/font" referring to the base.
    void font(const std::string& node, const std::string& base);

    // The manifest group the pictures and fonts entered from now on belong to ("Common" at first).
    void set_group(const std::string& group) { group_ = group; }
    // A picture under data/images/gui/ entered under the id (in the current group).
    void image(const std::string& id, int w, int h, const Painter& paint);
    // An animation strip under data/images/gui/ (cels in one row), entered under the id.
    void animation(const std::string& id, int cel_w, int cel_h, int cels, const CelPainter& paint);
    // Another id for an existing picture file (same cels, as one shared picture needs).
    void alias(const std::string& id, const std::string& same_as);
    std::string path_of(const std::string& id) const { return "data/images/gui/" + file_name(id) + ".png"; }

    // A screen node with its size and its background picture "S/background".
    void screen(const std::string& node, int w, int h, const Painter& background);
    // Styles of image-and-text buttons: menu/buttons/<type>.
    void button_style(const std::string& type, int w, int h, std::uint32_t base, const char* font_base = kFontButton);
    void text_button(const std::string& node, int x, int y, const std::string& type, const std::string& text_path,
                     const std::string& label);
    void image_button(const std::string& node, int x, int y, int w, int h, std::uint32_t base, const std::string& label);
    void check_button(const std::string& node, int x, int y, int size);
    void label(const std::string& node, int x, int y, std::uint32_t rgb, const std::string& base_font);
    // A modal dialog N of style menu/dialogs/<type>, with its title and text.
    void dialog(const std::string& node, const std::string& type, const std::string& title, const std::string& body);
    void tooltip(const std::string& node);

    Output& out() { return out_; }

    // Writes data/skin.xml and data/common_skin.xml.
    void write() const;

    static std::string pair(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
    static std::string file_name(const std::string& id);

private:
    Output& out_;
    std::string group_ = "Common";
    XmlAttributes& texts_;
    XmlAttributes skin_;
    XmlAttributes common_;
    std::map<std::string, int> cels_;
};

// The medals in the game's order, and the game's sound names (both defined with the game screens).
extern const char* const kMedalNames[24];
extern const char* const kGameSounds[];
extern const std::size_t kGameSoundCount;

void build_menu_screens(SkinBuilder& skin);
// The main menu's animated background over its still one (after the main menu's screen node).
void build_main_menu_glow(SkinBuilder& skin, const Rgb& sky_top, const Rgb& sky_bottom);
void build_game_screens(SkinBuilder& skin);
// The How to Play page: its backdrop, and over it the game's own pictures (the shooter as play
// shows it, the aimed shot, every bonus a player can catch) with the words for each.
void build_help_page(SkinBuilder& skin);

}  // namespace zarvok_content
