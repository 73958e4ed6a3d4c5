// The abstract font every text is measured and drawn through: four vertical metrics and the
// virtual measuring and drawing operations the drawing context and the widgets call. The bitmap
// and system fonts derive from it; the base measures 0 and draws nothing.
#pragma once

#include <string>

#include "engine/support/rect.hpp"
#include "engine/graphics/color.hpp"

namespace Lyra {

class Graphics;

class Font {
public:
    Font() = default;
    Font(const Font& other) = default;
    virtual ~Font() = default;

    // ---- virtual operations, in their table order ----
    virtual int GetAscent();
    virtual int GetAscentPadding();
    virtual int GetDescent();
    virtual int GetHeight();
    virtual int GetLineSpacingOffset();
    virtual int GetLineSpacing();
    virtual int StringWidth(const std::wstring& text);
    // A font that only measures strings gets its character widths from one-character strings.
    virtual int CharWidth(wchar_t ch);
    // The advance of ch when it follows previous (0 at the start of a line); no kerning here.
    virtual int CharWidthKern(wchar_t ch, wchar_t previous);
    // x is where the first character starts, y the baseline, both before the context's
    // translation, which the derived fonts apply.
    virtual void DrawString(Graphics* graphics, int x, int y, const std::wstring& text, const Color& color,
                            const Rect& clipRect);
    // A copy owned by the caller.
    virtual Font* Duplicate() = 0;

    int mAscent = 0;
    // Empty space at the top of the ascent; wrapped text starts its first baseline below it.
    int mAscentPadding = 0;
    int mHeight = 0;
    // Added to the height to give the distance between baselines; may be negative.
    int mLineSpacingOffset = 0;
};

}  // namespace Lyra
