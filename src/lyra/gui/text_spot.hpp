// The spot of a block of text wrapped to its width: escape sequences become characters, the text
// is broken greedily at spaces and line feeds (and inside words too wide for the spot), measured,
// and drawn with line, block and vertical alignment. It can draw only a leading part of its
// characters with a further part faded, which the static text's progressive reveal uses.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/color.hpp"
#include "lyra/gui/basic_spot.hpp"

namespace Lyra {
class Font;
}

namespace tolva::lyra {

class TextSpot : public BasicSpot {
public:
    TextSpot();
    ~TextSpot() override;

    // Turns "\n" into a line feed, "&quot;" into '"' and "\t" into a space; a backslash not
    // followed by one of those letters stays as written.
    static std::wstring unescape(const std::wstring& text);

    // Every character of the given text is visible afterwards.
    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    void set_font(Lyra::Font* font);
    Lyra::Font* font() const;
    void set_color(const Lyra::Color& color);
    Lyra::Color color() const;
    // 0 none (the block alignment applies), 1 each line centred, 2 each line right-aligned.
    void set_line_alignment(int alignment);
    int line_alignment() const;
    // 0 left, 1 the block centred, 2 the block right-aligned.
    void set_block_alignment(int alignment);
    // 0 top, 1 centred, 2 bottom.
    void set_vertical_alignment(int alignment);
    void set_break_long_words(bool on);
    void set_paragraph_offset(math::Point2<int> offset);
    void set_visible_chars(int count);
    void set_fading_chars(int count, float factor);

    // Lays the text out and takes the size of the block.
    void fit();
    math::Dimensions2<int> text_size() const;
    int line_count();
    std::wstring line(int index);
    math::Point2<int> line_offset(int index);

protected:
    void draw(Lyra::Graphics* graphics) override;
    void on_resized() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tolva::lyra
