// The multi-line text spot: escape processing, the greedy word wrap into line records, the block's
// measurement and the aligned, partly faded drawing of the lines.
#include "lyra/gui/text_spot.hpp"

#include <vector>

#include "base/values/int_bounds.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"

namespace tolva::lyra {

namespace {

constexpr wchar_t kSpace = 32;
constexpr wchar_t kLineFeed = 10;

// One wrapped line without the space or line feed that ended it. Its offset holds the indent in x
// and the extra gap above the line in y.
struct Line {
    std::wstring text;
    math::Point2<int> offset;
};

// The substring text[first .. last], empty when last < first.
std::wstring part(const std::wstring& text, int first, int last) {
    // Two line feeds in a row ask for such an empty range, for example first 4 and last 3, and so
    // give an empty line.
    if (last < first) return {};
    return text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
}

}  // namespace

struct TextSpot::Impl {
    std::wstring text;
    Lyra::Font* font = nullptr;
    Lyra::Color color{0, 0, 0, 255};
    // In each of the three alignments 1 centres and 2 moves to the right or bottom edge; other
    // values leave the text at the left or top.
    int line_alignment = 0;
    int block_alignment = 0;
    int vertical_alignment = 0;
    int visible_chars = 0;
    int fading_chars = 0;
    float fade_factor = 0.5f;
    math::Dimensions2<int> text_size{0, 0};
    bool break_long_words = true;
    math::Point2<int> paragraph_offset{0, 0};
    // The wrapped lines are kept between draws, and an empty vector means that layout has to run.
    // A change that alters the wrapping, such as a new text, font or size, must therefore clear
    // it; colour and alignment are applied while drawing.
    std::vector<Line> lines;

    void layout(int width);
    void measure();
    int line_x(const std::wstring& line, int spot_x, int spot_width) const;
};

// Greedy wrap: last is the index of the last character already used up, space the latest space in
// the current line or -1, consumed the count of characters used. With 10 pixels per character and
// a width of 50, "ab cd ef" overflows at the second space. "ab cd" becomes a line, consumed is 6,
// and "ef" follows as the last line.
void TextSpot::Impl::layout(int width) {
    lines.clear();
    text_size = {0, 0};
    if (font == nullptr) return;
    const int count = static_cast<int>(text.size());
    // The first line gets the paragraph indent but no gap above it; the gap is for paragraphs that
    // follow a line feed.
    math::Point2<int> offset(paragraph_offset.x, 0);
    int last = -1;
    int space = -1;
    int consumed = 0;
    for (int i = 0; i < count; ++i) {
        const wchar_t ch = text[static_cast<std::size_t>(i)];
        // Noted before the width is checked, so a space that itself overflows can be the place to
        // break.
        if (ch == kSpace) space = i;
        if (ch == kLineFeed) {
            const std::wstring line = part(text, last + 1, i - 1);
            lines.push_back({line, offset});
            offset = paragraph_offset;
            // The extra one is the line feed, which is used up but stored in no line.
            consumed += static_cast<int>(line.size()) + 1;
            last = i;
            space = -1;
            continue;
        }
        // The line is measured from its start at each character, with its indent, because a
        // string's width can differ from the sum of its characters' widths through kerning.
        const int w = offset.x + font->StringWidth(part(text, last + 1, i));
        if (w > width && space != -1) {
            // The break goes back to the latest space, which is dropped. The characters after it
            // need no second pass: the next measurement starts at last + 1 and takes them in.
            const std::wstring line = part(text, last + 1, space - 1);
            lines.push_back({line, offset});
            consumed += static_cast<int>(line.size()) + 1;
            last = space;
            space = -1;
            offset = {0, 0};
        } else if (w > width && break_long_words) {
            // No space to break at, so the word is cut before the character that overflowed. That
            // character starts the next line and nothing is dropped, hence no extra one in
            // consumed.
            const std::wstring line = part(text, last + 1, i - 1);
            lines.push_back({line, offset});
            consumed += static_cast<int>(line.size());
            last = i - 1;
            offset = {0, 0};
        } else if (w <= width && i == count - 1) {
            // The text ends within the width, so the current line is closed here.
            const std::wstring line = part(text, last + 1, i);
            lines.push_back({line, offset});
            consumed += static_cast<int>(line.size());
            offset = {0, 0};
        }
    }
    // Picks up what the loop left open when the final character overflowed. "abcdef" at 10 pixels
    // each and a width of 50 gives "abcde" in the loop and "f" here. A word too wide that may not
    // be broken also ends up here whole.
    if (consumed < count) lines.push_back({text.substr(static_cast<std::size_t>(consumed)), offset});
    measure();
}

void TextSpot::Impl::measure() {
    int widest = 0;
    int height = 0;
    for (const Line& line : lines) {
        widest = std::max(widest, line.offset.x + font->StringWidth(line.text));
        height += line.offset.y + font->GetHeight() + font->GetLineSpacingOffset();
    }
    // Line spacing counts only between lines, so the one after the last line is taken back: three
    // lines of height 12 with spacing 2 and no gaps give 3 * 14 - 2 = 40.
    if (!lines.empty()) height -= font->GetLineSpacingOffset();
    text_size = {widest, height};
}

// Line alignment goes first and places each line by its own width. Block alignment uses the widest
// line for all, so they share one left edge: a block 120 wide in a spot 200 wide starts 40 pixels
// in. The caller adds the line's indent.
int TextSpot::Impl::line_x(const std::wstring& line, int spot_x, int spot_width) const {
    if (line_alignment == 1) return spot_x + (spot_width - font->StringWidth(line)) / 2;
    if (line_alignment == 2) return spot_x + spot_width - font->StringWidth(line);
    if (block_alignment == 1) return spot_x + (spot_width - text_size.width) / 2;
    if (block_alignment == 2) return spot_x + spot_width - text_size.width;
    return spot_x;
}

TextSpot::TextSpot() : m(std::make_unique<Impl>()) {}
TextSpot::~TextSpot() = default;

std::wstring TextSpot::unescape(const std::wstring& text) {
    // One forward pass gives what repeating each replacement from the start would: no
    // replacement can make a new occurrence with the characters before it.
    static const std::wstring quote = L"&quot;";
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        // These are the two typed characters, a backslash and an n, not a line feed. A backslash
        // at the very end, or before another letter, is kept.
        if (ch == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            out += kLineFeed;
            ++i;
        } else if (ch == L'\\' && i + 1 < text.size() && text[i + 1] == L't') {
            // The tab escape becomes a single space, so layout can also break a line there.
            out += kSpace;
            ++i;
        } else if (ch == L'&' && text.compare(i, quote.size(), quote) == 0) {
            out += L'"';
            // Steps over all but one of the six characters; the loop's own increment takes the
            // last.
            i += quote.size() - 1;
        } else {
            out += ch;
        }
    }
    return out;
}

void TextSpot::set_text(const std::wstring& text) {
    m->text = unescape(text);
    m->lines.clear();
    // The raw length is never below the unescaped one, so the whole text is visible: a raw length
    // of 4 with one line feed escape leaves 3 characters.
    m->visible_chars = static_cast<int>(text.size());
}

const std::wstring& TextSpot::text() const {
    return m->text;
}

void TextSpot::set_font(Lyra::Font* font) {
    m->font = font;
    m->lines.clear();
}

Lyra::Font* TextSpot::font() const {
    return m->font;
}

void TextSpot::set_color(const Lyra::Color& color) {
    m->color = color;
}

Lyra::Color TextSpot::color() const {
    return m->color;
}

void TextSpot::set_line_alignment(int alignment) {
    m->line_alignment = alignment;
}

int TextSpot::line_alignment() const { return m->line_alignment; }

void TextSpot::set_block_alignment(int alignment) {
    m->block_alignment = alignment;
}

void TextSpot::set_vertical_alignment(int alignment) {
    m->vertical_alignment = alignment;
}

void TextSpot::set_break_long_words(bool on) {
    m->break_long_words = on;
}

void TextSpot::set_paragraph_offset(math::Point2<int> offset) {
    m->paragraph_offset = offset;
}

void TextSpot::set_visible_chars(int count) {
    m->visible_chars = count;
}

void TextSpot::set_fading_chars(int count, float factor) {
    m->fading_chars = count;
    m->fade_factor = factor;
}

void TextSpot::fit() {
    // The wrap uses the width the spot has now and must come before the resize, which takes over
    // the measured block. Without a font the block, and so the spot, is 0 by 0.
    if (m->lines.empty()) m->layout(dimensions().width);
    set_dimensions(m->text_size);
}

math::Dimensions2<int> TextSpot::text_size() const {
    // The size found by the last layout; asking for it does not start one, so it is 0 by 0 before
    // the first.
    return m->text_size;
}

int TextSpot::line_count() {
    // Wraps on demand, so lines can be asked for before the first draw. line and line_offset rely
    // on this: their range check calls line_count, which fills the vector they then index.
    if (m->lines.empty() && !m->text.empty()) m->layout(dimensions().width);
    return static_cast<int>(m->lines.size());
}

std::wstring TextSpot::line(int index) {
    if (index < 0 || index >= line_count()) return {};
    return m->lines[static_cast<std::size_t>(index)].text;
}

math::Point2<int> TextSpot::line_offset(int index) {
    if (index < 0 || index >= line_count()) return {0, 0};
    return m->lines[static_cast<std::size_t>(index)].offset;
}

void TextSpot::on_resized() {
    // The line breaks depend on the width, so the next use has to wrap again.
    m->lines.clear();
}

void TextSpot::draw(Lyra::Graphics* graphics) {
    Lyra::Font* font = m->font;
    if (m->text.empty() || font == nullptr) return;
    const math::Rect<int> area = rect();
    // Has to come before the vertical alignment below, which needs the measured height.
    if (m->lines.empty()) m->layout(area.width());
    // y is the baseline of the current line, not its top.
    int y = area.top() + font->GetAscent();
    if (m->vertical_alignment == 1) y += (area.height() - m->text_size.height) / 2;
    if (m->vertical_alignment == 2) y += area.height() - m->text_size.height;
    // Held within reach, so the clip's far edge still fits an int however far the skin placed the spot.
    const Lyra::Rect clip(math::coordinate_of(static_cast<float>(area.left()) + graphics->mTranslateX),
                          math::coordinate_of(static_cast<float>(area.top()) + graphics->mTranslateY),
                          area.width() + 1, area.height() + 1);
    // Local copies that count down from line to line. Only characters stored in lines count, not
    // the dropped spaces and line feeds: with 3 visible, the lines "ab" and "cd" show "ab" and
    // "c".
    int visible = m->visible_chars;
    int fading = m->fading_chars;
    Lyra::Color faded = m->color;
    // Only the alpha is scaled, so the fading characters keep their colour: alpha 200 at factor
    // 0.5 is drawn with 100.
    faded.mAlpha = static_cast<int>(static_cast<float>(faded.mAlpha) * m->fade_factor);
    for (const Line& line : m->lines) {
        if (visible <= 0 && fading <= 0) break;
        y += line.offset.y;
        std::wstring rest = line.text;
        // Placed by the width of the full line, so a centred or right-aligned line does not shift
        // while it is being revealed.
        int x = line.offset.x + m->line_x(rest, area.left(), area.width());
        if (visible > 0) {
            if (visible < static_cast<int>(rest.size())) {
                const std::wstring shown = rest.substr(0, static_cast<std::size_t>(visible));
                font->DrawString(graphics, x, y, shown, m->color, clip);
                // The next character's own advance is in the string width already; its kerning
                // against the last drawn one is not.
                const wchar_t next = rest[shown.size()];
                x += font->StringWidth(shown) + font->CharWidthKern(next, shown.back()) - font->CharWidth(next);
                rest.erase(0, shown.size());
                visible = 0;
            } else {
                font->DrawString(graphics, x, y, rest, m->color, clip);
                visible -= static_cast<int>(rest.size());
                rest.clear();
            }
        }
        // Fading starts only where the full characters end and may run on into the next line. With
        // 3 visible and 4 fading, "abcdef" shows "abc" in full and "def" faded, and the fourth
        // faded character is the first of the next line.
        if (visible <= 0 && fading > 0 && !rest.empty()) {
            if (fading < static_cast<int>(rest.size())) {
                font->DrawString(graphics, x, y, rest.substr(0, static_cast<std::size_t>(fading)), faded, clip);
                fading = 0;
            } else {
                font->DrawString(graphics, x, y, rest, faded, clip);
                fading -= static_cast<int>(rest.size());
            }
        }
        y += font->GetHeight() + font->GetLineSpacingOffset();
    }
}

}  // namespace tolva::lyra
