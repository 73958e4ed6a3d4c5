// The in-game HUD and the pause screen's wait-for-a-click control.
#include "gui/desktop/game_desktop_hud.hpp"

#include <cmath>
#include <optional>

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/gui/image_spot.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/string_spot.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace {

// Keeps the HUD as pieces laid out from the skin: construction reads fonts, colours, images and
// positions once, the setters change texts, sizes and letter flags, and draw() paints what they
// left. Skin paths are built here by adding a child to the interface node. The bonus word is kept
// apart from the other pieces, as bytes with one flag each, because its letters change colour
// singly. The pause screen's control shares none of this state; it turns a click or Space into a
// call of its close callback.
std::string node(const char* child) { return std::string(tuning::kInterfaceNode) + child; }

std::wstring number_text(int value) { return std::to_wstring(value); }

}  // namespace

// Holds the HUD's pieces and the values behind them. The spots are rendered by hand in
// Interface::draw(), while the menu button is a control of its own, created with the Interface as
// its parent.
class Interface::Impl_ {
public:
    explicit Impl_(Interface* control) : control(control), menu(control, node("/menu")) {
        lyra::Skin& skin = lyra::skin();
        place_text(stage, "/stage", true);
        place_image(life, "/life-image");
        place_text(lives, "/lives", true);
        place_text(score, "/score", true);
        place_image(coin, "/coin-image");
        place_text(coins, "/coins", false);
        progress.set_image(skin.image(node("/level-progress")));
        progress.set_position(skin.position(node("/level-progress")));
        // Zero size keeps the bar empty until set_progress() gives it a width and the image's
        // height.
        progress.set_dimensions({0, 0});
        // The word's look, read once like the other pieces': the HUD draws every frame.
        word_font = skin.font_by_id(node("/word/font"));
        word_active = skin.color(node("/word/active-color"));
        word_inactive = skin.color(node("/word/inactive-color"));
        word_at = skin.position(node("/word"));
        // The callback is looked up at the moment of the click, so it may be set or replaced after
        // construction; with none set, a click does nothing.
        menu.set_on_click([this] {
            if (menu_callback) menu_callback();
        });
    }

    // The node itself supplies colour and position, its "/font" child the font. The text stays
    // unset until show() is called for the spot.
    static void place_text(lyra::StringSpot& spot, const char* child, bool centred) {
        lyra::Skin& skin = lyra::skin();
        spot.set_font(skin.font_by_id(node(child) + "/font"));
        spot.set_color(skin.color(node(child)));
        spot.set_position(skin.position(node(child)));
        if (centred) spot.set_centred();
    }
    // Gives the spot its image's own size, so the picture is drawn unscaled.
    static void place_image(lyra::ImageSpot& spot, const char* child) {
        lyra::Skin& skin = lyra::skin();
        spot.set_image(skin.image(node(child)));
        spot.set_position(skin.position(node(child)));
        spot.set_dimensions(spot.image_size());
    }
    // The spot's size follows from its text, so both must change together; setting the text alone
    // would leave the size of the previous one.
    static void show(lyra::StringSpot& spot, const std::wstring& text) {
        spot.set_text(text);
        spot.set_dimensions(spot.text_size());
    }

    Interface* control;
    lyra::StringSpot stage;
    lyra::StringSpot score;
    lyra::ImageSpot life;
    lyra::StringSpot lives;
    lyra::ImageSpot coin;
    lyra::StringSpot coins;
    lyra::ImageSpot progress;
    // Empty until the first set_stage(), so that first call never matches and the text is made.
    std::optional<core::Stage> shown_stage;
    std::string word;
    // One flag per byte of word. draw() indexes it with the word's positions, so the two lengths
    // must stay equal.
    std::vector<bool> collected;
    // Not owned here. When it is null, draw() leaves the word out and still paints the rest.
    Lyra::Font* word_font = nullptr;
    Lyra::Color word_active, word_inactive;
    math::Point2<int> word_at;
    lyra::ImageTextPushButton menu;
    std::function<void()> menu_callback;
};

// The pieces must exist before set_score() can reach them. Only the score starts with a value;
// stage, lives and coins have no text until they are told.
Interface::Interface(lyra::Control* parent) : lyra::Control(parent, tuning::kInterfaceNode) {
    impl_ = std::make_unique<Impl_>(this);
    set_score(0);
}

// Defined here, where Impl_ is complete, because the unique_ptr must be able to delete it.
Interface::~Interface() = default;

void Interface::set_score(int score) { Impl_::show(impl_->score, number_text(score)); }
void Interface::set_coins(int coins) { Impl_::show(impl_->coins, number_text(coins)); }
void Interface::set_lives(int lives) { Impl_::show(impl_->lives, number_text(lives)); }

// Takes the share of the image's full width, not of the current bar, so repeated calls do not
// build on each other. Fractions are cut off: 25 percent of a 150 pixel image is 37.5 and gives
// 37.
void Interface::set_progress(int percent) {
    const math::Dimensions2<int> full = impl_->progress.image_size();
    const float share = static_cast<float>(percent) / 100.0f;
    impl_->progress.set_dimensions({static_cast<int>(share * static_cast<float>(full.width)), full.height});
}

int Interface::progress_width() const { return impl_->progress.dimensions().width; }
const std::wstring& Interface::score_text() const { return impl_->score.text(); }
const std::wstring& Interface::stage_text() const { return impl_->stage.text(); }
const std::wstring& Interface::lives_text() const { return impl_->lives.text(); }
const std::wstring& Interface::coins_text() const { return impl_->coins.text(); }

void Interface::set_stage(const core::Stage& stage) {
    // Told every step; the text is made anew only for another stage.
    if (impl_->shown_stage == stage) return;
    impl_->shown_stage = stage;
    // The stage string is widened byte by byte and put in place of %stage% in the skin's text.
    const std::string digits = core::stage_to_string(stage);
    const std::wstring text = lyra::skin().text(node("/stage"), {{L"%stage%", std::wstring(digits.begin(), digits.end())}});
    Impl_::show(impl_->stage, text);
}

// Rebuilding the flags to the new length keeps them in step with the word. An empty word makes
// draw() show no letters.
void Interface::set_word(const std::string& word) {
    impl_->word = word;
    impl_->collected.assign(word.size(), false);
}

// The index counts from 0. Lighting a letter that is already lit changes nothing.
void Interface::activate_letter(int index) {
    // The logic counts letters of its own word; one past the HUD's word changes nothing.
    if (index >= 0 && static_cast<std::size_t>(index) < impl_->collected.size())
        impl_->collected[static_cast<std::size_t>(index)] = true;
}

// Resets the flags at their present length, so the word stays on show with its letters unlit.
void Interface::clear_letters() { impl_->collected.assign(impl_->collected.size(), false); }

void Interface::set_menu_callback(std::function<void()> callback) { impl_->menu_callback = std::move(callback); }

const std::string& Interface::word() const { return impl_->word; }
const std::vector<bool>& Interface::collected_letters() const { return impl_->collected; }

lyra::EventFilterResult Interface::wants_event(lyra::events::Event&) { return false; }
lyra::EventResult Interface::on_event(lyra::events::Event&) { return false; }

// The spots come first because the word may end the method early, when it is empty or has no font.
void Interface::draw(Lyra::Graphics* g) {
    Impl_& m = *impl_;
    m.score.render(g);
    m.coins.render(g);
    m.coin.render(g);
    m.progress.render(g);
    m.life.render(g);
    m.lives.render(g);
    m.stage.render(g);
    Lyra::Font* font = m.word_font;
    if (m.word.empty() || font == nullptr) return;
    g->SetFont(font);
    // A copy, since it moves along with the letters while word_at must stay the start for the next
    // frame.
    math::Point2<int> at = m.word_at;
    for (std::size_t i = 0; i < m.word.size(); ++i) {
        g->SetColor(m.collected[i] ? m.word_active : m.word_inactive);
        // The word is narrow text; each byte is shown as the code point of that value, so a byte
        // outside ASCII is drawn as a Latin-1 letter instead of failing the frame.
        const std::wstring letter(1, static_cast<wchar_t>(static_cast<unsigned char>(m.word[i])));
        g->DrawString(letter, at.x, at.y);
        // Each letter advances by its own width: after letters 12 and 7 pixels wide, the third
        // starts 19 pixels right of the first.
        at.x += font->StringWidth(letter);
    }
}

DummyAnyKeyScreenControl::DummyAnyKeyScreenControl(lyra::Control* parent) : lyra::Control(parent, "") {}

DummyAnyKeyScreenControl::~DummyAnyKeyScreenControl() { close_ = nullptr; }

// Asks for every key press and release, not only Space; on_event() then decides which of them
// closes.
lyra::EventFilterResult DummyAnyKeyScreenControl::wants_event(lyra::events::Event& event) {
    return dynamic_cast<lyra::SelectPressEvent*>(&event) != nullptr ||
           dynamic_cast<lyra::KeyPressEvent*>(&event) != nullptr ||
           dynamic_cast<lyra::KeyReleaseEvent*>(&event) != nullptr;
}

// Returns true only for a press that closes. Other keys, and all key releases, return false and
// leave the callback alone.
lyra::EventResult DummyAnyKeyScreenControl::on_event(lyra::events::Event& event) {
    const auto* key = dynamic_cast<lyra::KeyPressEvent*>(&event);
    // The key pointer is null for events that are not key presses, so it is tested before its code
    // is read. Code 32 is Space.
    const bool closes = dynamic_cast<lyra::SelectPressEvent*>(&event) != nullptr || (key != nullptr && key->key_code() == 32);
    if (!closes) return false;
    // The press counts as handled even when no callback is set.
    if (close_) close_();
    return true;
}

}  // namespace tolva::orx::gui
