// The one-line text spots: measuring, rendering the line once into its picture, and blitting the
// picture cut to the spot's width or turned by the spot's angle.
#include "lyra/gui/string_spot.hpp"

#include <algorithm>

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"

namespace tolva::lyra {

namespace {
// Space left of and right of the text inside the rendered picture.
constexpr int kLineMargin = 10;
}  // namespace

RenderedLine::RenderedLine() = default;
RenderedLine::~RenderedLine() = default;

bool RenderedLine::set_text(const std::wstring& new_text) {
    // The answer tells the spots whether to measure again; text_size itself is not touched here,
    // so a caller that ignores a true answer keeps the old size.
    if (new_text == text) return false;
    text = new_text;
    drop_cache();
    return true;
}

bool RenderedLine::set_font(Lyra::Font* new_font) {
    if (new_font == font) return false;
    font = new_font;
    drop_cache();
    return true;
}

void RenderedLine::set_color(const Lyra::Color& new_color) {
    color = new_color;
    // The colour is baked into the picture, so the picture has to be rendered again, but the
    // measured size stays valid.
    drop_cache();
}

void RenderedLine::drop_cache() {
    cache_.reset();
}

// Must run after a change of text or font and before picture(), which takes its size from here. A
// text 50 wide measures 70 with both margins; an empty one measures 0 by 0, or 20 by the font's
// height when empty text counts.
void RenderedLine::measure(bool measure_empty_text) {
    text_size = {0, 0};
    if (font == nullptr || (text.empty() && !measure_empty_text)) return;
    text_size = {font->StringWidth(text) + 2 * kLineMargin, font->GetHeight()};
}

Lyra::MemoryImage* RenderedLine::picture() {
    // Rendering happens only while there is no picture, so draws between two changes reuse the
    // same one.
    if (cache_ == nullptr) {
        auto image = std::make_unique<Lyra::MemoryImage>();
        image->Create(text_size.width, text_size.height);
        image->Clear();
        if (font != nullptr && text_size.width > 0 && text_size.height > 0) {
            // Draws into the new picture, not onto the screen. The y passed below is the baseline,
            // so the font's ascent puts the top of the text at the picture's upper edge.
            Lyra::Graphics graphics(image.get());
            // The clip covers the whole picture: the text starts after the left margin, so a clip
            // only as wide as the text would cut off its last characters.
            font->DrawString(&graphics, kLineMargin, font->GetAscent(), text, color,
                             Lyra::Rect(0, 0, text_size.width, text_size.height));
        }
        cache_ = std::move(image);
    }
    return cache_.get();
}

StringSpot::StringSpot() = default;
StringSpot::~StringSpot() = default;

void StringSpot::set_text(const std::wstring& text) {
    // Measured with false, so an empty label has size 0 by 0 and not the width of its margins.
    if (line_.set_text(text)) line_.measure(false);
}

void StringSpot::set_font(Lyra::Font* font) {
    if (line_.set_font(font)) line_.measure(false);
}

void StringSpot::set_color(const Lyra::Color& color) {
    line_.set_color(color);
}

void StringSpot::set_angle(float radians) {
    angle_ = radians;
}

void StringSpot::set_centred() {
    centred_ = true;
}

bool StringSpot::is_centred() const {
    return centred_;
}

Lyra::Font* StringSpot::font() const {
    return line_.font;
}

const std::wstring& StringSpot::text() const {
    return line_.text;
}

math::Dimensions2<int> StringSpot::text_size() const {
    return line_.text_size;
}

void StringSpot::draw(Lyra::Graphics* graphics) {
    // Leaves before picture() is asked for, so no picture is created for a line that has nothing
    // to show.
    if (line_.text.empty() || line_.font == nullptr) return;
    Lyra::MemoryImage* picture = line_.picture();
    // The line is cut at the right, never scaled: a picture 120 wide in a spot 80 wide shows its
    // first 80 pixels.
    const Lyra::Rect source(0, 0, std::min(picture->GetWidth(), dimensions().width), picture->GetHeight());
    int x = position().x;
    // Half of the part actually drawn, so a cut line is centred too: with x at 100 and 80 pixels
    // drawn it starts at 60.
    if (centred_) x -= source.mWidth / 2;
    const int y = position().y;
    if (angle_ != 0.0f) {
        // A turned line is drawn whole, without the source rectangle, and turns about the middle
        // of the full picture.
        graphics->DrawImageRotated(picture, x, y, angle_, picture->GetWidth() / 2, picture->GetHeight() / 2);
    } else if (source.mWidth > 0) {
        graphics->DrawImage(picture, x, y, source);
    }
}

OrientedString::OrientedString() = default;
OrientedString::~OrientedString() = default;

void OrientedString::set_text(const std::wstring& text) {
    // Unlike StringSpot, an empty text is measured here, so with a font set it still reports the
    // font's height and the two margins.
    if (line_.set_text(text)) line_.measure(true);
}

void OrientedString::set_font(Lyra::Font* font) {
    if (line_.set_font(font)) line_.measure(true);
}

void OrientedString::set_color(const Lyra::Color& color) {
    line_.set_color(color);
}

void OrientedString::set_angle(float radians) {
    if (radians == angle_) return;
    angle_ = radians;
    line_.measure(true);
    line_.drop_cache();
}

math::Dimensions2<int> OrientedString::text_size() const {
    return line_.text_size;
}

void OrientedString::draw(Lyra::Graphics* graphics) {
    if (line_.text.empty() || line_.font == nullptr) return;
    Lyra::MemoryImage* picture = line_.picture();
    const Lyra::Rect source(0, 0, std::min(picture->GetWidth(), dimensions().width), picture->GetHeight());
    // A spot with no width yet shows nothing.
    if (source.mWidth <= 0) return;
    // The turning centre is half the cut source, not half the picture: for a visible part of 80 by
    // 16 it is 40, 8, so the line turns about the middle of what is seen.
    graphics->DrawImageRotated(picture, position().x, position().y, angle_, source.mWidth / 2, source.mHeight / 2,
                               &source);
}

}  // namespace tolva::lyra
