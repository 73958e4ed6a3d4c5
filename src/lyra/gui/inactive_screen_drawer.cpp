// The black-and-white drawer: snapshot once per covering, grey conversion, and a fade of the
// grey copy from transparent to opaque over alpha_inc_time seconds.
#include "lyra/gui/inactive_screen_drawer.hpp"

#include <algorithm>

#include "base/timing/profile_timer.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "lyra/gui/basic_screen.hpp"
#include "lyra/screen_capture.hpp"
#include "lyra/gui/skin_access.hpp"

namespace tolva::lyra {

InactiveScreenDrawer::InactiveScreenDrawer(BasicScreen& screen)
    : Control(screen.control(), std::string()), screen_(screen) {}

InactiveScreenDrawer_BlackAndWhite::InactiveScreenDrawer_BlackAndWhite(BasicScreen& screen, const std::string& skin_node)
    : InactiveScreenDrawer(screen),
      alpha_inc_time_(skin_access::get_float(skin_access::Which::common, skin_node, "alpha_inc_time", 1.0f)) {}

InactiveScreenDrawer_BlackAndWhite::~InactiveScreenDrawer_BlackAndWhite() = default;

void InactiveScreenDrawer_BlackAndWhite::update(float seconds) {
    Control::update(seconds);
    update_fade(seconds);
}

void InactiveScreenDrawer_BlackAndWhite::draw(Lyra::Graphics* graphics) {
    Control::draw(graphics);
    draw_grey(graphics);
}

void InactiveScreenDrawer_BlackAndWhite::update_fade(float seconds) {
    if (screen().is_top()) {
        if (grey_image_) {
            grey_image_.reset();
            mark_dirty();
        }
        return;
    }
    if (!grey_image_) {
        ProfileTimer timer("m_screen_image_black_and_white creation");
        std::shared_ptr<Lyra::MemoryImage> snapshot(create_screen_image(screen()));
        convert_to_grey(*snapshot);
        grey_image_ = std::move(snapshot);
        alpha_ = 0.0f;
    }
    // A time of 0 or less shows the grey copy at once rather than dividing by it.
    const float step = alpha_inc_time_ > 0.0f ? seconds * 255.0f / alpha_inc_time_ : 255.0f;
    const float faded = std::min(alpha_ + step, 255.0f);
    // The whole screen shows the fade: it is drawn again while the grey copy comes up.
    if (static_cast<int>(faded) != static_cast<int>(alpha_) || faded == 0.0f) mark_dirty();
    alpha_ = faded;
}

void InactiveScreenDrawer_BlackAndWhite::draw_grey(Lyra::Graphics* graphics) {
    if (!grey_image_) return;
    const int alpha = static_cast<int>(alpha_);
    const Lyra::Color saved_color = graphics->GetColor();
    const bool saved_tint = graphics->GetTintImages();
    graphics->SetColor(Lyra::Color(255, 255, 255, alpha));
    graphics->SetTintImages(true);
    graphics->DrawImage(grey_image_.get(), 0, 0);
    graphics->SetColor(saved_color);
    graphics->SetTintImages(saved_tint);
}

std::shared_ptr<InactiveScreenDrawer> create_inactive_screen_drawer(BasicScreen& screen) {
    const std::string node = screen.name() + "/InactiveScreenDrawer" + "/BlackAndWhite";
    using skin_access::Which;
    if (!skin_access::value_exist_at(Which::common, node, "enabled") ||
        !skin_access::get_bool(Which::common, node, "enabled")) {
        return {};
    }
    auto drawer = std::make_shared<InactiveScreenDrawer_BlackAndWhite>(screen, node);
    // A child is placed in its parent's coordinates: at the root's own position it would sit that
    // far again from the root's corner, off a centred dialog.
    drawer->set_position({0, 0});
    drawer->set_dimensions(screen.control()->dimensions());
    return drawer;
}

void convert_to_grey(Lyra::MemoryImage& image) {
    ProfileTimer timer("convert_to_grey");
    std::uint32_t* bits = image.GetBits();
    const std::size_t count = static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
    for (std::size_t i = 0; i < count; ++i) {
        const Lyra::Color color(static_cast<int>(bits[i]));
        const std::uint32_t m = static_cast<std::uint32_t>((color.mRed + color.mGreen + color.mBlue) / 3);
        bits[i] = static_cast<std::uint32_t>(color.mAlpha) << 24 | m << 16 | m << 8 | m;
    }
    image.OnPixelsChanged();
}

}  // namespace tolva::lyra
