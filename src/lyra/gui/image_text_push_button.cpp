// The image-and-text push button: reading a style node into four looks, auto-sizing around a
// centre, drawing image, mesh background and text of the current look, and the hit test that an
// animated look takes over from the rectangle.
#include "lyra/gui/image_text_push_button.hpp"

#include <array>

#include "a3d/loader.hpp"
#include "base/logging/log.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "lyra/gui/background_animation.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

namespace {

// Node names in the order of the button's state numbers; the same index selects the entry in the
// states array.
constexpr const char* kStateWords[4] = {"normal", "active", "selected", "disabled"};

struct StateRecord {
    // The look's animated mesh background; only the shown look's handle moves on.
    std::shared_ptr<BackgroundAnimation> animation;
    Lyra::Image* image = nullptr;  // not owned
    Lyra::Font* font = nullptr;    // not owned
    Lyra::Color color{255, 255, 255, 255};
};

}  // namespace

struct ImageTextPushButton::Impl {
    ImageTextPushButton* owner;
    std::array<StateRecord, 4> states;
    std::wstring text;
    std::string style;
    // Set when the style gives a size of (0, 0). From then on draw fits the button to its current
    // look each time.
    bool auto_size = false;
    // The point an auto-sized button grows and shrinks around, in the same coordinates as its
    // position; unused otherwise.
    math::Point2<int> centre;

    explicit Impl(ImageTextPushButton* button) : owner(button) {}
    // Uses the button's state directly as an index, so the state must stay within 0 to 3.
    StateRecord& current() { return states[static_cast<std::size_t>(owner->state())]; }
    const StateRecord& current() const { return states[static_cast<std::size_t>(owner->state())]; }
    void read_style(const std::string& skin_path);
};

// Fills the four looks, the text and the size. The order matters at the end: measuring an
// auto-sized button needs its images, fonts and text to be in place.
void ImageTextPushButton::Impl::read_style(const std::string& skin_path) {
    Skin& main = skin();
    // A "type" of "back" would take the looks from "menu/buttons/back", so several buttons can
    // share one style, while the text is still read from the button's own node.
    style = main.value_exist_at(skin_path, "type") ? "menu/buttons/" + main.get_string(skin_path, "type") : skin_path;
    owner->set_dimensions(main.dimensions(style));
    if (main.value_exist_at(style, "sound_path")) owner->set_sound(main.get_string(style, "sound_path"));
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string node = style + "/" + kStateWords[i];
        states[i].image = main.load_image(node);
        states[i].color = main.color(node);
    }
    Lyra::Font* shared_font = main.find_font(style + "/font");
    for (std::size_t i = 0; i < states.size(); ++i) {
        Lyra::Font* own = main.find_font(style + "/" + kStateWords[i] + "/font");
        // A look's own font wins over the one shared by the style.
        states[i].font = own != nullptr ? own : shared_font;
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        // Only logged: the button still works, and draw leaves the text out for such a look.
        if (states[i].font == nullptr) {
            log_error.write(std::string("No ") + kStateWords[i] + ".font for ").write(skin_path).apply(log_endl);
        }
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string node = style + "/" + kStateWords[i];
        if (!main.value_exist_at(node, "animation_3d_path")) continue;
        std::shared_ptr<BackgroundAnimation> animation =
            load_background_animation(main.get_string(node, "animation_3d_path"), a3d::kReportInBox);
        // An animation that failed to load or has nothing to play is dropped, which keeps the
        // rectangle as the hit area for that look.
        if (animation != nullptr && animation->has_animation()) states[i].animation = std::move(animation);
    }
    const std::string text_path = main.get_string(skin_path, "text_path");
    if (!text_path.empty()) text = main.text("menu/buttons/" + text_path);
    if (owner->dimensions() == math::Dimensions2<int>(0, 0)) {
        auto_size = true;
        const math::Dimensions2<int> size = owner->content_size();
        // The position read here is the top left corner: at (100, 50) with content of 80 by 20 the
        // centre becomes (140, 60).
        centre = owner->position() + math::Point2<int>(size.width / 2, size.height / 2);
        owner->set_dimensions(size);
    }
}

ImageTextPushButton::ImageTextPushButton(Control* parent, const std::string& skin_path)
    : BasicButton(parent, skin_path), m(std::make_unique<Impl>(this)) {
    // Has to wait until m is set, because read_style calls content_size on the button, which reads
    // m.
    m->read_style(skin_path);
}

ImageTextPushButton::~ImageTextPushButton() = default;

// An auto-sized button without an image takes its new width at the next draw, not here.
void ImageTextPushButton::set_text(const std::wstring& text) {
    m->text = text;
}

const std::wstring& ImageTextPushButton::text() const {
    return m->text;
}

Lyra::Image* ImageTextPushButton::state_image(int state) const {
    if (state < 0 || state > 3) return nullptr;
    return m->states[static_cast<std::size_t>(state)].image;
}

// The picture is not owned and must outlive its use here. A state outside 0 to 3 is ignored.
void ImageTextPushButton::set_state_image(Lyra::Image* image, int state) {
    if (state < 0 || state > 3) return;
    m->states[static_cast<std::size_t>(state)].image = image;
}

Lyra::Font* ImageTextPushButton::state_font(int state) const {
    if (state < 0 || state > 3) return nullptr;
    return m->states[static_cast<std::size_t>(state)].font;
}

// The image decides when there is one, even if the text is larger. Text counts only with a font to
// measure it, and with neither the size is (0, 0).
math::Dimensions2<int> ImageTextPushButton::content_size() const {
    const StateRecord& look = m->current();
    if (look.image != nullptr) return {look.image->GetWidth(), look.image->GetHeight()};
    if (!m->text.empty() && look.font != nullptr) return {look.font->StringWidth(m->text), look.font->GetHeight()};
    return {0, 0};
}

bool ImageTextPushButton::is_editable() {
    return !is_multi_instance();
}

void ImageTextPushButton::update(float seconds) {
    BasicButton::update(seconds);
    if (m->current().animation != nullptr) {
        m->current().animation->advance(seconds);
        // Its screen may be drawn only as marked.
        mark_dirty();
    }
}

void ImageTextPushButton::draw(Lyra::Graphics* graphics) {
    // Looks can differ in size, so the button is refitted on every draw: around a centre of (140,
    // 60), content of 100 by 30 moves the corner to (90, 45). This comes before the size is read
    // for drawing.
    if (m->auto_size) {
        set_dimensions(content_size());
        const math::Dimensions2<int> size = dimensions();
        set_position(m->centre - math::Point2<int>(size.width / 2, size.height / 2));
    }
    StateRecord& look = m->current();
    const math::Dimensions2<int> size = dimensions();
    // Image first, animation over it and text last, so the text stays on top.
    if (look.image != nullptr) graphics->DrawImage(look.image, 0, 0, size.width, size.height);
    if (look.animation != nullptr) {
        look.animation->set_position(0, 0);
        look.animation->render(graphics);
    }
    if (m->text.empty()) return;
    if (look.font == nullptr) {
        // Reported once per look of a style: a draw every frame must not flood the log.
        skin_access::report_missing_once("Font", m->style + "/" + kStateWords[state()] + "/font", skin_path());
        return;
    }
    // Text wider than the button gives a negative x and sticks out equally on both sides, as far
    // as the clip allows.
    const int x = (size.width - look.font->StringWidth(m->text)) / 2;
    // The ascent moves from the top of the text line to its baseline: a height of 40 with a font
    // 20 high and an ascent of 15 gives 10 + 15 = 25.
    const int y = (size.height - look.font->GetHeight()) / 2 + look.font->GetAscent();
    // The whole clip of the context: a font that honours its clip rectangle would draw nothing
    // into an empty one.
    look.font->DrawString(graphics, x, y, m->text, look.color, graphics->mClipRect);
}

bool ImageTextPushButton::hit_test(math::Point2<int> point) {
    const StateRecord& look = m->current();
    if (look.animation == nullptr) return BasicButton::hit_test(point);
    // Measured from the button's corner, which matches the animation because draw places it at (0,
    // 0).
    const math::Point2<int> local = point - absolute_position();
    // Only the pixel's top eight bits count: 0x00ffffff is a miss and 0x01000000 a hit, so clicks
    // pass through the animation's empty parts.
    return (look.animation->pixel_at(local.x, local.y) >> 24) != 0;
}

// Keeps the centre in step when the button is moved; without it the next draw would pull the
// button back. It adds the same halves that draw subtracts, so (90, 45) with 100 by 30 gives (140,
// 60) again.
void ImageTextPushButton::adjust_position(math::Point2<int>& position) {
    BasicButton::adjust_position(position);
    if (m->auto_size) {
        const math::Dimensions2<int> size = content_size();
        m->centre = position + math::Point2<int>(size.width / 2, size.height / 2);
    }
}

void ImageTextPushButton::adjust_dimensions(math::Dimensions2<int>& dimensions) {
    BasicButton::adjust_dimensions(dimensions);
}

// No picture is chosen in the state hooks: draw finds the look from the state, so they only have
// to ask for a redraw.
void ImageTextPushButton::on_selected() {
    BasicButton::on_selected();
    mark_dirty();
}

void ImageTextPushButton::on_deselected() {
    BasicButton::on_deselected();
    mark_dirty();
}

void ImageTextPushButton::on_activated() {
    BasicButton::on_activated();
    mark_dirty();
}

void ImageTextPushButton::on_deactivated() {
    BasicButton::on_deactivated();
    mark_dirty();
}

}  // namespace tolva::lyra
