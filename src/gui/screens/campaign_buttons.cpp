// How the campaign map's level and sub-level buttons show the states the campaign screen gives
// them, and which of their state hooks reach the base button (its sounds and hover callback).
#include "gui/screens/campaign_buttons.hpp"

#include <memory>

#include "engine/graphics/color.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "gui/render/control_frame.hpp"
#include "gui/support/tuning.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {

namespace {

// Draws two kinds of map button from skin pictures and animation spots, and works out which part
// of the map has to be drawn again. State setters, base button hooks and update_on_map change a
// flag or an animation and then mark the button on its parent map. draw_on_map only reads that
// state, so a change of looks that is not marked may stay unseen. The two kinds share the helpers
// for shining, measuring and marking, but differ in when they pass hooks on to the base button.
constexpr int kCampaignMode = 0;
constexpr int kSingleGameMode = 1;

void load_shine(lyra::AnimationSpot& spot, const std::string& node, math::Point2<int> at) {
    spot.set_animation(skin_node_picture(node + "/shine_dynamic"));
    spot.set_loop(true);
    // The play time is read from the "image" node, not from the shine's own node; 0 is used when
    // it is missing.
    spot.set_play_time(lyra::skin().get_float(node + "/image", "shine_dynamic_play_time", 0.0f));
    spot.set_position(at);
    spot.set_additive();
}

// Both buttons shine while they are the chosen ones; true when the state changed.
bool start_shining(lyra::AnimationSpot& shine, bool& shining) {
    // A repeated start returns false, so the running animation is not started over and the map is
    // not marked again.
    if (shining) return false;
    shining = true;
    shine.play();
    return true;
}

bool stop_shining(lyra::AnimationSpot& shine, bool& shining) {
    if (!shining) return false;
    shining = false;
    shine.stop();
    return true;
}

Lyra::Rect picture_at(const Lyra::Image* image, math::Point2<int> at) {
    // A missing picture gives an empty rectangle, so the callers can join it with the others
    // without a check.
    if (image == nullptr) return {};
    return Lyra::Rect(at.x, at.y, image->GetWidth(), image->GetHeight());
}

// The button's own place and its shine's first cel where the still glow is drawn.
Lyra::Rect button_reach(const lyra::BasicButton& button, const lyra::AnimationSpot& shine,
                        math::Point2<int> at) {
    const math::Point2<int> place = button.position();
    const math::Dimensions2<int> size = button.dimensions();
    Lyra::Rect reach(place.x, place.y, size.width, size.height);
    if (Lyra::Image* strip = shine.animation()) {
        // Only one cel counts, not the whole strip: ten cels of 40 pixels side by side would
        // otherwise claim 400 pixels of the map.
        const Lyra::Rect cel = strip->GetCellRect(0);
        reach = reach.Covering(Lyra::Rect(at.x, at.y, cel.mWidth, cel.mHeight));
    }
    return reach.Covering(shine.reach());
}

// The map is the screen's root, drawn as marked: what a button's pictures covered before and cover
// now is drawn again.
void mark_map(lyra::BasicButton& button, Lyra::Rect& marked, const Lyra::Rect& now) {
    // The old area is needed to wipe what was drawn there: a picture that covered x 10 to 50 and
    // now covers 30 to 80 marks 10 to 80.
    if (lyra::Control* map = button.parent()) map->mark_dirty(marked.Covering(now));
    marked = now;
}

void draw_picture(Lyra::Graphics* graphics, Lyra::Image* image, math::Point2<int> at) {
    if (image != nullptr) graphics->DrawImage(image, at.x, at.y);
}

void draw_frame_if_asked(Lyra::Graphics* graphics, lyra::Control& control) {
    if (!tuning::draw_control_rect) return;
    const math::Point2<int> at = control.absolute_position();
    const math::Dimensions2<int> size = control.dimensions();
    draw_control_frame(graphics, at.x, at.y, size.width, size.height);
}

}  // namespace

Lyra::Image* skin_node_picture(const std::string& node) {
    if (lyra::skin().value_exist_at(node, "path")) {
        // The shared pointer ends with this block, so the plain pointer returned is good only
        // while the skin keeps the image.
        if (std::shared_ptr<Lyra::Image> cached = lyra::skin().node_image(node)) return cached.get();
    }
    // Reached without a "path" value, and also when the node has one but gives no image.
    Lyra::Image* image = lyra::skin().find_image(node);
    // The result may still be null; draw_picture and picture_at accept that.
    if (image == nullptr) lyra::skin_access::report_missing_once("Image", node, node);
    return image;
}

// ---- level button ----

LevelButton::LevelButton(lyra::Control* parent, const std::string& node, int game_mode)
    : lyra::BasicButton(parent, node),
      light_image_(skin_node_picture(node + "/light_on")),
      static_shine_image_(skin_node_picture(node + "/shine_static")),
      image_position_(lyra::skin().position(node + "/image")),
      game_mode_(game_mode) {
    // The shine shares its position with the light and the still glow, so the three lie over each
    // other.
    load_shine(shine_, node, image_position_);
}

LevelButton::~LevelButton() = default;

void LevelButton::start_shine() {
    if (start_shining(shine_, shining_)) mark_on_map();
}

void LevelButton::stop_shine() {
    if (stop_shining(shine_, shining_)) mark_on_map();
}

void LevelButton::set_light_on(bool lit) {
    // Setting the same state again costs no redraw.
    if (lit_ == lit) return;
    lit_ = lit;
    mark_on_map();
}

void LevelButton::set_available(bool available) {
    if (available_ == available) return;
    available_ = available;
    mark_on_map();
}

void LevelButton::update_on_map(float dt) {
    // Marks only when advance reports a change, so a resting shine does not have the map redrawn.
    if (shine_.advance(dt)) mark_on_map();
}

// Only a level the player may choose, and not the one chosen (lit), answers the cursor.
void LevelButton::on_selected() {
    if (!lit_ && available_) lyra::BasicButton::on_selected();
    mark_on_map();
}

void LevelButton::on_deselected() {
    if (!lit_ && available_) lyra::BasicButton::on_deselected();
    mark_on_map();
}

Lyra::Rect LevelButton::map_reach() const {
    // Both pictures count whether or not they are drawn at the moment, so the area need not follow
    // the flags that choose between them.
    const Lyra::Rect pictures =
        picture_at(light_image_, image_position_).Covering(picture_at(static_shine_image_, image_position_));
    return button_reach(*this, shine_, image_position_).Covering(pictures);
}

void LevelButton::mark_on_map() { mark_map(*this, marked_, map_reach()); }

void LevelButton::on_activated() {
    // Stricter than the other hooks: a shining button does not pass its activation on either. The
    // mark follows in any case, since draw_on_map lights the button by is_active().
    if (!lit_ && available_ && !shining_) lyra::BasicButton::on_activated();
    mark_on_map();
}

void LevelButton::on_deactivated() {
    if (!lit_ && available_) lyra::BasicButton::on_deactivated();
    mark_on_map();
}

void LevelButton::draw_on_map(Lyra::Graphics* graphics) {
    draw_frame_if_asked(graphics, *this);
    // In the other modes the light is always drawn, whatever the level's state, and no shine is
    // added.
    if (game_mode_ != kCampaignMode) {
        draw_picture(graphics, light_image_, image_position_);
        return;
    }
    // An available level that is neither active, shining nor lit gets no light here, only the glow
    // further down.
    if (available_ && (is_active() || shining_ || lit_)) draw_picture(graphics, light_image_, image_position_);
    if (!available_) return;
    const bool dynamic_shine = tuning::draw_level_dynamic_shine;
    // Tested before lit_, so a level that is both lit and shining shows its light with the shine
    // above it.
    if (shining_) {
        if (dynamic_shine) {
            shine_.render(graphics);
        } else {
            draw_picture(graphics, static_shine_image_, image_position_);
        }
        return;
    }
    // A lit level that does not shine shows its light alone.
    if (lit_) return;
    if (dynamic_shine) {
        draw_picture(graphics, static_shine_image_, image_position_);
        return;
    }
    // An open level not yet chosen glows faintly with the still first cel of its shine.
    if (Lyra::Image* strip = shine_.animation()) {
        // The mode is put back afterwards, or whatever is drawn next with the same graphics would
        // inherit it.
        const int previous_mode = graphics->GetDrawMode();
        graphics->SetDrawMode(1);
        graphics->DrawImage(strip, image_position_.x, image_position_.y, strip->GetCellRect(0));
        graphics->SetDrawMode(previous_mode);
    }
}

// ---- sub-level button ----

SubLevelButton::SubLevelButton(lyra::Control* parent, const std::string& node, int game_mode)
    : lyra::BasicButton(parent, node),
      plain_image_(skin_node_picture(node + "/image")),
      record_image_(skin_node_picture(node + "/image_record")),
      static_shine_image_(skin_node_picture(node + "/shine_static")),
      image_position_(lyra::skin().position(node + "/image")),
      game_mode_(game_mode) {
    // The plain picture stands until set_record chooses the other.
    current_image_ = plain_image_;
    load_shine(shine_, node, image_position_);
    const std::string hover_node = node + "/animation";
    hover_.set_animation(skin_node_picture(hover_node));
    hover_.set_loop(true);
    // Unlike the shine, the hover animation has its play time on its own node.
    hover_.set_play_time(lyra::skin().get_float(hover_node, "play_time", 0.0f));
    hover_.set_position(lyra::skin().position(hover_node));
    hover_.set_additive();
}

SubLevelButton::~SubLevelButton() = default;

void SubLevelButton::start_shine() {
    if (start_shining(shine_, shining_)) mark_on_map();
}

void SubLevelButton::stop_shine() {
    if (stop_shining(shine_, shining_)) mark_on_map();
}

void SubLevelButton::set_available(bool available) {
    if (available_ == available) return;
    available_ = available;
    if (!available) {
        // Stopped at once, while on_deactivated lets the current pass run out.
        hover_.stop();
        shine_.stop();
    }
    mark_on_map();
}

void SubLevelButton::set_record(bool record) {
    // The picture is compared as well as the flag, so the call is skipped only when both already
    // agree.
    if (record_ == record && current_image_ == (record ? record_image_ : plain_image_)) return;
    record_ = record;
    current_image_ = record ? record_image_ : plain_image_;
    mark_on_map();
}

void SubLevelButton::update_on_map(float dt) {
    const bool shine_changed = shine_.advance(dt);
    // Both spots advance before either result is tested; calling them inside the || would hold the
    // hover animation back whenever the shine had changed.
    const bool hover_changed = hover_.advance(dt);
    if (shine_changed || hover_changed) mark_on_map();
}

void SubLevelButton::on_selected() {
    // Only the single-game mode passes this on to the base button; the mark is made in every mode.
    if (game_mode_ == kSingleGameMode) lyra::BasicButton::on_selected();
    mark_on_map();
}

void SubLevelButton::on_deselected() {
    if (game_mode_ == kSingleGameMode) lyra::BasicButton::on_deselected();
    mark_on_map();
}

Lyra::Rect SubLevelButton::map_reach() const {
    // Plain and record pictures both count, so switching between them stays within the area. The
    // hover animation has a position of its own and is added separately.
    const Lyra::Rect pictures = picture_at(plain_image_, image_position_)
                                    .Covering(picture_at(record_image_, image_position_))
                                    .Covering(picture_at(static_shine_image_, image_position_));
    return button_reach(*this, shine_, image_position_).Covering(pictures).Covering(hover_.reach());
}

void SubLevelButton::mark_on_map() { mark_map(*this, marked_, map_reach()); }

void SubLevelButton::on_activated() {
    if (!available_) return;
    if (game_mode_ == kSingleGameMode) lyra::BasicButton::on_activated();
    // on_deactivated may have turned looping off. If that last pass is still running it simply
    // loops on; otherwise the animation starts again.
    hover_.set_loop(true);
    if (!hover_.is_playing()) hover_.play();
    mark_on_map();
}

// The hover animation finishes its current pass instead of vanishing mid-way.
void SubLevelButton::on_deactivated() {
    if (available_ && game_mode_ == kSingleGameMode) lyra::BasicButton::on_deactivated();
    // No mark is needed, as nothing looks different yet; update_on_map marks the cels that follow.
    hover_.set_loop(false);
}

void SubLevelButton::draw_on_map(Lyra::Graphics* graphics) {
    draw_frame_if_asked(graphics, *this);
    // Outside the campaign the picture is drawn even when the button is unavailable, with the
    // still glow unless it shines. In the campaign an unavailable button has no picture, and the
    // still glow is not used.
    if (game_mode_ != kCampaignMode) {
        draw_picture(graphics, current_image_, image_position_);
        if (!shining_) draw_picture(graphics, static_shine_image_, image_position_);
    } else if (available_) {
        draw_picture(graphics, current_image_, image_position_);
    }
    // The order sets the layers: the shine lies over the picture and the hover animation on top of
    // both.
    if (shining_) shine_.render(graphics);
    hover_.render(graphics);
}

}  // namespace tolva::orx::gui
