// The skinned vertical scroll bar of the list box: an engine scroll bar whose arrows, thumb and
// track are skin pictures, attached to one engine list as that list's scroll bar. It is an engine
// widget, not a control: its input comes from the widget manager.
#pragma once

#include <memory>
#include <string>

#include "engine/widgets/scrollbar.hpp"

namespace Lyra {
class Image;
class ListWidget;
}  // namespace Lyra

namespace tolva::lyra {

class ScrollBar;

class ScrollBarButton : public Lyra::ScrollbuttonWidget {
public:
    // Arrow types: 1 up, 2 down (3 left and 4 right step like up and down).
    ScrollBarButton(ScrollBar* owner, int arrow_type, const std::string& skin_path);
    ~ScrollBarButton() override;

    void Draw(Lyra::Graphics* graphics) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int click_count) override;
    void MouseUp(int x, int y) override;
    using Lyra::ScrollbuttonWidget::MouseDown;
    using Lyra::ScrollbuttonWidget::MouseUp;

    Lyra::Image* current_image() const { return current_; }

    // Steps the bar once per press; holding and hovering do nothing.
    class BL : public Lyra::ButtonListener {
    public:
        explicit BL(ScrollBarButton* button) : owner(button) {}
        void OnButtonDown(int id) override;
        using Lyra::ButtonListener::OnButtonDown;
        ScrollBarButton* owner;
    };

private:
    void show(Lyra::Image* image);

    ScrollBar* owner_;
    Lyra::Image* normal_ = nullptr;
    Lyra::Image* active_ = nullptr;
    Lyra::Image* selected_ = nullptr;
    Lyra::Image* current_ = nullptr;
    int arrow_type_;
    BL listener_{this};
};

class ScrollBar : public Lyra::ScrollbarWidget {
public:
    explicit ScrollBar(const std::string& skin_path);
    ~ScrollBar() override;

    void Update() override;
    void Draw(Lyra::Graphics* graphics) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;
    using Lyra::ScrollbarWidget::MouseUp;
    void DrawThumb(Lyra::Graphics* graphics, int x, int y, int width, int height) override;
    int GetThumbSize() override;

    // Becomes the list's scroll bar and child, at its right edge; leaves a list it was on.
    virtual void attach_to(Lyra::ListWidget* list);
    void step_up();
    void step_down();
    // -1: the engine's computed size.
    void set_thumb_size(int size);
    Lyra::ListWidget* attached_list() const { return list_; }
    Lyra::Image* current_thumb_image() const { return thumb_current_; }

    // Passes the bar's position on to the attached list.
    class SBListener : public Lyra::ScrollListener {
    public:
        void ScrollPositionChanged(int id, double value) override;
        Lyra::ListWidget* target = nullptr;
    };

private:
    void detach();
    void show_thumb(Lyra::Image* image);
    void track_thumb(int x, int y);

    Lyra::ListWidget* list_ = nullptr;
    Lyra::Image* thumb_normal_ = nullptr;
    Lyra::Image* thumb_active_ = nullptr;
    Lyra::Image* thumb_selected_ = nullptr;
    Lyra::Image* thumb_current_ = nullptr;
    int thumb_size_ = -1;
    Lyra::Image* background_ = nullptr;
    std::shared_ptr<SBListener> listener_;
};

}  // namespace tolva::lyra
