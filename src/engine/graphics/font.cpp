// The base font's defaults: metrics read from the fields, character widths measured as
// one-character strings, and an empty string width and drawing for fonts that add nothing.
#include "engine/graphics/font.hpp"

namespace Lyra {

int Font::GetAscent() {
    return mAscent;
}
int Font::GetAscentPadding() {
    return mAscentPadding;
}
int Font::GetDescent() {
    return mHeight - mAscent;
}
int Font::GetHeight() {
    return mHeight;
}
int Font::GetLineSpacingOffset() {
    return mLineSpacingOffset;
}
int Font::GetLineSpacing() {
    return mHeight + mLineSpacingOffset;
}

int Font::StringWidth(const std::wstring&) {
    return 0;
}

int Font::CharWidth(wchar_t ch) {
    return StringWidth(std::wstring(1, ch));
}

int Font::CharWidthKern(wchar_t ch, wchar_t) {
    return CharWidth(ch);
}

void Font::DrawString(Graphics*, int, int, const std::wstring&, const Color&, const Rect&) {}

}  // namespace Lyra
