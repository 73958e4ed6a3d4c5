// The popup that a control offers and the input router shows while the cursor rests over the
// control: a control without a skin node, placed by the router with its anchor offset taken off.
#pragma once

#include <string>

#include "lyra/gui/control.hpp"

namespace tolva::lyra {

class Tooltip : public Control {
public:
    explicit Tooltip(const std::string& skin_path = std::string());
    ~Tooltip() override;

    const std::string& frame_skin_path() const { return frame_skin_path_; }
    void set_anchor_offset(math::Point2<int> offset) { anchor_offset_ = offset; }
    math::Point2<int> anchor_offset() const { return anchor_offset_; }
    // Whether the tooltip's widget is its manager's popup widget.
    bool is_shown() const;
    // Takes the tooltip off its manager's popup.
    void hide_popup();

private:
    std::string frame_skin_path_;
    math::Point2<int> anchor_offset_;
};

}  // namespace tolva::lyra
