// The tooltip the game uses: a wrapped wide text (a static text) inside the tooltip frame, at most
// a third of the playfield wide unless told otherwise, in the skin's font or, when the skin has
// none, a 14-point system font, optionally answering a click.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lyra/gui/tooltip.hpp"

namespace tolva::lyra {

class StaticText;

class TextTooltip : public Tooltip {
public:
    // An empty text takes the language text of the node's "text"; a text that names a language
    // key takes that key's text.
    TextTooltip(const std::string& skin_path, const std::wstring& text);
    ~TextTooltip() override;

    EventFilterResult wants_event(events::Event& event) override;
    EventResult on_event(events::Event& event) override;

    void set_text(const std::wstring& text);
    std::wstring text() const;
    // 0: a third of the playfield's width.
    void set_max_width(int width);
    void set_text_margins(int left, int top, int right, int bottom);
    void set_on_click(std::function<void()> callback);
    StaticText& text_control();

private:
    struct Impl;
    void relayout();
    std::unique_ptr<Impl> m;
};

std::shared_ptr<TextTooltip> make_text_tooltip(const std::string& skin_path, const std::wstring& text);

}  // namespace tolva::lyra
