// The text tooltip: its text, font and colour from the skin, and its layout (the text wrapped
// within the maximum width, then the frame around it with the paddings and margins).
#include "lyra/gui/text_tooltip.hpp"

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/sys_font.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/gui/statics.hpp"
#include "lyra/skin.hpp"
#include "platform/codepage.hpp"

namespace tolva::lyra {

namespace {

// The width the text wraps at when no maximum is set: a third of the playfield, never 0.
int default_max_width() {
    // With no application running the width is taken as 800, so the text wraps at 266.
    const int playfield = Lyra::gApplication != nullptr ? Lyra::gApplication->mWidth : 800;
    return playfield > 0 ? playfield / 3 : 1;
}

}  // namespace

// The text is held by shared pointer because set_content shares it with the base class as the
// tooltip's child. fallback_font stays empty unless the skin has no font; it is owned here because
// the text is handed only a raw pointer.
struct TextTooltip::Impl {
    std::shared_ptr<StaticText> text = std::make_shared<StaticText>();
    std::unique_ptr<Lyra::SysFont> fallback_font;
    int margin_left = 0;
    int margin_top = 0;
    int margin_right = 0;
    int margin_bottom = 0;
    int max_width = 0;
    std::function<void()> on_click;
};

TextTooltip::TextTooltip(const std::string& skin_path, const std::wstring& text)
    : Tooltip(skin_path), m(std::make_unique<Impl>()) {
    Skin& main = skin();
    m->text->set_position({padding_left(), padding_top()});
    if (text.empty()) {
        m->text->set_text(main.text(skin_path + "/text"));
    } else {
        // The language table is looked up by a UTF-8 key, so the wide text is converted first; a
        // text that names no key is shown as given.
        const std::string key = platform::wide_to_utf8(text);
        m->text->set_text(main.text_exist(key) ? main.text(key) : text);
    }
    Lyra::Font* font = main.find_font(skin_path + "/font");
    if (font == nullptr) {
        skin_access::report_missing_once("Font", skin_path + "/font", skin_path);
        m->fallback_font = std::make_unique<Lyra::SysFont>(Lyra::gApplication, "SansSerif", 14, 0, false, false, false);
        font = m->fallback_font.get();
    }
    m->text->set_font(font);
    m->text->set_color(main.color(skin_path + "/text"));
    // Measuring needs the text and its font, so the layout comes last.
    relayout();
}

TextTooltip::~TextTooltip() = default;

// Every pass starts again from the full wrap width with height 0, not from the size the last pass
// left, and fit then measures the block.
void TextTooltip::relayout() {
    StaticText& text = *m->text;
    text.set_dimensions({m->max_width != 0 ? m->max_width : default_max_width(), 0});
    text.fit();
    // set_content puts the child at the bare padding and fits the tooltip around it, so the
    // position and size that include the margins must be set after it. With a text 100 wide, side
    // paddings of 8 and side margins of 2, x and r are 10 and the tooltip is 120 wide.
    set_content(m->text);
    const int x = padding_left() + m->margin_left;
    const int y = padding_top() + m->margin_top;
    const int r = padding_right() + m->margin_right;
    const int b = padding_bottom() + m->margin_bottom;
    text.set_position({x, y});
    set_dimensions({text.dimensions().width + x + r, text.dimensions().height + y + b});
}

// Unlike the constructor, this takes the text literally: no language key is looked up, and an
// empty text stays empty.
void TextTooltip::set_text(const std::wstring& text) {
    m->text->set_text(text);
    relayout();
}

std::wstring TextTooltip::text() const {
    return m->text->text();
}

void TextTooltip::set_max_width(int width) {
    m->max_width = width;
    relayout();
}

void TextTooltip::set_text_margins(int left, int top, int right, int bottom) {
    m->margin_left = left;
    m->margin_top = top;
    m->margin_right = right;
    m->margin_bottom = bottom;
    relayout();
}

void TextTooltip::set_on_click(std::function<void()> callback) {
    m->on_click = std::move(callback);
}

// Changing the text's font or content through this reference does not run relayout, so the frame
// keeps its size until one of the setters above does.
StaticText& TextTooltip::text_control() {
    return *m->text;
}

// Only the event's type is checked here; position and earlier handling are left to on_event.
EventFilterResult TextTooltip::wants_event(events::Event& event) {
    return EventFilterResult(dynamic_cast<SelectPressEvent*>(&event) != nullptr);
}

EventResult TextTooltip::on_event(events::Event& event) {
    auto* press = dynamic_cast<SelectPressEvent*>(&event);
    if (press == nullptr || event.handler() != nullptr || !hit_test(press->position())) return {};
    // Without a callback the press is not reported as handled.
    if (!m->on_click) return {};
    m->on_click();
    return EventResult(true);
}

std::shared_ptr<TextTooltip> make_text_tooltip(const std::string& skin_path, const std::wstring& text) {
    return std::make_shared<TextTooltip>(skin_path, text);
}

}  // namespace tolva::lyra
