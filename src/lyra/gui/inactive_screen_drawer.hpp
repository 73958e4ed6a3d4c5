// Drawers that change how a screen looks while a modal screen covers it. The black-and-white
// drawer takes a snapshot of the covered screen, turns it grey and fades the grey copy in over
// the live screen. The common skin decides per screen whether it gets one.
#pragma once

#include <memory>
#include <string>

#include "lyra/gui/control.hpp"

namespace Lyra {
class MemoryImage;
}

namespace tolva::lyra {

class BasicScreen;

class InactiveScreenDrawer : public Control {
public:
    // A child of the screen's root control.
    explicit InactiveScreenDrawer(BasicScreen& screen);
    BasicScreen& screen() const { return screen_; }
    // Whether what the drawer shows covers the whole screen, so that the screen need not draw its
    // own background beneath; the base shows nothing.
    virtual bool hides_screen() const { return false; }

private:
    BasicScreen& screen_;
};

class InactiveScreenDrawer_BlackAndWhite : public InactiveScreenDrawer {
public:
    InactiveScreenDrawer_BlackAndWhite(BasicScreen& screen, const std::string& skin_node);
    ~InactiveScreenDrawer_BlackAndWhite() override;

    void update(float seconds) override;
    void draw(Lyra::Graphics* graphics) override;
    virtual void update_fade(float seconds);
    virtual void draw_grey(Lyra::Graphics* graphics);
    // Once the grey copy has faded in whole; while it fades, the live screen shows through.
    bool hides_screen() const override { return grey_image_ != nullptr && alpha_ >= 255.0f; }

    float alpha() const { return alpha_; }
    float alpha_inc_time() const { return alpha_inc_time_; }
    const Lyra::MemoryImage* grey_image() const { return grey_image_.get(); }

private:
    std::shared_ptr<Lyra::MemoryImage> grey_image_;
    float alpha_ = 0.0f;
    float alpha_inc_time_ = 1.0f;
};

// The drawer the common skin enables for the screen, or empty.
std::shared_ptr<InactiveScreenDrawer> create_inactive_screen_drawer(BasicScreen& screen);

// Every pixel becomes the plain average of its three colours; an alpha byte of 0 reads as opaque.
void convert_to_grey(Lyra::MemoryImage& image);

}  // namespace tolva::lyra
