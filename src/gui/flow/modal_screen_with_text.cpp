// The dialog base's title and text from the skin, and the yes-or-no questions.
#include "gui/flow/modal_screen_with_text.hpp"

#include "gui/flow/screen_system.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {
namespace {

// Builds the small dialogs from two skin nodes: the dialog's own gives the words, the text's
// position and the buttons, while the type node worked out here gives fonts, colours and the
// title's height, so a type "small" leads to "menu/dialogs/small". ConfirmationScreen adds the two
// answers, sending clicks through the same handlers as the keys, and ConfirmCloseGameScreen only
// supplies its node.
std::string dialog_node(const std::string& name) { return "menu/dialogs/" + lyra::skin().get_string(name, "type"); }

}  // namespace

const char* const kConfirmCloseGameNode = "menu/confirm-close-game";

ModalScreenWithText::ModalScreenWithText(ScreenSystem* system, const std::string& name)
    : BasicModalScreen(system, dialog_node(name)) {
    lyra::Skin& skin = lyra::skin();
    const std::string type_node = dialog_node(name);
    const int width = control()->dimensions().width;

    title_.set_font(skin.font_by_id(type_node + "/title/font"));
    title_.set_text(skin.text(name + "/@title"));
    title_.set_color(skin.color(type_node + "/title"));
    const math::Dimensions2<int> title_size = title_.text_size();
    // Only y comes from the skin. The title is centred by its measured width, so font and text
    // must be set first: a 150 wide title in a 400 wide dialog starts at 125.
    title_.set_position({(width - title_size.width) / 2, skin.position(type_node + "/title").y});
    title_.set_dimensions(title_size);

    text_.set_font(skin.font_by_id(type_node + "/text/font"));
    text_.set_text(skin.text(name + "/@text"));
    text_.set_color(skin.color(type_node + "/text"));
    text_.set_position(skin.position(name + "/text"));
    text_.set_line_alignment(1);
    text_.set_dimensions(control()->dimensions());
}

ModalScreenWithText::~ModalScreenWithText() = default;

void ModalScreenWithText::draw(Lyra::Graphics* graphics) {
    // The base draws first so that the words land on top of it.
    BasicModalScreen::draw(graphics);
    title_.render(graphics);
    text_.render(graphics);
}

ConfirmationScreen::ConfirmationScreen(ScreenSystem* system, const std::string& name)
    : ModalScreenWithText(system, name),
      ok_(std::make_unique<lyra::ImageTextPushButton>(control(), name + "/ok")),
      cancel_(std::make_unique<lyra::ImageTextPushButton>(control(), name + "/cancel")) {
    ok_->set_on_click([this] { on_enter(); });
    cancel_->set_on_click([this] { on_escape(); });
}

ConfirmationScreen::~ConfirmationScreen() {
    ok_.reset();
    cancel_.reset();
    result_ = nullptr;
}

void ConfirmationScreen::on_enter() {
    // Popping first lets the callback find this dialog off the stack. result_ is read afterwards,
    // so the screen must outlive its pop.
    screen_system()->pop_screen();
    if (result_) result_();
}

void ConfirmationScreen::on_escape() { screen_system()->pop_screen(); }

ConfirmCloseGameScreen::ConfirmCloseGameScreen(ScreenSystem* system)
    : ConfirmationScreen(system, kConfirmCloseGameNode) {}

}  // namespace tolva::orx::gui
