// The skinned scroll bar: its pictures from the skin (a missing one is reported once and the
// engine's own drawing takes its place), the thumb's and arrows' looks under the mouse, and the
// attachment to a list.
#include "lyra/gui/scroll_bar.hpp"

#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"
#include "engine/widgets/list_widget.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

namespace {

// The skin's picture of the id, or null, reported once per id with the node that named it.
Lyra::Image* skin_picture(const std::string& id, const std::string& node) {
    Lyra::Image* image = skin().load_image(id);
    if (image == nullptr) skin_access::report_missing_once("Image", id, node);
    return image;
}

}  // namespace

// ---- ScrollBarButton ----

ScrollBarButton::ScrollBarButton(ScrollBar* owner, int arrow_type, const std::string& skin_path)
    : Lyra::ScrollbuttonWidget(arrow_type, nullptr, arrow_type), owner_(owner), arrow_type_(arrow_type) {
    // Hooked up here because the base is built before listener_, so its constructor is given null.
    mButtonListener = &listener_;
    // The looks read so far stay when one is missing; the arrow then keeps the engine's drawing.
    normal_ = skin_picture(skin_path + "/normal", skin_path);
    // Each look is tried only after the one before it was found, so an incomplete set asks for one
    // report, not three.
    if (normal_ != nullptr) active_ = skin_picture(skin_path + "/active", skin_path);
    if (active_ != nullptr) selected_ = skin_picture(skin_path + "/selected", skin_path);
    if (selected_ != nullptr) current_ = normal_;
    owner->AddWidget(this);
}

ScrollBarButton::~ScrollBarButton() = default;

void ScrollBarButton::show(Lyra::Image* image) {
    if (image == current_) return;
    current_ = image;
    // Without a parent there is nothing to invalidate, and the new picture waits for the next
    // Draw.
    if (mParent != nullptr) mParent->InvalidateChildWithOverlaps(this);
}

void ScrollBarButton::Draw(Lyra::Graphics* graphics) {
    if (current_ != nullptr) {
        graphics->DrawImage(current_, 0, 0);
    } else {
        Lyra::ScrollbuttonWidget::Draw(graphics);
    }
}

void ScrollBarButton::MouseEnter() {
    show(active_);
}

void ScrollBarButton::MouseLeave() {
    show(normal_);
}

void ScrollBarButton::MouseDown(int x, int y, int click_count) {
    show(selected_);
    Lyra::ScrollbuttonWidget::MouseDown(x, y, click_count);
}

void ScrollBarButton::MouseUp(int, int) {
    show(active_);
}

void ScrollBarButton::BL::OnButtonDown(int) {
    // The arrow's own type decides, not the id passed in; a type outside 1 to 4 does nothing.
    switch (owner->arrow_type_) {
        case 1:
        case 3:
            owner->owner_->step_up();
            break;
        case 2:
        case 4:
            owner->owner_->step_down();
            break;
        default:
            break;
    }
}

// ---- ScrollBar ----

void ScrollBar::SBListener::ScrollPositionChanged(int id, double value) {
    if (target != nullptr) target->ScrollPositionChanged(id, value);
}

ScrollBar::ScrollBar(const std::string& skin_path)
    : Lyra::ScrollbarWidget(0, nullptr), listener_(std::make_shared<SBListener>()) {
    mListener = listener_.get();
    Skin& main = skin();
    const tolva::math::Dimensions2<int> size = main.dimensions(skin_path);
    Resize(0, 0, size.width, size.height);
    const std::string thumb_node = skin_path + "/thumb";
    // A skin without this value leaves thumb_size_ at -1, and GetThumbSize then asks the engine.
    if (main.value_exist_at(thumb_node, "dimensions")) thumb_size_ = main.dimensions(thumb_node).height;
    // The engine's own arrows stay among the children at size 0: never placed, drawn or hit.
    mUpButton = new ScrollBarButton(this, 1, skin_path + "/buttons/up");
    mDownButton = new ScrollBarButton(this, 2, skin_path + "/buttons/down");
    thumb_normal_ = skin_picture(skin_path + "/thumb_normal", skin_path);
    if (thumb_normal_ != nullptr) thumb_active_ = skin_picture(skin_path + "/thumb_active", skin_path);
    if (thumb_active_ != nullptr) thumb_selected_ = skin_picture(skin_path + "/thumb_selected", skin_path);
    if (thumb_selected_ != nullptr) thumb_current_ = thumb_normal_;
    background_ = skin_picture(skin_path + "/background", skin_path);
}

ScrollBar::~ScrollBar() {
    detach();
    // listener_ is destroyed before the base destructor runs, so the base must not keep a pointer
    // to it.
    mListener = nullptr;
}

void ScrollBar::detach() {
    if (list_ == nullptr) return;
    list_->RemoveWidget(this);
    // Another bar attached to the same list since then has put itself here, and its link must
    // survive this one's leaving.
    if (list_->mScrollbar == this) list_->mScrollbar = nullptr;
    listener_->target = nullptr;
    list_ = nullptr;
}

void ScrollBar::attach_to(Lyra::ListWidget* list) {
    detach();
    if (list == nullptr) return;
    // Places the bar flush right: a list 200 wide and a bar 16 wide give x = 184. The line count
    // and page size below are read once, at attachment.
    ResizeScrollbar(list->mWidth - mWidth, 0, mWidth, mHeight);
    SetMaxValue(list->GetLineCount());
    SetPageSize(list->mPageSize);
    list->mScrollbar = this;
    // Set after the range, so a position change raised by SetMaxValue or SetPageSize is not passed
    // to the list.
    listener_->target = list;
    list_ = list;
    list->AddWidget(this);
}

void ScrollBar::step_up() {
    if (list_ != nullptr) SetValue(mValue - 1);
}

void ScrollBar::step_down() {
    if (list_ != nullptr) SetValue(mValue + 1);
}

void ScrollBar::set_thumb_size(int size) {
    thumb_size_ = size;
}

int ScrollBar::GetThumbSize() {
    return thumb_size_ != -1 ? thumb_size_ : Lyra::ScrollbarWidget::GetThumbSize();
}

void ScrollBar::Draw(Lyra::Graphics* graphics) {
    // The track picture chooses the path, while DrawThumb decides about the thumb by itself, so a
    // skinned track can carry the engine's thumb.
    if (background_ != nullptr) {
        graphics->DrawImage(background_, 0, 0);
        DrawThumb(graphics, 0, GetThumbPosition(), mWidth, GetThumbSize());
    } else {
        Lyra::ScrollbarWidget::Draw(graphics);
    }
}

void ScrollBar::DrawThumb(Lyra::Graphics* graphics, int x, int y, int width, int height) {
    // Width and height are passed on only to the engine's drawing, so the skin's thumb height has
    // to agree with the picture for track_thumb to match what is seen.
    if (thumb_current_ != nullptr) {
        graphics->DrawImage(thumb_current_, x, y);
    } else {
        Lyra::ScrollbarWidget::DrawThumb(graphics, x, y, width, height);
    }
}

void ScrollBar::show_thumb(Lyra::Image* image) {
    if (image == thumb_current_) return;
    thumb_current_ = image;
    InvalidateChildWithOverlaps(this);
}

void ScrollBar::track_thumb(int x, int y) {
    const int top = GetThumbPosition();
    // With the thumb at 40 and a size of 30, y from 40 to 69 is over it and 70 is not. A size of
    // -1 makes the range empty, so hovering changes the look only for a fixed size.
    const bool over = 0 <= x && x < mWidth && top <= y && y < top + thumb_size_;
    show_thumb(over ? thumb_active_ : thumb_normal_);
}

void ScrollBar::MouseMove(int x, int y) {
    // The engine goes first, so the test uses the thumb's position after this move.
    Lyra::ScrollbarWidget::MouseMove(x, y);
    track_thumb(x, y);
}

void ScrollBar::MouseUp(int x, int y) {
    // The widget manager hands a release over in the bar's own coordinates already.
    track_thumb(x, y);
}

void ScrollBar::MouseLeave() {
    Lyra::ScrollbarWidget::MouseLeave();
    show_thumb(thumb_normal_);
}

void ScrollBar::Update() {
    Lyra::ScrollbarWidget::Update();
    // Repeated on each update because a mouse move during a drag puts back the hover or normal
    // look.
    if (thumb_size_ != -1 && mThumbDragging) show_thumb(thumb_selected_);
}

}  // namespace tolva::lyra
