// What the drawing-context tests share: a destination that writes down every drawing call it
// receives as one line of text, and a font whose characters are boxes of set widths that
// records the pieces it draws.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image.hpp"

namespace graphics_support {

using Calls = std::vector<std::string>;

// Writes position and then size, not edges. Expected strings in the tests are compared character
// by character, so a change of order or spacing here breaks them all.
inline std::string Text(const Lyra::Rect& r) {
    return std::to_string(r.mX) + " " + std::to_string(r.mY) + " " + std::to_string(r.mWidth) + " " +
           std::to_string(r.mHeight);
}

// Alpha is always written for colours other than white, so a test sees when it was lost. The word
// white stands for a colour equal to Color::White, whether it came from an untinted draw or was
// set by the caller.
inline std::string Text(const Lyra::Color& c) {
    if (c == Lyra::Color::White) return "white";
    return std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," + std::to_string(c.mBlue) + "," +
           std::to_string(c.mAlpha);
}

inline std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// A destination of a given size that draws nothing and records each call.
class RecordingImage : public Lyra::Image {
public:
    // Only the inherited size is set. That is enough for a context to derive its clip when this is
    // the destination, and to check source rectangles when it is the picture.
    RecordingImage(int width, int height) {
        mWidth = width;
        mHeight = height;
    }
    // Like the other overrides, this neither clips nor checks its arguments, so the line shows
    // just what the context passed, down to an empty rectangle as "0 0 0 0".
    void FillRect(const Lyra::Rect& rect, const Lyra::Color& color, int drawMode) override {
        Add("FillRect " + Text(rect) + " " + Text(color) + " m" + std::to_string(drawMode));
    }
    void DrawRect(const Lyra::Rect& rect, const Lyra::Color& color, int drawMode) override {
        Add("DrawRect " + Text(rect) + " " + Text(color) + " m" + std::to_string(drawMode));
    }
    void DrawLine(double x1, double y1, double x2, double y2, const Lyra::Color& color,
                  int drawMode) override {
        Add("DrawLine " + Number(x1) + " " + Number(y1) + " " + Number(x2) + " " + Number(y2) + " " +
            Text(color) + " m" + std::to_string(drawMode));
    }
    // The source image is left unnamed and unrecorded, so a record cannot tell two pictures apart
    // except by their source rectangles.
    void Blt(Lyra::Image*, int x, int y, const Lyra::Rect& source, const Lyra::Color& color,
             int drawMode) override {
        Add("Blt " + std::to_string(x) + " " + std::to_string(y) + " src " + Text(source) + " " +
            Text(color) + " m" + std::to_string(drawMode));
    }
    void BltMirror(Lyra::Image*, int x, int y, const Lyra::Rect& source, const Lyra::Color& color,
                   int drawMode) override {
        Add("BltMirror " + std::to_string(x) + " " + std::to_string(y) + " src " + Text(source) + " " +
            Text(color) + " m" + std::to_string(drawMode));
    }
    // The clip is part of the record here because the position arrives uncut; Blt gets no clip, as
    // the context has already cut its source.
    void BltF(Lyra::Image*, float x, float y, const Lyra::Rect& source, const Lyra::Rect& clip,
              const Lyra::Color& color, int drawMode) override {
        Add("BltF " + Number(x) + " " + Number(y) + " src " + Text(source) + " clip " + Text(clip) + " " +
            Text(color) + " m" + std::to_string(drawMode));
    }
    // The word coarse appears only when the flag is set, so an expected line without it also
    // asserts that the flag was false.
    void StretchBlt(Lyra::Image*, const Lyra::Rect& dest, const Lyra::Rect& source, const Lyra::Rect& clip,
                    const Lyra::Color& color, int drawMode, bool coarse) override {
        Add("StretchBlt " + Text(dest) + " src " + Text(source) + " clip " + Text(clip) + " " + Text(color) +
            " m" + std::to_string(drawMode) + (coarse ? " coarse" : ""));
    }
    void StretchBltMirror(Lyra::Image*, const Lyra::Rect& dest, const Lyra::Rect& source,
                          const Lyra::Rect& clip, const Lyra::Color& color, int drawMode,
                          bool coarse) override {
        Add("StretchBltMirror " + Text(dest) + " src " + Text(source) + " clip " + Text(clip) + " " +
            Text(color) + " m" + std::to_string(drawMode) + (coarse ? " coarse" : ""));
    }
    void BltRotated(Lyra::Image*, float x, float y, const Lyra::Rect& source, const Lyra::Rect& clip,
                    const Lyra::Color& color, int drawMode, double angle, float centerX,
                    float centerY) override {
        Add("BltRotated " + Number(x) + " " + Number(y) + " src " + Text(source) + " clip " + Text(clip) +
            " " + Text(color) + " m" + std::to_string(drawMode) + " angle " + Number(angle) + " centre " +
            Number(centerX) + " " + Number(centerY));
    }
    void BltMatrix(Lyra::Image*, float x, float y, const Lyra::Matrix3x3& matrix, const Lyra::Rect& clip,
                   const Lyra::Color& color, int drawMode, const Lyra::Rect& source, bool smooth) override {
        std::string m;
        // Only the first six matrix entries are written; a difference in a later one would go
        // unnoticed.
        for (int k = 0; k < 6; ++k) m += " " + Number(matrix.m[k]);
        Add("BltMatrix " + Number(x) + " " + Number(y) + " matrix" + m + " clip " + Text(clip) + " " +
            Text(color) + " m" + std::to_string(drawMode) + " src " + Text(source) +
            (smooth ? " smooth" : ""));
    }
    void BltTrianglesTex(Lyra::Image*, const Lyra::TriVertex (*triangles)[3], int count,
                         const Lyra::Rect& clip, const Lyra::Color& color, int drawMode, float offsetX,
                         float offsetY, bool smooth) override {
        // The first vertex is read without looking at count, so the caller must pass at least one
        // triangle. Only this vertex and the count are kept; the other vertices do not show.
        Add("BltTrianglesTex first " + Number(triangles[0][0].x) + " " + Number(triangles[0][0].y) +
            " count " + std::to_string(count) + " clip " + Text(clip) + " " + Text(color) + " m" +
            std::to_string(drawMode) + " offset " + Number(offsetX) + " " + Number(offsetY) +
            (smooth ? " smooth" : ""));
    }

    // Public so that tests can compare the list and clear it between steps.
    Calls calls;

private:
    void Add(std::string call) { calls.push_back(std::move(call)); }
};

// Characters are boxes: their widths come from a table (others are 10 wide), pairs may kern, and
// each drawn piece is written down with its untranslated position and colour. Drawing also fills
// the boxes (one pixel narrower than the advance, as tall as the ascent) through the context's
// destination, with the context's translation and the clip given.
class BoxFont : public Lyra::Font {
public:
    // By default the descent is 10 - 8 = 2 and lines are 10 apart, which is why wrapped text in
    // the tests steps its baselines 8, 18, 28.
    BoxFont(int ascent = 8, int height = 10, int ascentPadding = 0, int lineSpacingOffset = 0) {
        mAscent = ascent;
        mHeight = height;
        mAscentPadding = ascentPadding;
        mLineSpacingOffset = lineSpacingOffset;
    }
    int Width(wchar_t ch) const {
        // A lookup with find leaves the table alone; the index operator would insert missing
        // characters and is not allowed in a const method.
        const auto found = widths.find(ch);
        return found != widths.end() ? found->second : 10;
    }
    // Adds plain widths and ignores kerning, so it can differ from a sum over CharWidthKern. With
    // a pair A, V kerned by -10, "AV" is 20 wide here but 10 when added up kerned.
    int StringWidth(const std::wstring& text) override {
        int width = 0;
        for (wchar_t ch : text) width += Width(ch);
        return width;
    }
    int CharWidthKern(wchar_t ch, wchar_t previous) override {
        // The table's key is (previous, current), the reverse of the argument order.
        const auto found = kerning.find({previous, ch});
        return Width(ch) + (found != kerning.end() ? found->second : 0);
    }
    void DrawString(Lyra::Graphics* graphics, int x, int y, const std::wstring& text,
                    const Lyra::Color& color, const Lyra::Rect& clip) override {
        // Each wide character is narrowed by itself, which is faithful only for plain ASCII text.
        std::string narrow(text.begin(), text.end());
        // Recorded before translation and clipping, so empty pieces and pieces that end up wholly
        // clipped are listed too.
        drawn.push_back(narrow + " @" + std::to_string(x) + "," + std::to_string(y) + " " + Text(color));
        // The fraction of the translation is dropped before it is added. y is the baseline, so the
        // box's top lies one ascent above it.
        int penX = x + static_cast<int>(graphics->mTranslateX);
        const int top = y - mAscent + static_cast<int>(graphics->mTranslateY);
        for (wchar_t ch : text) {
            const Lyra::Rect box = Lyra::Rect(penX, top, Width(ch) - 1, mAscent).Intersection(clip);
            if (ch != L' ' && box.mWidth > 0 && box.mHeight > 0)
                graphics->mDestImage->FillRect(box, color, 0);
            // The pen moves on for spaces and clipped characters as well, or the characters after
            // them would shift left.
            penX += Width(ch);
        }
    }
    // The caller owns the copy. It takes the width and kerning tables and the record so far; later
    // draws are noted only in the font that made them.
    Lyra::Font* Duplicate() override { return new BoxFont(*this); }

    std::map<wchar_t, int> widths;
    std::map<std::pair<wchar_t, wchar_t>, int> kerning;
    std::vector<std::string> drawn;
};

}  // namespace graphics_support
