// The engine's bitmap font: a per-instance view (point size, scale, tags) of a shared, counted
// FontData. From the view it derives its active layers, the FontData layers that apply, each with
// its glyphs rescaled once into a strip image when the point size or scale asks for it, and the
// font metrics. Measuring and drawing on the active layers are in image_font_draw.cpp.
#pragma once

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/critical_section.hpp"
#include "engine/graphics/font.hpp"
#include "engine/graphics/font_data.hpp"
#include "engine/graphics/glyph_cells.hpp"

namespace Lyra {

class Image;
class LyraAppBase;
class MemoryImage;

// What laying a glyph out at its layer's scale needs besides the pen and the kerning, worked out
// at the glyph's first draw and kept while the scale stays.
struct GlyphLayout {
    bool mMade = false;
    const CharData* mRecord = nullptr;
    int mOffsetX = 0;  // from the pen
    int mRise = 0;     // of the glyph's top above the baseline
    int mAdvance = 0;
    long long mOrder = 0;
    Rect mRect;  // in the strip
};

class ActiveFontLayer {
public:
    using RectPage = std::array<Rect, FontLayer::kPageSize>;
    using LayoutPage = std::array<GlyphLayout, FontLayer::kPageSize>;

    ActiveFontLayer() = default;
    // Own copies of the rectangle tables and of an owned strip.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    FontLayer* mLayer = nullptr;  // owned by the FontData
    // The layer's own image, or a rescaled strip this active layer owns; may be null.
    MemoryImage* mImage = nullptr;
    bool mOwnsImage = false;
    // A page has a table exactly when the layer has that character page.
    std::array<RectPage*, FontLayer::kPageSize> mRectPages{};
    // The glyphs prepared for text drawn normally on the screen, made at the first such draw; a
    // copy of the layer makes its own.
    std::unique_ptr<GlyphCellSet> mCells;
    // The glyphs laid out so far, by character code, at mLayoutScale; a copy of the layer starts
    // without.
    std::array<std::unique_ptr<LayoutPage>, FontLayer::kPageSize> mLayouts;
    double mLayoutScale = 0.0;
};

// One laid-out glyph of a text being drawn.
struct GlyphDrawCommand {
    MemoryImage* mImage = nullptr;
    int mX = 0;
    int mY = 0;
    Rect mSourceRect;
    int mDrawMode = -1;  // -1 keeps the drawing context's mode
    Color mColor;
    const GlyphCell* mCell = nullptr;  // the glyph's prepared cell, when its run may draw from one
    GlyphDrawCommand* mNext = nullptr;
};

class ImageFont : public Font {
public:
    // The scratch every drawing call lays its glyphs out in.
    static constexpr int kGlyphCommandCount = 4096;
    static constexpr int kOrderBuckets = 256;

    // A font from a descriptor file; app loads its images and shows its errors (null: neither).
    ImageFont(LyraAppBase* app, const std::string& path);
    // A font of one image strip, kept alive by the font and its copies, and its widths file.
    ImageFont(std::shared_ptr<Image> strip, const std::string& widthsPath);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    // ---- virtual operations, in their table order ----
    int StringWidth(const std::wstring& text) override;
    int CharWidth(wchar_t ch) override;
    int CharWidthKern(wchar_t ch, wchar_t previous) override;
    void DrawString(Graphics* graphics, int x, int y, const std::wstring& text, const Color& color,
                    const Rect& clipRect) override;
    Font* Duplicate() override;
    virtual void GenerateActiveFontLayers();
    // x is the pen start and y the baseline, before the context's translation; the clip is the
    // context's own. areas, when given, receives one rectangle per glyph; width the pen advance.
    virtual void DrawStringEx(Graphics* graphics, int x, int y, const std::wstring& text, const Color& color,
                              const Rect& clipRect, std::vector<Rect>* areas, int* width);
    virtual void DrawStringEx(Graphics* graphics, int x, int y, const std::string& text, const Color& color,
                              const Rect& clipRect, std::vector<Rect>* areas, int* width);
    virtual int CharWidth(char ch);
    virtual int CharWidthKern(char ch, char previous);
    virtual int StringWidth(const std::string& text);
    virtual void DrawString(Graphics* graphics, int x, int y, const std::string& text, const Color& color,
                            const Rect& clipRect);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    // Tags are kept upper-case and compared without regard to case.
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // The text of a define of the descriptor; empty when the name is not defined.
    virtual std::wstring GetDefine(const std::string& name);
    // Makes the active layers current after a change of point size, scale or tags.
    virtual void Prepare();

    FontData* mFontData = nullptr;  // counted
    int mPointSize = 0;
    std::vector<std::wstring> mTags;
    bool mLayersValid = true;
    std::list<ActiveFontLayer> mActiveLayers;
    double mScale = 1.0;
    // Turns every rescaled strip white, alpha kept.
    bool mWhiteGlyphs = false;

private:
    void Construct();
    // Advance of the mapped ch after the mapped previous (0: none).
    int MeasureMapped(unsigned ch, unsigned previous);
    template <typename Text>
    void Draw(Graphics* graphics, int x, int y, const Text& text, const Color& color, std::vector<Rect>* areas,
              int* width);
    unsigned MapChar(wchar_t ch) const;
    unsigned MapChar(char ch) const;
};

// Held for the whole of every image-font drawing call: the glyph scratch is process-wide.
extern CriticalSection ImageFontDrawLock;

}  // namespace Lyra
