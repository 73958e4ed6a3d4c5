// The text and picture statics: loading from their skin nodes (a missing font or picture is
// reported once and the static shows nothing of it), drawing through their spots and the static
// text's progressive reveal.
#include "lyra/gui/statics.hpp"

#include "engine/graphics/image.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/property_holders.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

namespace {

// The font of the node's "font" child: named by its "id", else the resource of the child's path.
Lyra::Font* node_font(const std::string& skin_path, bool report) {
    Skin& main = skin();
    const std::string font_node = skin_path + "/font";
    Lyra::Font* font = nullptr;
    try {
        font = main.font_by_id(font_node);
    } catch (const std::exception&) {
        font = nullptr;  // an "id" naming no font: reported below like a missing resource
    }
    // Reached both when the id lookup threw and when it returned null. This call stands outside
    // the try, so an exception from it goes on to the caller.
    if (font == nullptr) font = main.find_font(font_node);
    if (font == nullptr && report) skin_access::report_missing_once("Font", font_node, skin_path);
    return font;
}

}  // namespace

// ---- StaticString ----

StaticString::StaticString() = default;

StaticString::StaticString(const std::string& skin_path) : BasicStatic(skin_path) {
    load(skin_path);
}

StaticString::StaticString(Control* parent, const std::string& skin_path) : BasicStatic(parent, skin_path) {
    load(skin_path);
}

StaticString::StaticString(Control* parent) : BasicStatic(parent, std::string()) {}

StaticString::~StaticString() = default;

void StaticString::load(const std::string& skin_path) {
    // A static built without a node has an empty path; its spot then keeps its defaults until the
    // setters fill it.
    if (skin_path.empty()) return;
    Skin& main = skin();
    spot_.set_dimensions(dimensions());
    spot_.set_text(main.text(skin_path));
    spot_.set_font(node_font(skin_path, true));
    spot_.set_color(main.color(skin_path));
}

void StaticString::draw(Lyra::Graphics* graphics) {
    spot_.render(graphics);
}

void StaticString::adjust_dimensions(math::Dimensions2<int>&) {
    // StringSpot::draw cuts the line at the spot's width, so the spot gets the measured size,
    // margins included, and the size passed in is left as it was.
    spot_.set_dimensions(spot_.text_size());
}

void StaticString::set_text(const std::wstring& text) {
    spot_.set_text(text);
}

void StaticString::set_font(Lyra::Font* font) {
    spot_.set_font(font);
}

void StaticString::set_color(const Lyra::Color& color) {
    spot_.set_color(color);
}

Lyra::Font* StaticString::font() const {
    return spot_.font();
}

math::Dimensions2<int> StaticString::text_size() const {
    return spot_.text_size();
}

void StaticString::centre() {
    spot_.set_centred();
    spot_.set_position({dimensions().width / 2, spot_.position().y});
}

// ---- StaticImage ----

StaticImage::StaticImage(const std::string& skin_path) : BasicStatic(skin_path), path_(skin_path) {
    load();
}

StaticImage::StaticImage(Control* parent, const std::string& skin_path)
    : BasicStatic(parent, skin_path), path_(skin_path) {
    load();
}

StaticImage::StaticImage(Control* parent) : BasicStatic(parent, std::string()) {}

StaticImage::~StaticImage() = default;

void StaticImage::load() {
    if (path_.empty()) return;
    Skin& main = skin();
    std::shared_ptr<Lyra::Image> cached = main.node_image(path_);
    // The skin's image cache is asked first and the resource manager only when the cache has
    // nothing under the path.
    Lyra::Image* image = cached != nullptr ? cached.get() : main.load_image(path_);
    // path_ is the picture looked for and skin_path() the node the control was built from; the two
    // differ once set_image_path has changed the path.
    if (image == nullptr) skin_access::report_missing_once("Image", path_, skin_path());
    // A null picture is passed on as well, so after a failed load the spot does not go on showing
    // the previous one.
    spot_.set_image(image);
    spot_.set_dimensions(dimensions());
}

// The new picture is fitted to the control's present size, whereas set_image makes the control
// take the picture's size.
void StaticImage::set_image_path(const std::string& path) {
    if (path == path_) return;
    path_ = path;
    load();
}

void StaticImage::set_image(Lyra::Image* image) {
    spot_.set_image(image);
    // Clearing the picture with null leaves the control's size as it was.
    if (image != nullptr) set_dimensions({image->GetWidth(), image->GetHeight()});
}

void StaticImage::draw(Lyra::Graphics* graphics) {
    spot_.render(graphics);
}

void StaticImage::on_resized() {
    BasicStatic::on_resized();
    spot_.set_dimensions(dimensions());
}

// ---- StaticText ----

StaticText::StaticText() = default;

StaticText::StaticText(const std::string& skin_path) : BasicStatic(skin_path) {
    load(skin_path);
}

StaticText::StaticText(Control* parent, const std::string& skin_path) : BasicStatic(parent, skin_path) {
    load(skin_path);
}

StaticText::StaticText(Control* parent) : BasicStatic(parent, std::string()) {}

StaticText::~StaticText() = default;

void StaticText::load(const std::string& skin_path) {
    if (skin_path.empty()) return;
    Skin& main = skin();
    // Editing mode replaces the normal load altogether: the size comes from the property holder,
    // and font and colour arrive through its updaters.
    if (static_text_editing()) {
        // The editor owns font and colour; the text itself is not loaded in this mode.
        property_holder_ = std::make_unique<PropertyControlHolder>(*this, skin_path, false);
        // The updaters capture this and write into spot_. The holder is a member declared after
        // spot_, so it is destroyed first and its updaters do not outlive the spot.
        property_holder_->property(
            "font", "", make_string_updater([this](const std::string& id) { spot_.set_font(skin().find_font(id)); }));
        property_holder_->get_color("color", Lyra::Color(0, 0, 0),
                                    make_color_updater([this](const Lyra::Color& color) { spot_.set_color(color); }));
        const math::Dimensions2<int> size = property_holder_->dimensions();
        spot_.set_dimensions(size);
        set_dimensions(size);
        return;
    }
    // The size is read from the node and given to both the spot, which wraps to its width, and the
    // control.
    const math::Dimensions2<int> size = main.dimensions(skin_path);
    spot_.set_dimensions(size);
    set_dimensions(size);
    // Goes straight to the spot instead of through set_text: during construction no reveal is
    // running that would need a restart.
    spot_.set_text(main.text(skin_path));
    // A static text may go without a font: it then shows nothing, as a missing font reads.
    spot_.set_font(node_font(skin_path, true));
    spot_.set_color(main.color(skin_path));
}

void StaticText::draw(Lyra::Graphics* graphics) {
    spot_.render(graphics);
}

void StaticText::adjust_dimensions(math::Dimensions2<int>& dimensions) {
    spot_.set_dimensions(dimensions);
}

void StaticText::set_text(const std::wstring& text) {
    // The order matters: TextSpot::set_text makes the whole text visible, and restart_reveal then
    // hides it again if a reveal is on. Swapped, the new text would show in full until the next
    // advance_reveal.
    spot_.set_text(text);
    restart_reveal();
}

void StaticText::set_font(Lyra::Font* font) {
    spot_.set_font(font);
}

void StaticText::set_color(const Lyra::Color& color) {
    spot_.set_color(color);
}

void StaticText::fit() {
    // The spot must have the control's width before it fits, because that is the width it wraps
    // to. The control then takes over the size of the wrapped block.
    spot_.set_dimensions(dimensions());
    spot_.fit();
    set_dimensions(spot_.dimensions());
}

void StaticText::start_reveal(int chars_per_step, float seconds_per_step) {
    // Set before restart_reveal, which returns at once while this is false.
    reveal_on_ = seconds_per_step != 0.0f;
    chars_per_step_ = chars_per_step;
    interval_ = seconds_per_step;
    restart_reveal();
}

void StaticText::restart_reveal() {
    if (!reveal_on_) return;
    elapsed_ = 0.0f;
    fraction_ = 0.0f;
    revealed_ = 0;
    // The first group of characters fades in from factor 0 during the first interval, while no
    // character is yet shown in full.
    fading_ = chars_per_step_;
    spot_.set_fading_chars(fading_, 0.0f);
    spot_.set_visible_chars(0);
}

void StaticText::advance_reveal(float seconds) {
    if (!reveal_on_) return;
    elapsed_ += seconds;
    // A negative interval would never be passed; it reveals nothing rather than looping.
    if (interval_ > 0.0f) {
        // A loop, because one long frame can cover several steps. With 2 characters per 0.5
        // seconds and 1.2 seconds elapsed it runs twice: revealed_ grows by 4 and 0.2 seconds stay
        // for the next step.
        while (interval_ < elapsed_) {
            elapsed_ -= interval_;
            revealed_ += chars_per_step_;
        }
    }
    // The time left over, as a share of the interval, is the strength of the fading group: 0.2 of
    // 0.5 seconds gives 0.4.
    fraction_ = interval_ > 0.0f ? elapsed_ / interval_ : 0.0f;
    spot_.set_visible_chars(revealed_);
    spot_.set_fading_chars(fading_, fraction_);
}

bool StaticText::is_reveal_done() const {
    // Counted against the spot's text after its escapes are replaced, line feeds included.
    // revealed_ grows in whole steps and may pass the end, hence >=. An empty text is done at
    // once.
    return revealed_ >= static_cast<int>(spot_.text().size());
}

}  // namespace tolva::lyra
