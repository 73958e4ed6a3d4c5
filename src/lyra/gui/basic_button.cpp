// The basic button's state machine over the router's cursor events, its masked hit test, its
// state sounds and its own hand-cursor tracking.
#include "lyra/gui/basic_button.hpp"

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/sounds.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

namespace {

// Turns cursor events into the active and selected flags, from which the look index, sounds and
// callbacks follow. A move sets or clears active, a press toggles selected, and a release ends a
// selection and fires the click if it lands on the button. All three go through the same masked
// hit test, so transparent mask pixels neither light up nor click. The four state hooks play the
// sounds, and the two for active also report the hover. Beside this runs a separate flag for a
// hand cursor the button has put up itself and must take down again.
constexpr int kArrowCursor = 0;
constexpr int kHandCursor = 1;

void set_cursor_kind(int kind) {
    if (Lyra::gApplication != nullptr) Lyra::gApplication->SetCursorKind(kind);
}

int cursor_kind() {
    return Lyra::gApplication != nullptr ? Lyra::gApplication->GetCursorKind() : kArrowCursor;
}

}  // namespace

// With the key "%state%" and the value "selected", "btn_%state%" matches at 4, becomes
// "btn_selected", and the search resumes at 12, behind the inserted word.
void replace_all(const std::map<std::string, std::string>& replacements, std::string& text) {
    for (const auto& [key, value] : replacements) {
        if (key.empty()) continue;  // an empty key would be found everywhere, for ever
        std::size_t at = text.find(key);
        while (at != std::string::npos) {
            text.replace(at, key.size(), value);
            at = text.find(key, at + value.size());
        }
    }
}

struct BasicButton::Impl {
    std::function<void()> on_click;
    std::function<void(bool)> on_hover;
    bool selected = false;
    bool active = false;
    std::shared_ptr<Lyra::MemoryImage> input_mask;
    std::string sound_pattern;
    bool tracks_hand_cursor = false;
    // True only while this button's own tracking has put the hand up; it decides who may set the
    // arrow again.
    bool hand_cursor_shown = false;
};

BasicButton::BasicButton() : m(std::make_unique<Impl>()) {
    set_hand_cursor(true);
}

BasicButton::BasicButton(Control* parent, const std::string& skin_path)
    : Control(parent, skin_path), m(std::make_unique<Impl>()) {
    if (!skin_path.empty()) read_skin(skin_path);
    set_hand_cursor(true);
}

BasicButton::~BasicButton() {
    // Without this a button destroyed under the cursor would leave the hand showing.
    give_back_hand_cursor();
}

void BasicButton::read_skin(const std::string& skin_path) {
    Skin& main = skin();
    if (Lyra::Image* mask = main.load_image(skin_path + "/input_mask")) {
        auto copy = std::make_shared<Lyra::MemoryImage>();
        copy->Create(mask->GetWidth(), mask->GetHeight());
        // Drawing leaves the target as it was wherever the mask is transparent, so the copy has to
        // start out empty for its alpha to be usable.
        copy->Clear();
        Lyra::Graphics graphics(copy.get());
        graphics.DrawImage(mask, 0, 0);
        m->input_mask = std::move(copy);
    }
    const std::string sound_node = skin_path + "/sound";
    if (main.value_exist_at(sound_node, "path")) m->sound_pattern = main.get_path(sound_node);
}

bool BasicButton::hit_test(math::Point2<int> point) {
    if (!Control::hit_test(point)) return false;
    if (m->input_mask == nullptr) return true;
    const math::Point2<int> local = point - absolute_position();
    Lyra::MemoryImage& mask = *m->input_mask;
    // The mask is read only inside its own picture, with its own width as the row length: a mask
    // of another size than the button must neither be read past its end nor sheared.
    if (local.x < 0 || local.y < 0 || local.x >= mask.GetWidth() || local.y >= mask.GetHeight()) return false;
    // Pixels lie row by row: in a mask 40 wide, the point (3, 2) is entry 2 * 40 + 3 = 83. The top
    // byte is alpha, and even an alpha of 1 counts as a hit.
    const std::uint32_t pixel = mask.GetBits()[local.y * mask.GetWidth() + local.x];
    return (pixel >> 24) != 0;
}

std::shared_ptr<Tooltip> BasicButton::tooltip() {
    return m->active ? Control::tooltip() : nullptr;
}

EventFilterResult BasicButton::wants_event(events::Event& event) {
    return EventFilterResult(dynamic_cast<CursorEvent*>(&event) != nullptr);
}

EventResult BasicButton::on_event(events::Event& event) {
    // A move or press that already has a handler belongs to another control: the move counts as
    // leaving this button, and the press is ignored.
    const bool taken = event.handler() != nullptr;
    if (auto* moved = dynamic_cast<PositionEvent*>(&event)) {
        const bool hit = hit_test(moved->position());
        EventResult result;
        if (hit && !taken) {
            if (!m->active) {
                m->active = true;
                on_activated();
            }
            result.handled = true;
        } else if (m->active) {
            m->active = false;
            on_deactivated();
        }
        if (m->tracks_hand_cursor) {
            if (taken) {
                give_back_hand_cursor();
            } else if (hit) {
                // The actual cursor is compared too, because other code may have changed it since;
                // the hand is then set again.
                if (!(m->hand_cursor_shown && cursor_kind() == kHandCursor)) {
                    set_cursor_kind(kHandCursor);
                    m->hand_cursor_shown = true;
                }
            } else {
                give_back_hand_cursor();
            }
        }
        return result;
    }
    if (auto* press = dynamic_cast<SelectPressEvent*>(&event)) {
        if (taken || !hit_test(press->position())) return {};
        const bool was_selected = m->selected;
        // The flag changes before the hook, so state() gives the new look there. A press on a
        // button already selected deselects it, and the release that follows finds nothing to do
        // and fires no click.
        m->selected = !was_selected;
        if (was_selected) {
            on_deselected();
        } else {
            on_selected();
        }
        return EventResult(true);
    }
    if (auto* release = dynamic_cast<SelectReleaseEvent*>(&event)) {
        // Neither an earlier handler nor the cursor's place matters here: a selected button takes
        // the release wherever it happens, so dragging off ends the selection without a click.
        if (!m->selected) return {};
        on_deselected();
        if (hit_test(release->position()) && m->on_click) m->on_click();
        // Cleared last, so both the hook and the click callback still see the button as selected.
        m->selected = false;
        return EventResult(true);
    }
    return {};
}

void BasicButton::give_back_hand_cursor() {
    // The arrow is set only if this button showed the hand; otherwise it would overwrite a cursor
    // that someone else chose.
    if (m->tracks_hand_cursor && m->hand_cursor_shown) {
        set_cursor_kind(kArrowCursor);
        m->hand_cursor_shown = false;
    }
}

void BasicButton::on_visibility_changed() {
    Control::on_visibility_changed();
    if (!is_visible()) give_back_hand_cursor();
}

void BasicButton::on_enabled_changed() {
    Control::on_enabled_changed();
    if (!is_enabled()) give_back_hand_cursor();
}

void BasicButton::on_shielded() {
    // Only the hover ends here; the selected flag keeps its value.
    if (m->active) {
        m->active = false;
        on_deactivated();
    }
    give_back_hand_cursor();
}

void BasicButton::set_on_click(std::function<void()> callback) {
    m->on_click = std::move(callback);
}

void BasicButton::set_on_hover(std::function<void(bool)> callback) {
    m->on_hover = std::move(callback);
}

void BasicButton::set_input_mask(std::shared_ptr<Lyra::MemoryImage> mask) {
    if (mask == nullptr) {
        set_hand_cursor(true);
    } else {
        track_hand_cursor();
    }
    m->input_mask = std::move(mask);
}

void BasicButton::set_sound(const std::string& pattern) {
    m->sound_pattern = pattern;
}

void BasicButton::track_hand_cursor() {
    // The control's own hand cursor is switched off first, since the button now decides by its hit
    // test on each move.
    set_hand_cursor(false);
    m->tracks_hand_cursor = true;
}

int BasicButton::state() const {
    if (!is_enabled()) return disabled;
    if (m->selected) return selected;
    if (m->active) return active;
    return normal;
}

void BasicButton::set_selected(bool flag) {
    // Setting the same value again runs no hook, sound or click.
    if (flag == m->selected) return;
    m->selected = flag;
    if (flag) {
        on_selected();
        // Selecting from code counts as a click at once, without waiting for a release.
        if (m->on_click) m->on_click();
    } else {
        on_deselected();
    }
}

bool BasicButton::is_selected() const {
    return m->selected;
}

bool BasicButton::is_active() const {
    return m->active;
}

void BasicButton::play_state_sound(const char* word) {
    if (m->sound_pattern.empty()) return;
    // Works on a copy, so the stored pattern keeps its placeholder for the next change. A pattern
    // without "%state%" gives the same sound for all four changes.
    std::string name = m->sound_pattern;
    replace_all({{"%state%", word}}, name);
    play_sound(name, false);
}

void BasicButton::on_selected() {
    play_state_sound("selected");
}

void BasicButton::on_deselected() {
    play_state_sound("deselected");
}

void BasicButton::on_activated() {
    play_state_sound("activated");
    if (m->on_hover) m->on_hover(true);
}

void BasicButton::on_deactivated() {
    play_state_sound("deactivated");
    if (m->on_hover) m->on_hover(false);
}

}  // namespace tolva::lyra
