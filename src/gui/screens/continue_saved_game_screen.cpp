// The continue-or-start-anew dialog: three buttons reported to the opener, and the score and
// stage lines composed from the language texts and centred across the dialog.
#include "gui/screens/continue_saved_game_screen.hpp"

#include <memory>
#include <string>

#include "base/files/text_convert.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

// Shows a three-way choice above which the opener can set a score and a stage line. Button clicks
// and Escape all pass through report() to the opener's callback, and nothing here closes the
// dialog. set_score() and set_stage() share place_line(), which composes, measures and centres the
// text for draw() to render.
const char* const kContinueSavedGameNode = "menu/continue-saved-game";

namespace {

std::string node(const char* child) { return std::string(kContinueSavedGameNode) + child; }

}  // namespace

ContinueSavedGameScreen::ContinueSavedGameScreen(ScreenSystem* system)
    : ModalScreenWithText(system, kContinueSavedGameNode),
      load_(std::make_unique<lyra::ImageTextPushButton>(control(), node("/load-saved-game"))),
      new_game_(std::make_unique<lyra::ImageTextPushButton>(control(), node("/start-new-game"))),
      cancel_(std::make_unique<lyra::ImageTextPushButton>(control(), node("/cancel"))) {
    load_->set_on_click([this] { report(load_saved_game); });
    new_game_->set_on_click([this] { report(start_new_game); });
    cancel_->set_on_click([this] { report(cancel); });
    lyra::Skin& skin = lyra::skin();
    score_.set_font(skin.font_by_id(node("/score/font")));
    score_.set_color(skin.color(node("/score")));
    stage_.set_font(skin.font_by_id(node("/game-stage/font")));
    stage_.set_color(skin.color(node("/game-stage")));
}

// The buttons go in reverse order of creation, while the base whose control() they were built on
// still exists.
ContinueSavedGameScreen::~ContinueSavedGameScreen() {
    cancel_.reset();
    new_game_.reset();
    load_.reset();
}

void ContinueSavedGameScreen::set_score(std::int32_t score) {
    place_line(score_, node("/score"), std::to_string(score), node("/score"));
}

void ContinueSavedGameScreen::set_stage(const core::Stage& stage) {
    // The wording comes from "/stage", but position, font and colour come from "/game-stage".
    place_line(stage_, node("/stage"), core::stage_to_string(stage), node("/game-stage"));
}

void ContinueSavedGameScreen::place_line(lyra::StringSpot& line, const std::string& text_key, const std::string& value,
                                         const std::string& layout_node) {
    lyra::Skin& skin = lyra::skin();
    line.set_text(widen(narrow(skin.text(text_key)) + " " + value));
    const math::Dimensions2<int> size = line.text_size();
    line.set_position({(control()->dimensions().width - size.width) / 2, skin.position(layout_node).y});
    line.set_dimensions(size);
}

void ContinueSavedGameScreen::on_escape() { report(cancel); }

void ContinueSavedGameScreen::draw(Lyra::Graphics* graphics) {
    ModalScreenWithText::draw(graphics);
    score_.render(graphics);
    stage_.render(graphics);
}

void ContinueSavedGameScreen::report(ButtonId button) {
    // Until a callback is set, a press has no effect.
    if (result_) result_(button);
}

ContinueSavedGameScreen* SessionControllerBase::create_continue_saved_game_screen() {
    return install(ScreenKind::continue_saved_game, std::make_unique<ContinueSavedGameScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
