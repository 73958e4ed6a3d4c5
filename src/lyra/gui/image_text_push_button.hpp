// The standard push button of the menus: for each look (normal, active, selected, disabled) an
// image stretched to the button, an optional animated mesh background and a centred text in the
// look's font and colour, all from a button style node of the skin shared by many buttons. A
// style without a size makes the button take its content's size around a fixed centre.
#pragma once

#include <memory>
#include <string>

#include "lyra/gui/basic_button.hpp"

namespace Lyra {
class Font;
class Image;
}  // namespace Lyra

namespace tolva::lyra {

class ImageTextPushButton : public BasicButton {
public:
    ImageTextPushButton(Control* parent, const std::string& skin_path);
    ~ImageTextPushButton() override;

    bool hit_test(math::Point2<int> point) override;
    // True unless the node is shared by several buttons.
    bool is_editable() override;
    void update(float seconds) override;
    void draw(Lyra::Graphics* graphics) override;
    void adjust_position(math::Point2<int>& position) override;
    void adjust_dimensions(math::Dimensions2<int>& dimensions) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    // An auto-sized button takes the new size at its next draw.
    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    // null for an index outside 0..3.
    Lyra::Image* state_image(int state) const;
    void set_state_image(Lyra::Image* image, int state);
    Lyra::Font* state_font(int state) const;
    // The current look's image size, else its text's size, else (0, 0).
    math::Dimensions2<int> content_size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tolva::lyra
