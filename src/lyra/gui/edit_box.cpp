// The skinned edit box: its skin reading, the change callback driven from its update, and the
// registry bridge that lets the shared edit listener ask the right box.
#include "lyra/gui/edit_box.hpp"

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/gui/widget_registry.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

namespace {
using Registry = impl::WidgetRegistry<EditBox, EditBox::Listener>;

// The registry's next id, taken before the edit widget is built with it.
int next_id(EditBox* box) {
    // Runs while the arguments for the EditWidget constructor are worked out, so the box is not
    // built yet: only its address may be used here.
    return Registry::instance().add(box);
}
}  // namespace

struct EditBox::Impl {
    std::string skin_path;
    Lyra::Image* background = nullptr;  // not owned
    std::function<void(const std::wstring&)> enter_callback;
    std::function<void()> changed_callback;
    // The text at the last check in Update. It starts empty, so text set before the first update
    // is reported as a change.
    std::wstring last_text;

    explicit Impl(std::string path) : skin_path(std::move(path)) {}
};

EditBox::EditBox(Lyra::WidgetContainer* parent, const std::string& skin_path)
    : Lyra::EditWidget(next_id(this), Registry::instance().listener()),
      m(std::make_unique<Impl>(skin_path)) {
    // Needs m, which is built after the EditWidget base. The box joins its parent only once size,
    // font and colours are set.
    load_skin();
    if (parent != nullptr) parent->AddWidget(this);
}

EditBox::EditBox(Lyra::WidgetContainer* parent)
    : Lyra::EditWidget(next_id(this), Registry::instance().listener()),
      m(std::make_unique<Impl>(std::string())) {
    // With no node, nothing is read from the skin: size, font and colours stay as EditWidget
    // leaves them until the caller sets them.
    if (parent != nullptr) parent->AddWidget(this);
}

EditBox::~EditBox() {
    // Leaves the registry before the state goes, because the shared listener finds boxes by id and
    // then reads their callbacks through m.
    Registry::instance().forget(this);
    m.reset();
}

void EditBox::load_skin() {
    Skin& main = skin();
    const std::string& node = m->skin_path;
    const tolva::math::Point2<int> at = main.position(node);
    const tolva::math::Dimensions2<int> size = main.dimensions(node);
    Resize(at.x, at.y, size.width, size.height);
    set_font(main.find_font(node + "/font"));
    m->background = main.load_image(node);
    // Background and outline start with alpha 0 so that a picture drawn beneath the edit widget
    // stays visible. The node's own colours for them are used only when it has no picture.
    SetColor(COLOR_BKG, Lyra::Color(0, 0, 0, 0));
    SetColor(COLOR_OUTLINE, Lyra::Color(0, 0, 0, 0));
    if (m->background == nullptr) {
        if (main.value_exist_at(node + "/background", "color")) SetColor(COLOR_BKG, main.color(node + "/background"));
        if (main.value_exist_at(node + "/border", "color")) SetColor(COLOR_OUTLINE, main.color(node + "/border"));
    }
    // Text and highlight colours apply with or without a picture; a value absent from the node
    // leaves the colour already set.
    if (main.value_exist_at(node + "/text", "color")) SetColor(COLOR_TEXT, main.color(node + "/text"));
    if (main.value_exist_at(node + "/hilite", "color")) SetColor(COLOR_HILITE, main.color(node + "/hilite"));
    if (main.value_exist_at(node + "/hilite_text", "color")) {
        SetColor(COLOR_HILITE_TEXT, main.color(node + "/hilite_text"));
    }
}

void EditBox::Update() {
    Lyra::EditWidget::Update();
    // Comparing texts catches every source of change alike, typing or set_text. Several edits
    // between two updates give one call, and going from "a" to "b" and back gives none.
    if (mText != m->last_text) {
        if (m->changed_callback) m->changed_callback();
        // Taken after the callback, from the text as it then stands, so a callback that corrects
        // the text with set_text does not trigger itself again on the next update.
        m->last_text = mText;
    }
}

void EditBox::Draw(Lyra::Graphics* graphics) {
    // The picture goes first, since the base then draws the text over it.
    if (m->background != nullptr) graphics->DrawImage(m->background, 0, 0);
    Lyra::EditWidget::Draw(graphics);
}

void EditBox::CharInput(wchar_t character) {
    Lyra::EditWidget::CharInput(character);
}

void EditBox::set_text(const std::wstring& text) {
    // The changed callback does not run within this call; the next Update notices the difference.
    SetText(text, true);
}

void EditBox::set_max_chars(int count) {
    mMaxChars = count;
}

void EditBox::set_max_pixels(int count) {
    mMaxPixels = count;
}

void EditBox::set_font(Lyra::Font* font) {
    delete mFont;
    // The box keeps its own duplicate, which the next set_font deletes, so the caller's font
    // remains the caller's. Null leaves the box with no font.
    mFont = font != nullptr ? font->Duplicate() : nullptr;
}

void EditBox::set_focus() {
    // Without a manager the request is dropped and not remembered, so ask again once the box is in
    // the tree.
    if (mManager != nullptr) mManager->SetFocus(this);
}

void EditBox::set_callback(std::function<void()> changed) {
    m->changed_callback = std::move(changed);
}

void EditBox::set_enter_callback(std::function<void(const std::wstring&)> entered) {
    m->enter_callback = std::move(entered);
}

void EditBox::set_background(Lyra::Image* image) {
    // Only the pointer is kept: the picture must outlive its use here. Null removes it but does
    // not bring back the background and outline colours that load_skin skipped.
    m->background = image;
}

void EditBox::set_background_color(const Lyra::Color& color) {
    SetColor(COLOR_BKG, color);
}

void EditBox::set_border_color(const Lyra::Color& color) {
    SetColor(COLOR_OUTLINE, color);
}

void EditBox::set_text_color(const Lyra::Color& color) {
    SetColor(COLOR_TEXT, color);
}

void EditBox::set_hilite_color(const Lyra::Color& color) {
    SetColor(COLOR_HILITE, color);
}

void EditBox::set_hilite_text_color(const Lyra::Color& color) {
    SetColor(COLOR_HILITE_TEXT, color);
}

// This and the two checks below accept everything; a subclass overrides them to filter input, and
// the shared listener calls them on the box whose id it was given.
bool EditBox::allow_key(int) {
    return true;
}

bool EditBox::allow_char(wchar_t) {
    return true;
}

bool EditBox::allow_text(const std::wstring&) {
    return true;
}

void EditBox::Listener::EditTextEntered(int id, const std::wstring& text) {
    // One listener serves all boxes and knows them only by id. With no box found, or no callback
    // set, the entered text is ignored.
    EditBox* box = Registry::instance().find(id);
    if (box != nullptr && box->m->enter_callback) box->m->enter_callback(text);
}

bool EditBox::Listener::AcceptKey(int id, int key_code) {
    EditBox* box = Registry::instance().find(id);
    // An id with no box refuses the input.
    return box != nullptr && box->allow_key(key_code);
}

bool EditBox::Listener::AcceptChar(int id, wchar_t character) {
    EditBox* box = Registry::instance().find(id);
    return box != nullptr && box->allow_char(character);
}

bool EditBox::Listener::AcceptText(int id, const std::wstring& text) {
    EditBox* box = Registry::instance().find(id);
    return box != nullptr && box->allow_text(text);
}

}  // namespace tolva::lyra
