// The drawing context every widget, control, renderer and font draws through: one borrowed
// destination image and a value state (translation, scale, clip, colour, font, draw mode, flags)
// with a stack of saved states. Each draw applies the state and makes one call of the
// destination's drawing operations (image.hpp); text goes through the font (font.hpp).
#pragma once

#include <string>
#include <vector>

#include "engine/support/matrix3x3.hpp"
#include "engine/support/rect.hpp"
#include "engine/support/transform2d.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/image.hpp"

namespace Lyra {

class Font;
struct GlyphCell;

// A rect of a picture to be placed unscaled with its top left at (mX, mY); a glyph of a font may
// come with its prepared cell (glyph_cells.hpp), whose words are that rect's.
struct ImagePlace {
    int mX = 0;
    int mY = 0;
    Rect mSourceRect;
    const GlyphCell* mCell = nullptr;
};

// The copyable value part of a context, saved and restored as a whole by the state stack.
class GraphicsState {
public:
    // Clip (0, 0, 0, 0) and opaque black; whoever builds the state sets the rest.
    GraphicsState() = default;
    GraphicsState(const GraphicsState&) = default;
    GraphicsState& operator=(const GraphicsState&) = default;

    Image* mDestImage = nullptr;  // never null in a context; not owned
    float mTranslateX = 0;
    float mTranslateY = 0;
    float mScaleX = 1.0f;  // scale of the plain image draws only
    float mScaleY = 1.0f;
    float mScaleOriginX = 0;  // destination point that stays fixed under the scale
    float mScaleOriginY = 0;
    Rect mClipRect;  // destination pixels, already translated; right and bottom edges exclusive
    // What ClearClipRect gives the clip back to: the destination, or the part of it a limit left.
    Rect mClipLimit;
    Color mColor;
    Font* mFont = nullptr;  // not owned
    int mDrawMode = 0;      // 0 normal, 1 additive (2 multiply on the 3D road only)
    bool mTintImages = false;
    bool mCoarseStretch = false;
    bool mColorCodes = true;
    bool mSmoothBlend = false;
    bool mIs3D = false;  // the destination is the display's 3D draw target
};

class Graphics : public GraphicsState {
public:
    // Draws nothing, but lets fonts measure through a context made on no image.
    static Image EmptyImage;

    // On no image (null) the context draws into EmptyImage with the clip (0, 0, 0, 0).
    explicit Graphics(Image* destImage = nullptr);
    // The current state only; saved states are not copied.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A heap copy as by the copy constructor, owned by the caller.
    Graphics* Create();

    void PushState();
    // A pop on an empty stack changes nothing.
    void PopState();

    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() { return mFont; }
    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() { return mColor; }
    void SetDrawMode(int drawMode) { mDrawMode = drawMode; }
    int GetDrawMode() { return mDrawMode; }
    // Pixels of the target the caller covers with opaque pixels before anything reads them, in the
    // target's own pixels (Image::SetHiddenPixels); null when done.
    void SetHiddenPixels(const platform::HiddenSpans* hidden) { mDestImage->SetHiddenPixels(hidden); }
    void SetTintImages(bool tintImages) { mTintImages = tintImages; }
    bool GetTintImages() { return mTintImages; }
    void SetCoarseStretch(bool coarseStretch) { mCoarseStretch = coarseStretch; }
    bool GetCoarseStretch() { return mCoarseStretch; }
    void SetSmoothBlend(bool smoothBlend) { mSmoothBlend = smoothBlend; }

    void Translate(int dx, int dy);
    // The clip only ever shrinks: it becomes its intersection with the translated rectangle.
    void ClipRect(int x, int y, int width, int height);
    // Back to the whole destination, or to what LimitClip left of it.
    void ClearClipRect();
    // Clips as ClipRect does, and no ClearClipRect on this context or its copies reaches past it:
    // a frame that draws only a part of the screen again keeps every drawing inside that part.
    void LimitClip(int x, int y, int width, int height);

    // ---- fills and lines (graphics.cpp) ----
    void FillRect(int x, int y, int width, int height);
    void FillRect(const Rect& rect);
    // The outline covers (width + 1) by (height + 1) pixels.
    void DrawRect(int x, int y, int width, int height);
    void DrawRect(const Rect& rect);
    void DrawLine(int x1, int y1, int x2, int y2);
    // Cuts a translated segment to the clip; false when nothing is left. The segment may come
    // back running the other way.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2);

    // ---- images placed, stretched and mirrored (graphics.cpp) ----
    void DrawImage(Image* image, int x, int y);
    void DrawImage(Image* image, int x, int y, const Rect& sourceRect);
    // Each place drawn as DrawImage(image, x, y, sourceRect) draws it, in order; a surface image
    // draws a white normal run of them under one lock with the picture's tables fetched once.
    void DrawImages(Image* image, const ImagePlace* places, int count);
    void DrawImageFlipped(Image* image, int x, int y, const Rect& sourceRect, bool mirror);
    void DrawImage(Image* image, int x, int y, int width, int height);
    void DrawImage(Image* image, const Rect& destRect, const Rect& sourceRect);
    void DrawImageFlipped(Image* image, const Rect& destRect, const Rect& sourceRect, bool mirror);
    void DrawImageAtFloat(Image* image, float x, float y);
    void DrawImageAtFloat(Image* image, float x, float y, const Rect& sourceRect);

    // ---- rotated, transformed, triangle and framed draws (graphics_transform.cpp) ----
    // Turned about the source rect's centre (integer halves); no source rect: the whole image.
    void DrawImageRotated(Image* image, int x, int y, double angle, const Rect* sourceRect = nullptr);
    // Turned about the exact centre (halves in float).
    void DrawImageRotated(Image* image, float x, float y, double angle, const Rect* sourceRect = nullptr);
    // The centre is relative to the source rect's top-left corner.
    void DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                          const Rect* sourceRect = nullptr);
    // x, y is where the source rect's top-left corner lies before the rotation.
    void DrawImageRotated(Image* image, float x, float y, double angle, float centerX, float centerY,
                          const Rect* sourceRect);
    void DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& sourceRect, float x, float y);
    // The whole image through the transform, with the transform's origin landing at (x, y).
    void DrawImageTransform(Image* image, const Transform2D& transform, float x, float y);
    // The same for a source rect, at whole-pixel positions.
    void DrawImageTransformF(Image* image, const Transform2D& transform, const Rect& sourceRect, float x,
                             float y);
    void DrawImageTransformHelper(Image* image, const Transform2D& transform, const Rect& sourceRect, float x,
                                  float y, bool subPixel);
    // The vertices are passed untranslated, with the translation as the offset.
    void DrawTrianglesTex(Image* texture, const TriVertex (*triangles)[3], int triangleCount);
    // Nine parts: corners as they are, edges and centre tiled to fill the destination.
    void DrawImageFrame(const Rect& sourceRect, const Rect& destRect, Image* image);
    void DrawImageFrame(const Rect& destRect, Image* image);

    // ---- text (graphics_text.cpp); positions are untranslated, y is the baseline ----
    // No colour codes; nothing without a font.
    void DrawString(const std::wstring& text, int x, int y);
    // Draws (when draw is set) or measures the characters start .. start + length - 1 (length
    // below 0: to the end) with caret colour codes. Justification 0 centres in width, 1 aligns
    // right, anything else starts at x. oldColor is packed ARGB, -1 for the current colour.
    // Returns the width. Leaves the colour the last drawn code set.
    int DrawCodedString(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                        int start, int length, int oldColor);
    // As DrawCodedString, cut at limit; -1 when nothing of the line lies before the limit.
    int DrawWrappedLine(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                        int start, int length, int oldColor, int limit);
    // Word-wraps text into box's width from its top; lineSpacing -1 takes the font's. length
    // below 0 draws all. lastLineWidth, when given, is where the first line starts and receives
    // the last line's width. Returns the height of the text; the colour is restored.
    int DrawWrappedText(const Rect& box, const std::wstring& text, int lineSpacing, int justification,
                        int* widestLine = nullptr, int length = -1, int* lastLineWidth = nullptr);
    // The height DrawWrappedText gives at this width, measured on a scratch context.
    int GetWrappedTextHeight(int width, const std::wstring& text, int lineSpacing, int* widestLine = nullptr);

    // Where a picture drawn at (x, y) lands on the target: v + translation, truncated toward zero.
    int TranslatedX(int x) const { return TranslatedCoordinate(x, mTranslateX); }
    int TranslatedY(int y) const { return TranslatedCoordinate(y, mTranslateY); }

    std::vector<GraphicsState> mStateStack;

private:
    // A coordinate near the int range's edge (a huge width from a font file) plus the translation
    // would leave the range as a float: held at the edges, as the drawing clips it away anyway.
    static int TranslatedCoordinate(int value, float translation) {
        const float moved = static_cast<float>(value) + translation;
        if (!(moved == moved)) return value;
        if (moved >= 2147483648.0f) return 2147483647;
        if (moved < -2147483648.0f) return -2147483647 - 1;
        return static_cast<int>(moved);
    }
    // The colour images are drawn with: the tint when tinting, else opaque white.
    const Color& ImageColor() const;
    // Places sourceRect unscaled at (x, y), cutting both to the clip.
    void DrawUnscaled(Image* image, int x, int y, const Rect& sourceRect);
    // Whether DrawImages may hand the places to the target's blit uncut: nothing moves them, the
    // clip holds the whole target and every rect lies within the picture.
    bool PlacesGoAsTheyAre(const Image& target, const Image* image, const ImagePlace* places,
                           int count) const;
};

}  // namespace Lyra
