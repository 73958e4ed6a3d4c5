// The framed tooltip: its frame and content, its size around the content, its bubble placement
// and its popup state in its widget manager.
#include "lyra/gui/tooltip.hpp"

#include "engine/widgets/widget_manager.hpp"
#include "lyra/gui/tooltip_frame.hpp"

namespace tolva::lyra {

Tooltip::Tooltip(const std::string& skin_path)
    : frame_skin_path_(skin_path), frame_(std::make_unique<TooltipFrame>(skin_path)) {
    // The tooltip draws with partial transparency: what lies under it is redrawn with it.
    impl()->mHasAlpha = true;
}

Tooltip::Tooltip(const std::string& skin_path, std::shared_ptr<Control> content) : Tooltip(skin_path) {
    set_content(std::move(content));
}

Tooltip::~Tooltip() { hide_popup(); }

void Tooltip::draw(Lyra::Graphics* graphics) {
    frame_->draw(graphics, dimensions().width, dimensions().height);
}

void Tooltip::set_content(std::shared_ptr<Control> content) {
    if (content != nullptr) add_child(content.get());
    content_ = std::move(content);
    fit_to_content();
}

void Tooltip::fit_to_content() {
    if (content_ == nullptr) return;
    const Insets& padding = frame_->padding();
    content_->set_position({padding.left, padding.top});
    set_dimensions(preferred_size());
}

math::Dimensions2<int> Tooltip::preferred_size() const {
    const Insets& padding = frame_->padding();
    const math::Dimensions2<int> inner = content_ != nullptr ? content_->dimensions() : math::Dimensions2<int>();
    return {padding.left + inner.width + padding.right, padding.top + inner.height + padding.bottom};
}

void Tooltip::set_frame_image(Lyra::Image* image) {
    frame_->set_image(image);
}

int Tooltip::padding_left() const { return frame_->padding().left; }
int Tooltip::padding_top() const { return frame_->padding().top; }
int Tooltip::padding_right() const { return frame_->padding().right; }
int Tooltip::padding_bottom() const { return frame_->padding().bottom; }
int Tooltip::border_left() const { return frame_->border().left; }
int Tooltip::border_top() const { return frame_->border().top; }
int Tooltip::border_right() const { return frame_->border().right; }
int Tooltip::border_bottom() const { return frame_->border().bottom; }

void Tooltip::mirror_horizontally() {
    frame_->mirror_horizontally();
    fit_to_content();
}

void Tooltip::mirror_vertically() {
    frame_->mirror_vertically();
    fit_to_content();
}

bool Tooltip::is_mirrored_horizontally() const { return frame_->is_mirrored_horizontally(); }
bool Tooltip::is_mirrored_vertically() const { return frame_->is_mirrored_vertically(); }

math::Point2<int> Tooltip::placement_offset(int distance) const {
    const math::Dimensions2<int> size = dimensions();
    const int x = is_mirrored_horizontally() ? -distance : distance - size.width;
    const int y = is_mirrored_vertically() ? 0 : -size.height;
    return {x, y};
}

void Tooltip::place_at(math::Point2<int> anchor, int distance) {
    set_position(anchor + placement_offset(distance));
}

bool Tooltip::is_shown() const {
    const Lyra::WidgetManager* manager = impl()->mManager;
    return manager != nullptr && manager->mPopupWidget == impl();
}

void Tooltip::hide_popup() {
    if (Lyra::WidgetManager* manager = impl()->mManager; manager != nullptr && manager->mPopupWidget == impl()) {
        manager->RemovePopupWidget();
    }
}

}  // namespace tolva::lyra
