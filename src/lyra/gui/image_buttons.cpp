// The image push button's and the check button's choice of picture per state hook, the check
// button's toggle, and their drawing.
#include "lyra/gui/image_buttons.hpp"

#include <array>

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

// ---- ImagePushButton ----

struct ImagePushButton::Impl {
    Lyra::Image* normal = nullptr;
    Lyra::Image* active = nullptr;
    Lyra::Image* selected = nullptr;
    Lyra::Image* disabled = nullptr;
    // What draw shows while the button is enabled. The state hooks choose it as they run, so draw
    // itself does not look at the active or selected state.
    Lyra::Image* current = nullptr;
};

ImagePushButton::ImagePushButton(Control* parent, const std::string& skin_path)
    : BasicButton(parent, skin_path), m(std::make_unique<Impl>()) {
    // With an empty path all five pictures stay null and draw does nothing until a setter or a
    // later load_images supplies one.
    if (!skin_path.empty()) load_images(skin_path);
}

ImagePushButton::~ImagePushButton() = default;

// Replaces the four looks together and returns to the normal one whatever state the button is in;
// the next state hook picks by state again.
void ImagePushButton::load_images(const std::string& skin_path) {
    Skin& main = skin();
    m->normal = main.load_image(skin_path + "/normal");
    m->active = main.load_image(skin_path + "/active");
    m->selected = main.load_image(skin_path + "/selected");
    m->disabled = main.load_image(skin_path + "/disabled");
    m->current = m->normal;
}

void ImagePushButton::show(Lyra::Image* image) {
    m->current = image;
    mark_dirty();
}

void ImagePushButton::on_selected() {
    BasicButton::on_selected();
    show(m->selected);
}

void ImagePushButton::on_deselected() {
    BasicButton::on_deselected();
    // A button released while still active falls back to its active look, otherwise to the normal
    // one.
    show(is_active() ? m->active : m->normal);
}

void ImagePushButton::on_activated() {
    BasicButton::on_activated();
    // Becoming active again while still selected brings the selected look back, which
    // on_deactivated had replaced by the normal one.
    show(is_selected() ? m->selected : m->active);
}

void ImagePushButton::on_deactivated() {
    BasicButton::on_deactivated();
    show(m->normal);
}

void ImagePushButton::set_normal_image(Lyra::Image* image) {
    m->normal = image;
    m->current = image;
}

// Only stored: if the old active picture is being shown, the current pointer keeps it until the
// next hook, so the old picture must stay alive that long. The selected picture behaves the same
// way.
void ImagePushButton::set_active_image(Lyra::Image* image) {
    m->active = image;
}

void ImagePushButton::set_selected_image(Lyra::Image* image) {
    m->selected = image;
}

void ImagePushButton::set_disabled_image(Lyra::Image* image) {
    m->disabled = image;
}

Lyra::Image* ImagePushButton::current_image() const {
    return m->current;
}

void ImagePushButton::draw(Lyra::Graphics* graphics) {
    // The disabled look is chosen at draw time and never stored as current, so enabling the button
    // again shows what the hooks last chose. Without a disabled picture the current one is drawn.
    Lyra::Image* image = !is_enabled() && m->disabled != nullptr ? m->disabled : m->current;
    if (image == nullptr) return;
    graphics->DrawImage(image, 0, 0, dimensions().width, dimensions().height);
}

// ---- ImageCheckButton ----

namespace {
// The values are column numbers for both kLookNodes and the images table, so their order must
// match the columns there.
enum Look { kNormal = 0, kActive = 1, kSelected = 2, kDisabled = 3 };
// Suffixes added to the skin path, by check state and then look: row 1, column 2 gives the path
// followed by "/checked-selected".
constexpr const char* kLookNodes[2][4] = {
    {"/normal", "/active", "/selected", "/disabled"},
    {"/checked-normal", "/checked-active", "/checked-selected", "/checked-disabled"},
};
}  // namespace

struct ImageCheckButton::Impl {
    // Indexed by checked (0, 1), then look.
    std::array<std::array<Lyra::Image*, 4>, 2> images{};
    Lyra::Image* current = nullptr;
    bool checked = false;
    std::function<void(bool)> on_change;

    // Takes the row from the check state at the time of the call, so a change of that state must
    // be stored before asking for a look.
    Lyra::Image* look(int which) const { return images[checked ? 1 : 0][static_cast<std::size_t>(which)]; }
};

ImageCheckButton::ImageCheckButton(Control* parent, const std::string& skin_path)
    : BasicButton(parent, skin_path), m(std::make_unique<Impl>()) {
    Skin& main = skin();
    for (std::size_t checked = 0; checked < 2; ++checked) {
        for (std::size_t look = 0; look < 4; ++look) {
            m->images[checked][look] = main.load_image(skin_path + kLookNodes[checked][look]);
        }
    }
    m->current = m->images[0][kNormal];
}

ImageCheckButton::~ImageCheckButton() = default;

void ImageCheckButton::on_selected() {
    BasicButton::on_selected();
    m->current = m->look(kSelected);
    mark_dirty();
}

void ImageCheckButton::on_deselected() {
    BasicButton::on_deselected();
    // Still active means the release happened over the button: set_checked flips the state, picks
    // the look and reports. Otherwise the check state stays and only the look goes back to normal.
    if (is_active()) {
        set_checked(!m->checked);
    } else {
        m->current = m->look(kNormal);
    }
    // Runs after the change callback has returned, so that callback must not destroy the button.
    mark_dirty();
}

void ImageCheckButton::on_activated() {
    BasicButton::on_activated();
    m->current = m->look(is_selected() ? kSelected : kActive);
    mark_dirty();
}

void ImageCheckButton::on_deactivated() {
    BasicButton::on_deactivated();
    m->current = m->look(kNormal);
    mark_dirty();
}

void ImageCheckButton::set_on_change(std::function<void(bool)> callback) {
    m->on_change = std::move(callback);
}

// Reports a change made by code just as it reports a click. Setting the state it already has does
// nothing and calls nobody, which also ends a callback that sets the same value again.
void ImageCheckButton::set_checked(bool checked) {
    if (checked == m->checked) return;
    m->checked = checked;
    m->current = m->look(is_active() ? kActive : kNormal);
    mark_dirty();
    // Comes last so that the callback already sees the new check state and picture through
    // is_checked and current_image.
    if (m->on_change) m->on_change(checked);
}

bool ImageCheckButton::is_checked() const {
    return m->checked;
}

// The picture last chosen by a hook or setter, even while draw shows the disabled one instead.
Lyra::Image* ImageCheckButton::current_image() const {
    return m->current;
}

void ImageCheckButton::set_normal_image(Lyra::Image* image) {
    m->images[0][kNormal] = image;
    if (m->current == nullptr) m->current = image;
}

void ImageCheckButton::set_active_image(Lyra::Image* image) {
    m->images[0][kActive] = image;
}

void ImageCheckButton::set_selected_image(Lyra::Image* image) {
    m->images[0][kSelected] = image;
}

void ImageCheckButton::set_disabled_image(Lyra::Image* image) {
    m->images[0][kDisabled] = image;
}

// Unlike the unchecked normal picture, this one never fills an empty current picture; it appears
// when a hook or set_checked next picks it.
void ImageCheckButton::set_checked_normal_image(Lyra::Image* image) {
    m->images[1][kNormal] = image;
}

void ImageCheckButton::set_checked_active_image(Lyra::Image* image) {
    m->images[1][kActive] = image;
}

void ImageCheckButton::set_checked_selected_image(Lyra::Image* image) {
    m->images[1][kSelected] = image;
}

void ImageCheckButton::set_checked_disabled_image(Lyra::Image* image) {
    m->images[1][kDisabled] = image;
}

void ImageCheckButton::draw(Lyra::Graphics* graphics) {
    // Follows the check state, so a checked and an unchecked button can look different while
    // disabled; a null entry falls back to the current picture.
    Lyra::Image* disabled_look = m->look(kDisabled);
    Lyra::Image* image = !is_enabled() && disabled_look != nullptr ? disabled_look : m->current;
    if (image != nullptr) graphics->DrawImage(image, 0, 0);
}

}  // namespace tolva::lyra
