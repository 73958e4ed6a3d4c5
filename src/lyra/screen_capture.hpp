// Pictures of what is shown: the display's draw surface copied into an image, every visible
// top-level widget drawn into a new image, and one screen's controls drawn into a new image (the
// inactive-screen drawer's picture). The screens take part through ScreenImageSource, so this
// library needs nothing of them.
#pragma once

#include <memory>

#include "base/values/point2.hpp"

namespace Lyra {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Lyra

namespace tolva::lyra {

// What create_screen_image needs of a screen: its root control's size, visibility and drawing.
class ScreenImageSource {
public:
    virtual math::Dimensions2<int> control_dimensions() const = 0;
    virtual bool is_control_visible() const = 0;
    virtual void set_control_visible(bool visible) = 0;
    // Draws the root control with its subtree at (0, 0).
    virtual void draw_control_to(Lyra::Graphics& graphics) = 0;

protected:
    ~ScreenImageSource() = default;
};

// Copies the display's draw surface into the destination, which must have the application's
// size (else "Attempt to capture the screen in the invalid size of the image" is raised).
void capture_screen(Lyra::Image& destination);
// A new image of the application's size with every visible top-level widget drawn into it.
std::shared_ptr<Lyra::MemoryImage> snapshot_screen();
// A new image of the root control's size with the control drawn as if visible; its visibility
// is left as it was. The caller owns the image.
Lyra::MemoryImage* create_screen_image(ScreenImageSource& screen);

}  // namespace tolva::lyra
