// The screen root: background lookup (an animated background in the common skin first, then a
// still one in the main skin), the closing-off of input, and the inactive-screen drawer.
#include "lyra/gui/screen_control.hpp"

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/support/paths.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/gui/background_animation.hpp"
#include "lyra/gui/basic_screen.hpp"
#include "lyra/gui/inactive_screen_drawer.hpp"
#include "lyra/gui/screen_system.hpp"
#include "lyra/gui/skin_access.hpp"

namespace tolva::lyra {

namespace {
constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;
// Seconds between two looks in the skin for an inactive-screen drawer.
constexpr float kDrawerLookupPeriod = 1.0f;
// Seconds of playing time after which an animated background is drawn again. The screen is not
// drawn at every update for it (see BasicScreen::on_activate): a slow animation (the main menu's
// sunburst turns once in 40 s) moves by a fraction of a pixel from one update to the next, while
// drawing its turned and filtered meshes costs more than the rest of the screen.
constexpr float kAnimationStepSeconds = 1.0f / 30.0f;
}  // namespace

ScreenControl::ScreenControl(const std::string& skin_path, BasicScreen* screen)
    : Control(skin_path), skin_path_(skin_path), screen_(screen) {
    if (!skin_path.empty()) load_background();
}

ScreenControl::~ScreenControl() {
    // The drawer is a child of this control and goes first.
    inactive_drawer_.reset();
    if (screen_ != nullptr && screen_->screen_system() != nullptr) {
        if (Lyra::WidgetManager* manager = screen_->screen_system()->widget_manager(); manager != nullptr) {
            manager->RemoveWidget(impl());
        }
    }
}

void ScreenControl::load_background() {
    using skin_access::Which;
    const std::string animated = skin_path_ + "/backgroundA3D-image";
    const std::string still = skin_path_ + "/background-image";
    const std::string path = skin_access::get_string(Which::common, animated, "path");
    if (skin_access::value_exist_at(Which::common, animated, "path") && !path.empty()) {
        bool is_animation = false;
        std::string animation_path = path;
        if (!Lyra::FileExists(path)) {
            if (Lyra::FileExists(path + ".a3d")) {
                is_animation = true;
                animation_path = path + ".a3d";
            }
        } else {
            const std::size_t dot = path.rfind('.');
            is_animation = dot != std::string::npos && path.substr(dot) == ".a3d";
        }
        if (is_animation) {
            load_animated_background(animation_path);
        } else {
            background_image_ = skin_access::cached_image(path);
            background_ = background_image_.get();
            if (background_ == nullptr) skin_access::report_missing_once("Image", path, animated);
        }
    } else if (skin_access::value_exist_at(Which::main, still, "path")) {
        background_image_ = skin_access::node_image(still);
        background_ = background_image_.get();
    } else {
        background_ = skin_access::load_image(skin_path_ + "/background");
    }
    if (dimensions() == math::Dimensions2<int>() && background_ != nullptr) {
        set_dimensions({background_->GetWidth(), background_->GetHeight()});
    }
}

void ScreenControl::load_animated_background(const std::string& path) {
    animation_ = load_background_animation(path);
}

bool ScreenControl::has_animated_background() const { return animation_ && animation_->has_animation(); }

EventFilterResult ScreenControl::wants_event(events::Event&) { return true; }

EventResult ScreenControl::on_event(events::Event& event) {
    bool handled = screen_ != nullptr && screen_->is_modal();
    if (screen_ == nullptr || !screen_->is_top()) return handled;
    handled = true;
    if (event.handler() != nullptr) return handled;
    if (dynamic_cast<SelectPressEvent*>(&event) != nullptr) {
        screen_->on_background_click();
    } else if (auto* key = dynamic_cast<KeyPressEvent*>(&event); key != nullptr) {
        if (key->key_code() == kEnterKey) {
            screen_->on_enter();
        } else if (key->key_code() == kEscapeKey) {
            screen_->on_escape();
        }
    }
    return handled;
}

void ScreenControl::update(float seconds) {
    if (has_animated_background()) {
        animation_time_ += seconds;
        const float since = animation_time_ - drawn_animation_time_;
        if (since < 0.0f) {
            mark_dirty();
        } else if (since >= kAnimationStepSeconds && !hidden_by_drawer()) {
            // Only where the picture moves is it drawn again: the main menu's sky and logo stand
            // still while the sunburst turns over them.
            const std::optional<Lyra::Rect> moved = animation_->changed_part(drawn_animation_time_, animation_time_);
            if (moved) {
                impl()->InvalidatePart(*moved);
            } else {
                // What shows is the picture of now already.
                drawn_animation_time_ = animation_time_;
            }
        }
    }
    if (!inactive_drawer_ && drawers_enabled_ && screen_ != nullptr) {
        // Asked again now and then, so a drawer switched on later in the skin is picked up; not at
        // every update, as each question builds its names and walks the skin's properties anew.
        drawer_lookup_wait_ -= seconds;
        if (drawer_lookup_wait_ <= 0.0f) {
            drawer_lookup_wait_ = kDrawerLookupPeriod;
            inactive_drawer_ = create_inactive_screen_drawer(*screen_);
        }
    }
    // Only an updated screen is drawn: a screen made inactive stops promising (BasicScreen).
    impl()->mDrawsOpaque = draws_opaque_background();
    // Where a dialog's root is not opaque (its rounded corners), the screen under it shows through
    // and is drawn again with it; a screen pushed whole hides the one under it.
    impl()->mHasAlpha = modal_ && !impl()->mDrawsOpaque;
}

bool ScreenControl::hidden_by_drawer() const {
    const bool on_top = drawing_snapshot_ || (screen_ != nullptr && screen_->is_top());
    return !on_top && inactive_drawer_ && drawers_enabled_ && inactive_drawer_->hides_screen();
}

bool ScreenControl::draws_opaque_background() const {
    const bool on_top = drawing_snapshot_ || (screen_ != nullptr && screen_->is_top());
    // A covered screen with a drawer leaves its background to the drawer's fading picture.
    if (has_animated_background() || (!on_top && inactive_drawer_ && drawers_enabled_)) return false;
    auto* picture = dynamic_cast<Lyra::MemoryImage*>(background_);
    if (picture == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return false;
    picture->UpdateTransparencyFlags();
    return !picture->mHasAlpha && !picture->mHasTrans;
}

void ScreenControl::draw(Lyra::Graphics* graphics) {
    // The drawer's fading copy goes over the live screen: the background stays until the copy
    // covers it whole, or the fade would show whatever the frame before held (another screen, a
    // dialog on its way in).
    if (hidden_by_drawer()) return;
    if (has_animated_background()) {
        // A draw clipped short of where the picture moved since its last draw (another part of
        // the screen drawn again) shows it as then, so that the screen never holds two times of it.
        float shown = animation_time_;
        if (shown != drawn_animation_time_ && !clip_holds_change(*graphics)) shown = drawn_animation_time_;
        animation_->set_time(shown);
        animation_->set_position(0.0f, 0.0f);
        animation_->render(graphics);
        drawn_animation_time_ = shown;
    } else if (background_ != nullptr) {
        const math::Dimensions2<int> size = dimensions();
        if (background_->GetWidth() != size.width || background_->GetHeight() != size.height) {
            graphics->DrawImage(background_, 0, 0, size.width, size.height);
        } else {
            graphics->DrawImage(background_, 0, 0);
        }
    }
    if (screen_ != nullptr) screen_->draw(graphics);
}

bool ScreenControl::clip_holds_change(const Lyra::Graphics& graphics) const {
    const std::optional<Lyra::Rect> moved = animation_->changed_part(drawn_animation_time_, animation_time_);
    if (!moved) return true;
    const math::Dimensions2<int> size = dimensions();
    // What lies outside the control never shows.
    const Lyra::Rect visible = moved->Intersection(Lyra::Rect(0, 0, size.width, size.height));
    if (visible.mWidth <= 0 || visible.mHeight <= 0) return true;
    const Lyra::Rect& clip = graphics.mClipRect;
    const int left = static_cast<int>(static_cast<float>(visible.mX) + graphics.mTranslateX);
    const int top = static_cast<int>(static_cast<float>(visible.mY) + graphics.mTranslateY);
    return left >= clip.mX && top >= clip.mY && left + visible.mWidth <= clip.mX + clip.mWidth &&
           top + visible.mHeight <= clip.mY + clip.mHeight;
}

void ScreenControl::on_cursor_move(int x, int y) {
    if (screen_ != nullptr) screen_->on_cursor_move(x, y);
}

void ScreenControl::set_modal(bool modal) {
    modal_ = modal;
    // Until its next update tells otherwise, what lies under a dialog may show through it.
    impl()->mHasAlpha = modal;
    if (!modal) return;
    const math::Dimensions2<int> screen = skin_access::screen_size();
    const math::Dimensions2<int> size = dimensions();
    set_position({screen.width / 2 - size.width / 2, screen.height / 2 - size.height / 2});
}

void ScreenControl::set_background(Lyra::Image* image) {
    background_ = image;
    mark_dirty();
}

void ScreenControl::enable_inactive_drawer() {
    drawers_enabled_ = true;
    if (inactive_drawer_) {
        inactive_drawer_->set_enabled(true);
        inactive_drawer_->set_visible(true);
    }
}

void ScreenControl::disable_inactive_drawer() {
    drawers_enabled_ = false;
    if (inactive_drawer_) {
        inactive_drawer_->set_enabled(false);
        inactive_drawer_->set_visible(false);
    }
}

}  // namespace tolva::lyra
