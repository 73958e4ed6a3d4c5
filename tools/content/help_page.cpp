// The How to Play page: a backdrop of panels, and over it the game's own pictures as play shows
// them (the shooter with its balls, the aimed shot's ball and pointer, every bonus a player can
// catch), each a picture control cut to its first cel, with the words for each as text controls
// whose words live in the language file.
#include <cmath>
#include <string>
#include <vector>

#include "pictures.hpp"
#include "skin_builder.hpp"

namespace zarvok_content {

namespace {

const Rgb kInk = hex(0x3E2723);
const std::uint32_t kInkRgb = 0x3E2723;
// Dark enough to read against the panels' lower, sandier half.
const std::uint32_t kNameRgb = 0xA0300A;
const std::uint32_t kAimRgb = 0xB71C1C;
constexpr int kTextLine = 18;  // a line of the 14-pixel fonts, ascent and descent with air

// Where each part of the page lies (page pixels, top left and size).
struct Area {
    int x, y, w, h;
};
constexpr Area kTitle{250, 10, 300, 46};
constexpr Area kShooterPanel{16, 62, 376, 178};
constexpr Area kAimPanel{408, 62, 376, 178};
constexpr Area kBonusPanel{16, 246, 768, 292};
// The shooter's picture on the page, its top left corner.
constexpr Pt kShooterCorner{40, 124};
// Rows of bonuses: the first row's top, the distance between rows, and the two columns' picture x.
constexpr int kBonusTop = 280;
constexpr int kBonusPitch = 36;
constexpr int kBonusColumns[2] = {32, 408};
constexpr int kBonusTextGap = 40;

// The page's pictures and texts as controls of the help screen, numbered as they are added.
class HelpPage {
public:
    explicit HelpPage(SkinBuilder& skin) : skin_(skin) {}

    // The game's picture `game_id` (its first cel, as the software road draws objects) with its
    // top left corner at (x, y); the page's picture id refers to the game's own file.
    void picture(const std::string& game_id, int x, int y) {
        const std::string node = "help/picture" + std::to_string(pictures_++);
        const auto [file, cels] = skin_.out().image_file(game_id);
        cairo_surface_t* strip = cairo_image_surface_create_from_png(skin_.out().path(file).c_str());
        const int w = cairo_image_surface_get_width(strip) / std::max(cels, 1);
        const int h = cairo_image_surface_get_height(strip);
        cairo_surface_destroy(strip);
        skin_.position(node, x, y);
        skin_.dimensions(node, w, h);
        skin_.out().add_image("Common", "menu/" + node, file, cels);
    }
    // A picture of `size` pixels centred on (cx, cy), placed as play places a ball: its middle
    // less half its size in whole pixels.
    void picture_centred(const std::string& game_id, double cx, double cy, int size) {
        picture(game_id, static_cast<int>(std::floor(cx)) - size / 2, static_cast<int>(std::floor(cy)) - size / 2);
    }
    // Words wrapped in the box at (x, y), w x h, drawn with the font's node base in the colour.
    void label(const std::string& words, const Area& box, const char* font, std::uint32_t rgb, bool centred = false) {
        const std::string node = "help/label" + std::to_string(labels_++);
        skin_.position(node, box.x, box.y);
        skin_.dimensions(node, box.w, box.h);
        skin_.font(node, font);
        skin_.color(node, rgb);
        if (centred) skin_.set(node, "align", "centre");
        skin_.text(node, words);
    }
    void finish() {
        skin_.set("help", "pictures_size", std::to_string(pictures_));
        skin_.set("help", "labels_size", std::to_string(labels_));
    }

private:
    SkinBuilder& skin_;
    int pictures_ = 0;
    int labels_ = 0;
};

void paint_panel(cairo_t* cr, const Area& a, const Rgb& top, const Rgb& bottom, const Rgb& border) {
    panel(cr, a.x, a.y, a.w, a.h, 16, top, bottom, border, 3);
}

void paint_backdrop(cairo_t* cr, double w, double h) {
    const Rgb sky_top = hex(0x4FC3F7), sky_bottom = hex(0x1A237E);
    cairo_rectangle(cr, 0, 0, w, h);
    fill_gradient(cr, cairo_pattern_create_linear(0, 0, 0, h), {{0, sky_top}, {1, sky_bottom}});
    panel(cr, kTitle.x, kTitle.y, kTitle.w, kTitle.h, 20, hex(0xFFCA28), hex(0xF57C00), hex(0x8D4A00), 3);
    const Rgb cream = hex(0xFFF8E1), sand = hex(0xFFE0B2), wood = hex(0x8D6E63);
    paint_panel(cr, kShooterPanel, cream, sand, wood);
    // The aimed shot stands out: a player meets nothing else that turns the pointer.
    paint_panel(cr, kAimPanel, hex(0xFFEBEE), hex(0xFFCDD2), hex(0xC62828));
    paint_panel(cr, kBonusPanel, cream, sand, wood);
    // From the caught bonus to the ball the shooter then holds.
    cairo_move_to(cr, 460, 114);
    cairo_line_to(cr, 476, 114);
    cairo_set_source_rgba(cr, kInk.r, kInk.g, kInk.b, 0.8);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 480, 114);
    cairo_line_to(cr, 473, 108.5);
    cairo_line_to(cr, 473, 119.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

void build_help_page(SkinBuilder& skin) {
    skin.screen("help", 800, 600, [](cairo_t* cr, double w, double h) { paint_backdrop(cr, w, h); });
    HelpPage page(skin);
    page.label("How to Play", {kTitle.x, kTitle.y + 6, kTitle.w, 36}, kFontTitle, 0xFFFFF2, true);

    // The shooter as play draws it: the ball it fires above its middle (play's shift of the ball),
    // and the next ball, the one it takes after a shot or for a right click, in both cups.
    page.label("The shooter", {32, 70, 340, 22}, kFontHeading, kNameRgb);
    const Pt c = kShooterCorner;
    page.picture("platform", static_cast<int>(c.x), static_cast<int>(c.y));
    const double middle_x = c.x + kShooterWidth / 2.0;
    page.picture_centred("ball-red", middle_x, c.y + kShooterHeight / 2.0 + kShooterFiredBallShift, kBallSize);
    for (const Pt& cup : kShooterCups) {
        page.picture("platform_ball_blue", static_cast<int>(std::floor(c.x + cup.x - kBallSize / 2.0)),
                     static_cast<int>(std::floor(c.y + cup.y - kBallSize / 2.0)));
    }
    page.label("Left click fires it", {28, 94, 160, kTextLine}, kFontSmall, kInkRgb, true);
    page.label("Next ball (both cups)", {20, 176, 176, kTextLine}, kFontSmall, kInkRgb, true);
    page.label("Slide the shooter with the mouse. A right click swaps its ball for the next one.",
               {204, 96, 176, 4 * kTextLine}, kFontSmall, kInkRgb);
    page.label("Three or more balls of one colour together burst. Keep the chains away from the zarvok's den!",
               {28, 200, 352, 2 * kTextLine}, kFontSmall, kInkRgb);

    // The aimed shot: the bonus, the red ball with a cross-hair it loads, and the pointer that
    // turns into a cross-hair over a ball of the field, the only place a click fires it.
    page.label("Aimed shot", {424, 70, 340, 22}, kFontHeading, kAimRgb);
    page.picture("aiming_hit", 424, 98);
    page.picture("ball-aiming_hit", 482, 99);
    page.label("Catch it: the shooter holds a red ball with a cross-hair.", {524, 96, 252, 2 * kTextLine}, kFontSmall,
               kInkRgb);
    const char* const chain[] = {"ball-green", "ball-yellow", "ball-green"};
    for (int i = 0; i < 3; ++i) page.picture(chain[i], 424 + i * kBallSize, 150);
    page.picture_centred("cursor/aiming", 424 + 1.5 * kBallSize, 150 + kBallSize / 2.0, 48);
    page.label("The pointer turns into a cross-hair. Click a ball on the field: it bursts with the balls around it.",
               {524, 138, 252, 3 * kTextLine}, kFontSmall, kInkRgb);
    page.label("A click away from the balls fires nothing.", {424, 204, 352, kTextLine}, kFontSmallBold, kAimRgb);

    // Every bonus a player can catch, by the picture it falls as, with its name as the game
    // shows it when caught and what it does.
    page.label("Bonuses fall from bursts: catch them with the shooter", {32, 254, 740, 22}, kFontHeading, kNameRgb);
    struct Bonus {
        const char* picture;
        const char* name;
        std::string does;
    };
    const std::vector<Bonus> columns[2] = {
        {{"bomb", "Bomb", "Fire it to burst the balls where it lands"},
         {"lightning", "Lightning", "Fire it: the balls right above burst"},
         {"aiming_hit", "Aimed shot", "Click a ball on the field to burst it"},
         {"colorbomb-red", "Colour bomb", "Every ball of its colour bursts"},
         {"wild_ball", "Wild ball", "Your ball matches every colour"},
         {"intensifier", "Power up", "Your bonus now, or the next, is stronger"},
         {"pull_in", "Pull in", "Falling bonuses drift to the shooter"}},
        {{"slowing", "Slow down", "The chains crawl for a while"},
         {"go_back", "Back up", "The chains roll back for a while"},
         {"stop", "Stop", "The chains stand still for a while"},
         {"progress", "Progress", "Brings the end of the stage nearer"},
         {"jewel0", "Jewels", "Lots of points"},
         {"coin", "Coins", "Every " + std::to_string(kCoinsForLife) + " coins give one more life"},
         // The second letter: the first is the coin's own sign.
         {"letter_1", "Letters", std::string("Spell ") + kBonusWord + " for one more life"}}};
    for (int column = 0; column < 2; ++column) {
        const int x = kBonusColumns[column];
        const int text_w = (column == 0 ? kBonusColumns[1] - 16 : kBonusPanel.x + kBonusPanel.w - 8) - (x + kBonusTextGap);
        for (std::size_t row = 0; row < columns[column].size(); ++row) {
            const Bonus& bonus = columns[column][row];
            const int y = kBonusTop + static_cast<int>(row) * kBonusPitch;
            page.picture(bonus.picture, x, y + 1);
            page.label(bonus.name, {x + kBonusTextGap, y, text_w, kTextLine}, kFontSmallBold, kNameRgb);
            page.label(bonus.does, {x + kBonusTextGap, y + kTextLine, text_w, kTextLine}, kFontSmall, kInkRgb);
        }
    }

    // The foot: the check box and its words, the keys beside the OK button.
    page.label("Don't show this page again", {72, 561, 200, kTextLine}, kFontSmall, 0xFFFFFF);
    page.label("Space: pause    Escape: menu\\nF2: save    F3: load", {528, 552, 256, 2 * kTextLine}, kFontSmall, 0xFFFFFF);
    page.finish();

    skin.set("help", "static_effects_size", "2");
    skin.set("help", "movable_effects_size", "2");
    // A star each side of the title, sparks rising from it.
    for (int i = 0; i < 2; ++i) {
        const std::string node = "help/static_effect" + std::to_string(i);
        const int cx = i == 0 ? kTitle.x - 34 : kTitle.x + kTitle.w + 34;
        skin.position(node, cx - 24, kTitle.y + kTitle.h / 2 - 24);
        skin.set(node, "play_time", "1.2");
        skin.set(node, "start_time", i == 0 ? "0" : "0.6");
        skin.animation("menu/" + node, 48, 48, 8, [i](cairo_t* cr, int cel, double scx, double scy) {
            const double s = 0.6 + 0.4 * std::sin(cel * M_PI / 8);
            star_path(cr, scx, scy, 22 * s, 8 * s, 5, cel * 0.1);
            set_color(cr, ball_color(i == 0 ? 3 : 6));
            cairo_fill(cr);
        });
        const std::string sparks = "help/movable_effect" + std::to_string(i);
        skin.position(sparks, cx, kTitle.y + kTitle.h / 2);
        skin.set(sparks, "random_dispersion", "10");
        skin.set(sparks, "play_time", "1.5");
        skin.set(sparks, "speed_y", "-8");
        skin.set(sparks, "quantity", "5");
    }
    skin.animation("menu/help/movable_effect0", 24, 24, 6, [](cairo_t* cr, int cel, double cx, double cy) {
        glow(cr, cx, cy, 11, hex(0xFFF59D), 1.0 - cel / 7.0);
    });
    skin.alias("menu/help/movable_effect1", "menu/help/movable_effect0");
    skin.text_button("help/ok", 290, 544, "big", "ok", "OK");
    skin.check_button("help/show-again", 36, 556, 28);
}

}  // namespace zarvok_content
