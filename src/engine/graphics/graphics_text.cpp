// The drawing context's text: plain strings through the font, single lines with caret colour
// codes and justification, and word-wrapped paragraphs laid out in a box and measured. The font
// (font.hpp) measures and draws; this file only lays out.
#include "engine/graphics/graphics.hpp"

#include <algorithm>

#include "engine/graphics/font.hpp"

namespace Lyra {

namespace {

constexpr wchar_t kCodeMark = L'^';
// A colour code is the caret, six characters and one closing character of any kind.
constexpr int kCodeLength = 8;

int HexDigitValue(wchar_t ch) {
    if (ch >= L'0' && ch <= L'9') return ch - L'0';
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    return 0;  // malformed digits read as 0, never rejected
}

// The packed colour named by the six characters after the caret at codeStart.
int CodeColorValue(const std::wstring& text, std::size_t codeStart, int oldColor) {
    if (text[codeStart + 1] == L'o') return text.compare(codeStart + 1, 6, L"oldclr") == 0 ? oldColor : 0;
    int value = 0;
    for (int k = 0; k < 6; ++k) value |= HexDigitValue(text[codeStart + 1 + k]) << (4 * (5 - k));
    return value;
}

}  // namespace

void Graphics::DrawString(const std::wstring& text, int x, int y) {
    if (mFont == nullptr) return;
    // Copies: a font that changes this context's colour or clip while it draws (per glyph layer,
    // say) must still see the values it was asked to draw with.
    const Color color = mColor;
    const Rect clip = mClipRect;
    mFont->DrawString(this, x, y, text, color, clip);
}

int Graphics::DrawCodedString(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                              int start, int length, int oldColor) {
    // Laying out text needs a font; without one there is nothing to measure or draw.
    if (mFont == nullptr) return 0;
    if (oldColor == -1) oldColor = mColor.ToInt();
    if (draw && (justification == 0 || justification == 1)) {
        const int measured = DrawCodedString(text, x, y, width, -1, false, start, length, oldColor);
        x += justification == 0 ? (width - measured) / 2 : width - measured;
    }
    const long long textLength = static_cast<long long>(text.size());
    long long end = static_cast<long long>(start) + length;
    if (length < 0 || end > textLength) end = textLength;

    std::wstring pending;
    int advance = 0;
    // A negative start would read before the text; it starts at the first character instead.
    long long i = std::max(start, 0);
    while (i < end) {
        const wchar_t ch = text[static_cast<std::size_t>(i)];
        if (ch != kCodeMark || !mColorCodes) {
            pending += ch;
            ++i;
            continue;
        }
        if (i + 1 < end && text[static_cast<std::size_t>(i + 1)] == kCodeMark) {
            pending += kCodeMark;
            i += 2;
            continue;
        }
        // A caret without a whole code after it ends the text.
        if (i > end - kCodeLength) break;
        const int value = CodeColorValue(text, static_cast<std::size_t>(i), oldColor);
        if (draw) {
            DrawString(pending, x + advance, y);
            mColor = Color((value >> 16) & 255, (value >> 8) & 255, value & 255, mColor.mAlpha);
        }
        // Pieces are measured on their own: no kerning across a code.
        advance += mFont->StringWidth(pending);
        pending.clear();
        i += kCodeLength;
    }
    if (draw) DrawString(pending, x + advance, y);
    return advance + mFont->StringWidth(pending);
}

int Graphics::DrawWrappedLine(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                              int start, int length, int oldColor, int limit) {
    if (static_cast<long long>(limit) < static_cast<long long>(start) + length) {
        length = limit - start;
        if (length < 1) return -1;
    }
    return DrawCodedString(text, x, y, width, justification, draw, start, length, oldColor);
}

int Graphics::DrawWrappedText(const Rect& box, const std::wstring& text, int lineSpacing, int justification,
                              int* widestLine, int length, int* lastLineWidth) {
    if (mFont == nullptr) return 0;
    const Color saved = mColor;
    // The paragraph's own colour, with an opaque alpha byte cleared so that it never reads as -1
    // ("the current colour") when a line is drawn; the codes keep the current alpha anyway.
    int oldColor = saved.ToInt();
    if (((static_cast<unsigned>(oldColor) >> 24) & 255) == 255) oldColor &= 0x00FFFFFF;
    const int textLength = static_cast<int>(text.size());
    if (length < 0) length = textLength;

    Font* font = mFont;
    int baseline = font->GetAscent() - font->GetAscentPadding();
    if (lineSpacing == -1) lineSpacing = font->GetLineSpacing();

    int i = 0;
    int lineStart = 0;
    int running = 0;
    wchar_t previous = 0;
    int breakAt = -1;
    int widest = 0;
    int indent = 0;
    wchar_t lastExamined = 0;
    if (lastLineWidth != nullptr) indent = running = *lastLineWidth;

    while (i < textLength) {
        wchar_t ch = text[static_cast<std::size_t>(i)];
        lastExamined = ch;
        if (ch == kCodeMark && mColorCodes && i + 1 < textLength) {
            if (text[static_cast<std::size_t>(i + 1)] == kCodeMark) {
                ++i;  // the second caret is measured as the one drawn
            } else {
                i += kCodeLength;  // codes take no room
                continue;
            }
        }
        if (ch == L' ') breakAt = i;
        if (ch == L'\n') {
            running = box.mWidth + 1;
            breakAt = i;
            ++i;
        }
        running += font->CharWidthKern(ch, previous);
        previous = ch;
        if (running <= box.mWidth) {
            ++i;
            continue;
        }

        int lineWidth = 0;
        if (breakAt != -1) {
            // Lines that end at a space are skipped when they lie outside the clip by more than a
            // line; lines cut inside a word are always handed on, and the destination clips them.
            const int lineY = static_cast<int>(static_cast<float>(box.mY + baseline) + mTranslateY);
            if (lineY >= mClipRect.mY && lineY < mClipRect.mY + mClipRect.mHeight + lineSpacing)
                DrawWrappedLine(text, box.mX + indent, box.mY + baseline, box.mWidth, justification, true,
                                lineStart, breakAt - lineStart, oldColor, length);
            lineWidth = running + indent;
            if (lineWidth < 0) break;
            i = breakAt + 1;
            if (ch != L'\n')
                while (i < textLength && text[static_cast<std::size_t>(i)] == L' ') ++i;
        } else {
            if (i < lineStart + 1) ++i;  // a line holds at least one character
            lineWidth = DrawWrappedLine(text, box.mX + indent, box.mY + baseline, box.mWidth, justification,
                                        true, lineStart, i - lineStart, oldColor, length);
            if (lineWidth < 0) break;
            if (lastLineWidth != nullptr) *lastLineWidth = lineWidth;
        }
        widest = std::max(widest, lineWidth);
        lineStart = i;
        breakAt = -1;
        running = 0;
        previous = 0;
        indent = 0;
        baseline += lineSpacing;
    }

    if (lineStart < textLength) {
        const int lineWidth =
            DrawWrappedLine(text, box.mX + indent, box.mY + baseline, box.mWidth, justification, true,
                            lineStart, textLength - lineStart, oldColor, length);
        if (lineWidth >= 0) {
            widest = std::max(widest, lineWidth);
            if (lastLineWidth != nullptr) *lastLineWidth = lineWidth;
            baseline += lineSpacing;
        }
    } else if (lastExamined == L'\n') {
        // A text ending in a newline has one more, empty line.
        baseline += lineSpacing;
        if (lastLineWidth != nullptr) *lastLineWidth = 0;
    }

    mColor = saved;
    if (widestLine != nullptr) *widestLine = widest;
    return font->GetDescent() + baseline - lineSpacing;
}

int Graphics::GetWrappedTextHeight(int width, const std::wstring& text, int lineSpacing, int* widestLine) {
    // A scratch context on no image: it measures through the font and draws nothing, and it reads
    // colour codes whatever this context's setting.
    Graphics scratch(nullptr);
    scratch.SetFont(mFont);
    return scratch.DrawWrappedText(Rect(0, 0, width, 0), text, lineSpacing, -1, widestLine, -1, nullptr);
}

}  // namespace Lyra
