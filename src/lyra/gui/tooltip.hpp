// The popup that a control offers and the input router shows while the cursor rests over the
// control: a control without a skin node, a nine-piece frame from the common skin around one
// content control placed at the frame's padding, placed by the router with its anchor offset
// taken off, or by its owner as a speech bubble whose tail sits a distance in from one side.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/values/rect.hpp"
#include "lyra/gui/control.hpp"

namespace Lyra {
class Image;
}

namespace tolva::lyra {

class TooltipFrame;

class Tooltip : public Control {
public:
    explicit Tooltip(const std::string& skin_path = std::string());
    Tooltip(const std::string& skin_path, std::shared_ptr<Control> content);
    ~Tooltip() override;

    void draw(Lyra::Graphics* graphics) override;

    const std::string& frame_skin_path() const { return frame_skin_path_; }
    // Makes the control the tooltip's child at the padding and fits the tooltip around it.
    void set_content(std::shared_ptr<Control> content);
    const std::shared_ptr<Control>& content() const { return content_; }
    void fit_to_content();
    // The content's size (none without content) plus both paddings on each axis.
    math::Dimensions2<int> preferred_size() const;
    // A null picture keeps the frame already cut.
    void set_frame_image(Lyra::Image* image);
    int padding_left() const;
    int padding_top() const;
    int padding_right() const;
    int padding_bottom() const;
    int border_left() const;
    int border_top() const;
    int border_right() const;
    int border_bottom() const;
    void mirror_horizontally();
    void mirror_vertically();
    bool is_mirrored_horizontally() const;
    bool is_mirrored_vertically() const;

    void set_anchor_offset(math::Point2<int> offset) { anchor_offset_ = offset; }
    math::Point2<int> anchor_offset() const { return anchor_offset_; }
    // Where the top-left corner goes from the anchor for a tail d pixels in from one side.
    math::Point2<int> placement_offset(int distance) const;
    void place_at(math::Point2<int> anchor, int distance);

    // A part of the window (window coordinates) where a hover's tooltip stands beside its control
    // whenever it fits there, as a band its owner keeps free for it; only where it fits in no
    // place of it does the router take the rest of the screen. None: the whole screen.
    void set_preferred_area(std::optional<math::Rect<int>> area) { preferred_area_ = area; }
    const std::optional<math::Rect<int>>& preferred_area() const { return preferred_area_; }

    // Whether the tooltip's widget is its manager's popup widget.
    bool is_shown() const;
    // Takes the tooltip off its manager's popup.
    void hide_popup();
    void hide_tooltip() { hide_popup(); }

private:
    std::string frame_skin_path_;
    math::Point2<int> anchor_offset_;
    std::optional<math::Rect<int>> preferred_area_;
    std::unique_ptr<TooltipFrame> frame_;
    std::shared_ptr<Control> content_;
};

}  // namespace tolva::lyra
