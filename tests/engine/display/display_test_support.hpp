// What the display driver's tests share: an application with a headless display of a chosen
// desktop mode, and a cursor painter that draws its picture as a solid square.
#pragma once

#include <memory>

#include "engine/app/lyra_app_base.hpp"
#include "engine/display/cursor_painter.hpp"
#include "engine/display/dd_interface.hpp"
#include "platform/headless/headless_display.hpp"

namespace display_test {

// The picture is a square of `side` pixels in `colour` (8-bit channels, converted per surface).
class SquarePainter final : public Lyra::CursorPainter {
public:
    explicit SquarePainter(int side, std::uint8_t red = 255, std::uint8_t green = 255, std::uint8_t blue = 255)
        : side_(side), red_(red), green_(green), blue_(blue) {}
    platform::Point PictureSize(const Lyra::Image*) const override { return {side_, side_}; }
    void Draw(const Lyra::Image*, platform::Surface& target, platform::Point at) const override {
        target.fill({at.x, at.y, at.x + side_, at.y + side_}, target.format().native_from_rgb(red_, green_, blue_));
    }

private:
    int side_;
    std::uint8_t red_, green_, blue_;
};

inline Lyra::Image* Picture() {
    static int picture = 0;
    return reinterpret_cast<Lyra::Image*>(&picture);
}

struct DisplayRig {
    explicit DisplayRig(platform::DisplayMode desktop = {1024, 768, 32, 60}) {
        app.mWidth = 800;
        app.mHeight = 600;
        auto made = std::make_unique<platform::HeadlessDisplay>();
        made->set_desktop_mode(desktop);
        display = made.get();
        app.SetDisplay(std::move(made));
    }

    Lyra::LyraAppBase app;
    platform::HeadlessDisplay* display = nullptr;
    Lyra::DDInterface driver{&app};
};

}  // namespace display_test
