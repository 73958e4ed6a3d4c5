// The generated skin's layout, read with the game's own skin reader and fonts: every control of
// every screen and dialog lies inside its screen and the 800 x 600 picture, no two buttons of one
// screen overlap, every text drawn with a game font fits its box (its width, and the font's ascent
// plus descent), and the one-line texts the program fills in at run time fit where they stand.
#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/gui/string_spot.hpp"
#include "lyra/gui/text_spot.hpp"
#include "skin_fixture.hpp"

namespace content_test {
namespace {

constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 600;
// A pill-shaped button's rounded ends hold no text, and its words keep a little air from them:
// its face starts 2 pixels in, and its corners round off with half its height less those 2, at
// most 16.
int button_text_inset(int height) {
    constexpr int kAir = 4;
    return 2 + std::min(height / 2 - 2, 16) + kAir;
}
// A dialog's frame, drawn inside its picture, holds no text.
constexpr int kDialogFrame = 16;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool holds(const Box& inner) const {
        return inner.x >= x && inner.y >= y && inner.right() <= right() && inner.bottom() <= bottom();
    }
    bool overlaps(const Box& other) const {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << "," << b.y << " " << b.w << "x" << b.h << ")";
}

enum class Kind { full, modal, dialog };

struct ScreenPlan {
    const char* node;  // below "menu/"
    Kind kind;
};

// Every screen and dialog of the menus and the game, as the game builds them.
const ScreenPlan kScreens[] = {
    {"loading", Kind::full},          {"main", Kind::full},
    {"best-results", Kind::full},     {"help", Kind::modal},
    {"credits", Kind::full},          {"mission-complete", Kind::modal},
    {"campaign", Kind::full},         {"trophy-room", Kind::full},
    {"select-player", Kind::modal},   {"new-player", Kind::modal},
    {"options", Kind::modal},         {"select-gamemode", Kind::dialog},
    {"continue-saved-game", Kind::dialog}, {"confirm-remove-results", Kind::dialog},
    {"confirm-close-game", Kind::dialog},  {"confirm-remove-player", Kind::dialog},
    {"game-break", Kind::dialog},     {"game-pause", Kind::dialog},
    {"lose-life", Kind::dialog},      {"mission-failed", Kind::dialog},
    {"saved-game-kept-aside", Kind::dialog}, {"players-kept-aside", Kind::dialog},
};

// A text the program puts into a one-line label at run time, with the font node it draws it with
// when that is not the label's own.
struct RunTimeText {
    std::string node;
    std::wstring text;
    std::string drawn_with;  // font node; empty: the label's own "/font"
    bool centred_on_screen = false;
};

// The longest of what each label shows: a long player name, the last stage, six-digit scores.
const std::vector<RunTimeText>& run_time_texts() {
    static const std::vector<RunTimeText> texts = {
        {"menu/main/welcome", L"Welcome, Maximilianus!", "", true},
        {"menu/main/publisher_text", L"", "menu/main/welcome/font"},
        {"menu/continue-saved-game/score", L"Score: 999999", ""},
        {"menu/continue-saved-game/game-stage", L"Stage: 3-4", ""},
        {"menu/mission-complete/game-stage", L"Stage 3-4 complete!", "", true},
        {"menu/mission-complete/game-stage", L"Best of all stages", "", true},
        {"menu/confirm-remove-player/name", L"Maximilianus", ""},
    };
    return texts;
}

class LayoutTest : public InGeneratedSkin {
protected:
    void SetUp() override {
        InGeneratedSkin::SetUp();
        ASSERT_TRUE(skin->load_resources("Init"));
        ASSERT_TRUE(skin->load_resources("Common"));
    }

    bool has(const std::string& node, const std::string& attribute) const {
        return skin->values().count(node + "/@" + attribute) != 0;
    }

    // The screen's root control in the picture: a full screen fills it, a modal one is centred;
    // a dialog takes its size from its type.
    Box screen_box(const ScreenPlan& plan) {
        const std::string node = std::string("menu/") + plan.node;
        const std::string sized = plan.kind == Kind::dialog ? "menu/dialogs/" + skin->get_string(node, "type") : node;
        const auto size = skin->dimensions(sized);
        if (plan.kind == Kind::full) return {0, 0, size.width, size.height};
        return {(kPictureWidth - size.width) / 2, (kPictureHeight - size.height) / 2, size.width, size.height};
    }

    // The direct children of a screen node that the skin places.
    std::vector<std::string> placed_children(const std::string& screen) const {
        std::vector<std::string> children;
        const std::string prefix = screen + "/";
        for (const auto& [key, value] : skin->values()) {
            if (key.rfind(prefix, 0) != 0) continue;
            const std::string rest = key.substr(prefix.size());
            const std::size_t slash = rest.find('/');
            if (slash == std::string::npos || rest.compare(slash, std::string::npos, "/@position") != 0) continue;
            children.push_back(prefix + rest.substr(0, slash));
        }
        return children;
    }

    bool is_text_button(const std::string& node) const { return has(node, "type") && has(node, "text_path"); }
    bool is_picture_button(const std::string& node) const { return skin->find_image(node + "/normal") != nullptr; }

    // A control's size, as the control takes it: a text button's from its style, a picture
    // button's from its node or its picture, anything else from its node.
    std::optional<Box> control_box(const std::string& node, const Box& screen) {
        const auto at = skin->position(node);
        tolva::math::Dimensions2<int> size{0, 0};
        if (is_text_button(node)) {
            size = skin->dimensions("menu/buttons/" + skin->get_string(node, "type"));
        } else if (has(node, "dimensions")) {
            size = skin->dimensions(node);
        } else if (Lyra::Image* picture = skin->find_image(node + "/normal")) {
            size = {picture->GetWidth(), picture->GetHeight()};
        } else {
            return std::nullopt;
        }
        return Box{screen.x + at.x, screen.y + at.y, size.width, size.height};
    }

    static int line_height(Lyra::Font* font) { return font->GetAscent() + font->GetDescent(); }
};

// Every control inside its screen and the picture, and no two buttons of one screen on each other.
TEST_F(LayoutTest, EveryControlLiesInsideItsScreenAndNoTwoButtonsOverlap) {
    const Box picture{0, 0, kPictureWidth, kPictureHeight};
    for (const ScreenPlan& plan : kScreens) {
        const std::string screen = std::string("menu/") + plan.node;
        const Box root = screen_box(plan);
        EXPECT_TRUE(picture.holds(root)) << screen << " " << root;
        std::vector<std::pair<std::string, Box>> buttons;
        for (const std::string& node : placed_children(screen)) {
            const std::optional<Box> box = control_box(node, root);
            if (!box) continue;
            EXPECT_TRUE(root.holds(*box)) << node << " " << *box << " sticks out of its screen " << root;
            if (is_text_button(node) || is_picture_button(node)) buttons.emplace_back(node, *box);
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                EXPECT_FALSE(buttons[i].second.overlaps(buttons[j].second))
                    << buttons[i].first << " " << buttons[i].second << " lies over " << buttons[j].first << " "
                    << buttons[j].second;
            }
        }
    }
}

// A text button's words, in its style's font, fit between its rounded ends and within its height.
// A tooltip's text starts at its padding; the letters, with the tails of g, y and J, keep clear of
// the rim its frame picture draws near the edge.
TEST_F(LayoutTest, EveryTooltipsTextKeepsClearOfItsFramesRim) {
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    constexpr int kClear = 4;
    for (const std::string node : {"menu/campaign/sublevel-button/tooltip", "menu/trophy-room/tooltip", "menu/mission-complete/tooltip"}) {
        auto* frame = dynamic_cast<Lyra::MemoryImage*>(skin->image(node));
        ASSERT_NE(frame, nullptr) << node;
        const int w = frame->GetWidth(), h = frame->GetHeight();
        const std::uint32_t* bits = frame->GetBits();
        // A drawn, darker pixel of the rim (the face inside is light).
        const auto rim = [&](int x, int y) {
            const std::uint32_t p = bits[y * w + x];
            const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
            return (p >> 24) > 128 && sum < 3 * 190;
        };
        // How deep the rim reaches from one edge, walking in along the middle.
        const auto depth = [&](int x, int y, int dx, int dy, int steps) {
            int deepest = 0;
            for (int i = 0; i < steps; ++i)
                if (rim(x + dx * i, y + dy * i)) deepest = i + 1;
            return deepest;
        };
        const std::pair<const char*, int> sides[] = {{"left", depth(0, h / 2, 1, 0, w / 2)},
                                                     {"right", depth(w - 1, h / 2, -1, 0, w / 2)},
                                                     {"top", depth(w / 2, 0, 0, 1, h / 2)},
                                                     {"bottom", depth(w / 2, h - 1, 0, -1, h / 2)}};
        for (const auto& [side, reach] : sides) {
            EXPECT_GT(reach, 0) << node << ": no rim found on the " << side;
            EXPECT_GE(common->get_int(node + "/padding", side), reach + kClear) << node << " " << side;
        }
    }
}

// The name field's rim, wherever it is drawn, lies well outside the edit control, whose text
// starts a few pixels in from the control's left edge.
TEST_F(LayoutTest, TheTypedNameKeepsClearOfItsFieldsRim) {
    ASSERT_TRUE(skin->load_resources("Init"));
    ASSERT_TRUE(skin->load_resources("Common"));
    constexpr int kClear = 4;
    const std::string edit = "menu/new-player/edit";
    auto* screen = dynamic_cast<Lyra::MemoryImage*>(skin->image("menu/new-player/background"));
    auto* face = dynamic_cast<Lyra::MemoryImage*>(skin->image(edit));
    ASSERT_TRUE(screen != nullptr && face != nullptr);
    const auto at = skin->position(edit);
    const auto size = skin->dimensions(edit);
    ASSERT_EQ(screen->GetWidth(), skin->dimensions("menu/new-player").width) << "the picture is drawn unscaled";
    const auto drawn = [](Lyra::MemoryImage* image, int x, int y) {
        const std::uint32_t p = image->GetBits()[y * image->GetWidth() + x];
        const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
        return (p >> 24) > 128 && sum < 3 * 120;
    };
    // Along the control's middle row: the last rim pixel left of it on the dialog, and none on the
    // control's own picture before the text.
    const int row = at.y + size.height / 2;
    int rim = -1;
    for (int x = 0; x < at.x; ++x)
        if (drawn(screen, x, row)) rim = x;
    EXPECT_GE(at.x - (rim + 1), kClear) << "the rim ends at x " << rim << " of the dialog";
    for (int x = 0; x < std::min(kClear * 2, face->GetWidth()); ++x)
        EXPECT_FALSE(drawn(face, x, face->GetHeight() / 2)) << "the field's own picture draws a rim at x " << x;
}

TEST_F(LayoutTest, EveryTextButtonsWordsFitItsButton) {
    for (const ScreenPlan& plan : kScreens) {
        for (const std::string& node : placed_children(std::string("menu/") + plan.node)) {
            if (!is_text_button(node)) continue;
            const std::string style = "menu/buttons/" + skin->get_string(node, "type");
            Lyra::Font* font = skin->find_font(style + "/font");
            ASSERT_NE(font, nullptr) << style;
            const std::wstring words = skin->text("menu/buttons/" + skin->get_string(node, "text_path"));
            const auto size = skin->dimensions(style);
            EXPECT_LE(font->StringWidth(words), size.width - 2 * button_text_inset(size.height)) << node << " in " << style;
            EXPECT_LE(line_height(font), size.height) << node << " in " << style;
        }
    }
}

// A dialog's title fits its width, and its text, wrapped as the dialog wraps it, stays inside
// the frame and ends above whatever the dialog places below it: its buttons, and the lines the
// program writes there (the score and stage to go on with, the player's name).
TEST_F(LayoutTest, EveryDialogsTitleAndTextFitAboveItsButtonsAndLines) {
    for (const ScreenPlan& plan : kScreens) {
        if (plan.kind != Kind::dialog) continue;
        const std::string node = std::string("menu/") + plan.node;
        const std::string type = "menu/dialogs/" + skin->get_string(node, "type");
        const Box root = screen_box(plan);
        Lyra::Font* title_font = skin->font_by_id(type + "/title/font");
        Lyra::Font* text_font = skin->font_by_id(type + "/text/font");
        ASSERT_TRUE(title_font != nullptr && text_font != nullptr) << type;
        EXPECT_LE(title_font->StringWidth(skin->text(node + "/@title")), root.w - 2 * kDialogFrame) << node;
        tolva::lyra::TextSpot text;
        text.set_font(text_font);
        text.set_text(skin->text(node + "/@text"));
        text.set_dimensions({root.w, root.h});
        // The text is laid out, as drawing lays it out, before its size is known.
        ASSERT_GT(text.line_count(), 0) << node;
        const int top = skin->position(node + "/text").y;
        EXPECT_LE(text.text_size().width, root.w - 2 * kDialogFrame) << node;
        int below_top = root.h - kDialogFrame;
        std::string below = "the frame";
        for (const std::string& child : placed_children(node)) {
            const int y = skin->position(child).y;
            if (child == node + "/text" || y <= top || y >= below_top) continue;
            below_top = y;
            below = child;
        }
        EXPECT_LE(top + text.text_size().height, below_top) << node << ": the text runs into " << below;
    }
}

// The labels the program fills in: the longest text each shows, in the font it is drawn with,
// lies inside its screen; a label sized by its own font is wide and tall enough for it.
TEST_F(LayoutTest, EveryLabelsRunTimeTextFitsItsScreen) {
    std::map<std::string, Box> roots;
    for (const ScreenPlan& plan : kScreens) roots[std::string("menu/") + plan.node] = screen_box(plan);
    for (const RunTimeText& label : run_time_texts()) {
        const std::string screen = label.node.substr(0, label.node.rfind('/'));
        ASSERT_EQ(roots.count(screen), 1U) << label.node;
        const Box root = roots[screen];
        Lyra::Font* own = skin->font_by_id(label.node + "/font");
        Lyra::Font* drawn = label.drawn_with.empty() ? own : skin->font_by_id(label.drawn_with);
        ASSERT_TRUE(own != nullptr && drawn != nullptr) << label.node;
        const std::wstring words = label.text.empty() ? skin->text(label.node) : label.text;
        const int width = drawn->StringWidth(words);
        const auto at = skin->position(label.node);
        const int x = label.centred_on_screen ? (root.w - width) / 2 : at.x;
        const Box box{root.x + x, root.y + at.y, width, line_height(drawn)};
        EXPECT_TRUE(root.holds(box)) << label.node << " \"" << std::string(words.begin(), words.end()) << "\" " << box
                                     << " sticks out of " << root;
        // A static sizes itself by its own font once; a wider or taller font is cut to that size.
        EXPECT_LE(width, own->StringWidth(words)) << label.node << " is cut on the right";
        EXPECT_LE(line_height(drawn), line_height(own)) << label.node << " is cut at the bottom";
    }
}

// A line of text the program writes on a screen among its buttons keeps a little air from each, so
// that it never reads as a button's caption: the footer the main menu and the credits share, and
// the greeting.
TEST_F(LayoutTest, EveryRunTimeTextKeepsClearOfTheButtonsOnItsScreen) {
    constexpr int kAir = 6;
    struct Case {
        const char* screen;
        RunTimeText label;
    } cases[] = {
        {"main", {"menu/main/publisher_text", L"", "menu/main/welcome/font"}},
        {"credits", {"menu/main/publisher_text", L"", "menu/main/welcome/font"}},
        {"main", {"menu/main/welcome", L"Welcome, Maximilianus!", "", true}},
    };
    std::map<std::string, Box> roots;
    for (const ScreenPlan& plan : kScreens) roots[plan.node] = screen_box(plan);
    for (const Case& c : cases) {
        ASSERT_EQ(roots.count(c.screen), 1U) << c.screen;
        const Box root = roots[c.screen];
        const RunTimeText& label = c.label;
        Lyra::Font* font = skin->font_by_id(label.drawn_with.empty() ? label.node + "/font" : label.drawn_with);
        ASSERT_NE(font, nullptr) << label.node;
        const int width = font->StringWidth(label.text.empty() ? skin->text(label.node) : label.text);
        const auto at = skin->position(label.node);
        const int x = label.centred_on_screen ? (root.w - width) / 2 : at.x;
        const Box kept{root.x + x - kAir, root.y + at.y - kAir, width + 2 * kAir, line_height(font) + 2 * kAir};
        for (const std::string& button : placed_children(std::string("menu/") + c.screen)) {
            if (!is_text_button(button) && !is_picture_button(button)) continue;
            const std::optional<Box> box = control_box(button, root);
            ASSERT_TRUE(box.has_value()) << button;
            EXPECT_FALSE(kept.overlaps(*box)) << label.node << " on " << c.screen << ": " << kept << " comes within "
                                              << kAir << " pixels of " << button << " " << *box;
        }
    }
}

// The best results' scores line up on their right, as figures do, so that 9500 stands under the
// last figures of 50000; the longest name and a six-digit score keep apart on one row, and the
// score stays inside the screen.
TEST_F(LayoutTest, TheBestScoresLineUpOnTheRightClearOfTheNames) {
    constexpr int kAir = 12;
    const std::string name = "menu/best-results/name", score = "menu/best-results/score";
    ASSERT_TRUE(has(score, "align"));
    EXPECT_EQ(skin->get_string(score, "align"), "right");
    // A cell as the table writes it: the line's picture from the column's x, or ending there when
    // aligned right, with blank margins beside its letters; the span of the letters.
    const auto inked = [&](const std::string& column, const std::wstring& text, bool flush_right) {
        tolva::lyra::StringSpot cell;
        cell.set_font(skin->font_by_id(column + "/font"));
        cell.set_text(text);
        const int width = cell.text_size().width;
        const int margin = (width - cell.font()->StringWidth(text)) / 2;
        const int left = skin->position(column).x - (flush_right ? width : 0);
        return std::pair{left + margin, left + width - margin};
    };
    const auto [name_left, name_right] = inked(name, L"Maximilianus", false);
    const auto [score_left, score_right] = inked(score, L"999999", true);
    EXPECT_GE(score_left - name_right, kAir) << "the name ends at " << name_right << ", the score starts at " << score_left;
    EXPECT_LE(score_right, kPictureWidth - kAir);
    EXPECT_GE(name_left, kAir);
}

}  // namespace
}  // namespace content_test
