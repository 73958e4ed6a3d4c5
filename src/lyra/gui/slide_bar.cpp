// The skinned slide bar: its pictures and place from the skin and the percentage bridge from the
// shared slider listener to each bar's callback.
#include "lyra/gui/slide_bar.hpp"

#include "lyra/gui/skin_access.hpp"
#include "lyra/gui/widget_registry.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

namespace {
using Registry = impl::WidgetRegistry<Slidebar, Slidebar::Listener>;

// The cast drops the fraction instead of rounding: 0.756 becomes 75.6 and is reported as 75.
int to_percent(double value) {
    return static_cast<int>(value * 100.0);
}

// A free function, because its result is an argument of the Slider base constructor and is needed
// before the bar itself is built.
Lyra::Image* thumb_picture(const std::string& skin_path) {
    Lyra::Image* thumb = skin().load_image(skin_path + "/thumb");
    // Without a thumb the bar still stands and keeps its value; it only cannot be seen dragged.
    if (thumb == nullptr) skin_access::report_missing_once("Image", skin_path + "/thumb", skin_path);
    return thumb;
}
}  // namespace

struct Slidebar::Impl {
    std::string skin_path;
    std::function<void(int)> callback;

    explicit Impl(std::string path) : skin_path(std::move(path)) {}
};

// The registry gives out the id that the engine slider later hands back in SliderValueChanged,
// which is how one shared listener reaches the right bar.
Slidebar::Slidebar(Lyra::WidgetContainer* parent, const std::string& skin_path)
    : Lyra::Slider(skin().load_image(skin_path + "/track"), thumb_picture(skin_path),
                   Registry::instance().add(this), Registry::instance().listener()),
      m(std::make_unique<Impl>(skin_path)) {
    Skin& main = skin();
    const tolva::math::Point2<int> at = main.position(skin_path);
    const tolva::math::Dimensions2<int> size = main.dimensions(skin_path);
    Resize(at.x, at.y, size.width, size.height);
    // Added last, so the parent receives a bar that already has its place and size from the skin;
    // with a null parent the bar stays unattached.
    if (parent != nullptr) parent->AddWidget(this);
}

Slidebar::Slidebar(Lyra::WidgetContainer* parent, Lyra::Image* track, Lyra::Image* thumb)
    : Lyra::Slider(track, thumb, Registry::instance().add(this), Registry::instance().listener()),
      m(std::make_unique<Impl>(std::string())) {
    if (parent != nullptr) parent->AddWidget(this);
}

Slidebar::~Slidebar() {
    // Forgotten before the Impl goes: the listener reads bar->m without a check, so an id must not
    // lead to a bar whose m is already reset.
    Registry::instance().forget(this);
    m.reset();
}

void Slidebar::Draw(Lyra::Graphics* graphics) {
    Lyra::Slider::Draw(graphics);
}

void Slidebar::set_value(int percent) {
    // The divisor is a double on purpose: 40 gives 0.4, while an integer division would give 0 for
    // each percent from 0 to 99.
    SetValue(percent / 100.0);
}

void Slidebar::set_value(float fraction) {
    SetValue(fraction);
}

int Slidebar::value() const {
    return to_percent(mValue);
}

void Slidebar::set_callback(std::function<void(int)> callback) {
    m->callback = std::move(callback);
}

void Slidebar::Listener::SliderValueChanged(int id, double value) {
    // An id the registry does not know and a bar without a callback are both passed over quietly.
    Slidebar* bar = Registry::instance().find(id);
    if (bar != nullptr && bar->m->callback) bar->m->callback(to_percent(value));
}

}  // namespace tolva::lyra
