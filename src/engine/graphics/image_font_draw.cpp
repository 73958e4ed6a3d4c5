// Measuring and drawing text with an image font: advances with kerning and spacing over the
// active layers, and drawing that lays every glyph out first, sorts the glyphs into 256 draw-order
// buckets and blits them bucket by bucket through the drawing context, so that low orders lie
// under high ones across the whole string. The glyph scratch is process-wide and locked.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/image_font.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

// One draw order's glyphs, first to last through their next pointers.
struct GlyphOrderBucket {
    GlyphDrawCommand* mFirst = nullptr;
    GlyphDrawCommand* mLast = nullptr;
};

// Used only under ImageFontDrawLock and only within one drawing call. Bucket i holds order i - 128.
GlyphDrawCommand GlyphCommandPool[ImageFont::kGlyphCommandCount];
GlyphOrderBucket GlyphOrderBuckets[ImageFont::kOrderBuckets];
// The places of one run of glyphs handed to the drawing context together.
ImagePlace GlyphPlacePool[ImageFont::kGlyphCommandCount];

namespace {

int TruncToInt(double value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Sums of a descriptor's values are taken in 64 bits and held inside int.
int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

const CharData& LayerChar(const FontLayer& layer, unsigned code) {
    // A layer without the page, nor page 0, has nothing to say about the character.
    static const CharData kNoChar;
    const FontLayer::CharPage* page = layer.mCharPages[(code >> 8) & 0xFF];
    if (page == nullptr) page = layer.mCharPages[0];
    return page != nullptr ? (*page)[code & 0xFF] : kNoChar;
}

// The page whose rects a character takes: its own, or page 0 when the layer lacks it.
unsigned RectPageOf(const ActiveFontLayer& active, unsigned code) {
    return active.mRectPages[(code >> 8) & 0xFF] != nullptr ? (code >> 8) & 0xFF : 0;
}

Rect LayerRect(const ActiveFontLayer& active, unsigned code) {
    const ActiveFontLayer::RectPage* page = active.mRectPages[RectPageOf(active, code)];
    return page != nullptr ? (*page)[code & 0xFF] : Rect();
}

int Kerning(const CharData& record, unsigned next) {
    const auto found = record.mKerning.find(static_cast<wchar_t>(next));
    return found != record.mKerning.end() ? found->second : 0;
}

// The layout of the glyph of code at scale t, from the layer's cache (emptied when t is not the
// scale it was made at), made on its first use.
const GlyphLayout& MakeLayout(ActiveFontLayer& active, unsigned code, double t) {
    if (active.mLayoutScale != t) {
        for (auto& page : active.mLayouts) page.reset();
        active.mLayoutScale = t;
    }
    auto& page = active.mLayouts[(code >> 8) & 0xFF];
    if (page == nullptr) page = std::make_unique<ActiveFontLayer::LayoutPage>();
    GlyphLayout& glyph = (*page)[code & 0xFF];
    if (glyph.mMade) return glyph;
    const FontLayer& layer = *active.mLayer;
    const CharData& record = LayerChar(layer, code);
    glyph.mRecord = &record;
    glyph.mOffsetX = TruncToInt(t * (static_cast<double>(layer.mOffset.mX) + record.mOffset.mX));
    glyph.mRise = TruncToInt(t * (static_cast<double>(layer.mAscent) - layer.mOffset.mY - record.mOffset.mY));
    glyph.mAdvance = TruncToInt(t * record.mWidth);
    glyph.mOrder = static_cast<long long>(layer.mBaseOrder) + record.mOrder;
    glyph.mRect = LayerRect(active, code);
    glyph.mMade = true;
    return glyph;
}

// A line mostly meets glyphs laid out before, at the scale of the last line: those are found
// without a call.
inline const GlyphLayout& LayoutOf(ActiveFontLayer& active, unsigned code, double t) {
    if (active.mLayoutScale == t) {
        const ActiveFontLayer::LayoutPage* page = active.mLayouts[(code >> 8) & 0xFF].get();
        if (page != nullptr && (*page)[code & 0xFF].mMade) return (*page)[code & 0xFF];
    }
    return MakeLayout(active, code, t);
}

int ChannelOf(int channel, int mult, int add) {
    const long long value = static_cast<long long>(channel) * mult / 255 + add;
    // Only the top is bounded; the blitters read what lies below 0 as it is.
    return value >= 255 ? 255 : ClampToInt(value);
}

}  // namespace

unsigned ImageFont::MapChar(wchar_t ch) const {
    const unsigned code = static_cast<unsigned>(ch) & 0xFFFF;
    return code < 256 ? mFontData->mCharMap[code] : code;
}

unsigned ImageFont::MapChar(char ch) const { return mFontData->mCharMap[static_cast<unsigned char>(ch)]; }

int ImageFont::MeasureMapped(unsigned ch, unsigned previous) {
    const double f = mPointSize * mScale;
    int result = 0;
    for (const ActiveFontLayer& active : mActiveLayers) {
        const FontLayer& layer = *active.mLayer;
        const int lps = layer.mPointSize;
        const auto scaled = [&](int value) { return lps != 0 ? TruncToInt(value * f / lps) : TruncToInt(value * mScale); };
        const int w = scaled(LayerChar(layer, ch).mWidth);
        int k = 0;
        if (previous != 0) k = scaled(ClampToInt(static_cast<long long>(Kerning(LayerChar(layer, previous), ch)) + layer.mSpacing));
        result = std::max(result, ClampToInt(static_cast<long long>(w) + k));
    }
    return result;
}

int ImageFont::CharWidthKern(wchar_t ch, wchar_t previous) {
    Prepare();
    return MeasureMapped(MapChar(ch), previous != 0 ? MapChar(previous) : 0);
}

int ImageFont::CharWidthKern(char ch, char previous) {
    Prepare();
    return MeasureMapped(MapChar(ch), previous != 0 ? MapChar(previous) : 0);
}

int ImageFont::CharWidth(wchar_t ch) { return CharWidthKern(ch, L'\0'); }

int ImageFont::CharWidth(char ch) { return CharWidthKern(ch, '\0'); }

int ImageFont::StringWidth(const std::wstring& text) {
    long long width = 0;
    wchar_t previous = 0;
    for (const wchar_t ch : text) {
        width += CharWidthKern(ch, previous);
        previous = ch;
    }
    return ClampToInt(width);
}

int ImageFont::StringWidth(const std::string& text) {
    long long width = 0;
    char previous = 0;
    for (const char ch : text) {
        width += CharWidthKern(ch, previous);
        previous = ch;
    }
    return ClampToInt(width);
}

void ImageFont::DrawString(Graphics* graphics, int x, int y, const std::wstring& text, const Color& color,
                           const Rect& clipRect) {
    DrawStringEx(graphics, x, y, text, color, clipRect, nullptr, nullptr);
}

void ImageFont::DrawString(Graphics* graphics, int x, int y, const std::string& text, const Color& color,
                           const Rect& clipRect) {
    DrawStringEx(graphics, x, y, text, color, clipRect, nullptr, nullptr);
}

void ImageFont::DrawStringEx(Graphics* graphics, int x, int y, const std::wstring& text, const Color& color,
                             const Rect& clipRect, std::vector<Rect>* areas, int* width) {
    (void)clipRect;  // clipping is the drawing context's own
    Draw(graphics, x, y, text, color, areas, width);
}

void ImageFont::DrawStringEx(Graphics* graphics, int x, int y, const std::string& text, const Color& color,
                             const Rect& clipRect, std::vector<Rect>* areas, int* width) {
    (void)clipRect;
    Draw(graphics, x, y, text, color, areas, width);
}

template <typename Text>
void ImageFont::Draw(Graphics* graphics, int x, int y, const Text& text, const Color& color,
                     std::vector<Rect>* areas, int* width) {
    ScopedLock lock(ImageFontDrawLock);
    // Only the buckets between the lowest and highest order used are filled, walked and emptied
    // again; the rest stay empty from one call to the next.
    int firstBucket = kOrderBuckets;
    int lastBucket = -1;
    if (areas != nullptr) areas->clear();
    if (!mFontData->mInitialized) {
        if (width != nullptr) *width = 0;
        return;
    }
    Prepare();
    const bool tintImages = graphics->GetTintImages();
    graphics->SetTintImages(true);

    // What a layer's glyphs share through the call, worked out once per layer: their colour, the
    // layer's scale, the kerning of a glyph that has no pairs (its spacing alone), and, when they
    // are drawn normal onto a surface image at their own size, the layer's prepared cells (null:
    // from its strip). Used only under ImageFontDrawLock.
    struct LayerDraw {
        ActiveFontLayer* active;
        Color color;
        double scale;
        int spacingKern;
        GlyphCellSet* cells;
    };
    static std::vector<LayerDraw> layers;
    layers.clear();
    auto* surface = dynamic_cast<DDImage*>(graphics->mDestImage);
    const bool cellsFit = surface != nullptr && surface->mDriver != nullptr && graphics->mScaleX == 1.0f &&
                          graphics->mScaleY == 1.0f;
    for (ActiveFontLayer& active : mActiveLayers) {
        const FontLayer& layer = *active.mLayer;
        const Color layerColor(ChannelOf(color.mRed, layer.mColorMult.mRed, layer.mColorAdd.mRed),
                               ChannelOf(color.mGreen, layer.mColorMult.mGreen, layer.mColorAdd.mGreen),
                               ChannelOf(color.mBlue, layer.mColorMult.mBlue, layer.mColorAdd.mBlue),
                               ChannelOf(color.mAlpha, layer.mColorMult.mAlpha, layer.mColorAdd.mAlpha));
        const double t = layer.mPointSize != 0 ? mScale * mPointSize / layer.mPointSize : mScale;
        const int mode = layer.mDrawMode != -1 ? layer.mDrawMode : graphics->GetDrawMode();
        GlyphCellSet* cells = nullptr;
        if (cellsFit && active.mImage != nullptr && mode == 0) {
            if (active.mCells == nullptr) active.mCells = std::make_unique<GlyphCellSet>();
            active.mCells->Refresh(active.mImage, surface->mDriver);
            cells = active.mCells.get();
        }
        layers.push_back({&active, layerColor, t, TruncToInt(t * (0.0 + layer.mSpacing)), cells});
    }

    long long penX = x;
    int used = 0;
    unsigned next = text.empty() ? 0 : MapChar(text[0]);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const unsigned ch = next;
        next = k + 1 < text.size() ? MapChar(text[k + 1]) : 0;
        long long maxX = penX;
        for (const LayerDraw& draw : layers) {
            ActiveFontLayer& active = *draw.active;
            const FontLayer& layer = *active.mLayer;
            long long xpos = penX;
            const double t = draw.scale;
            const GlyphLayout& glyph = LayoutOf(active, ch, t);
            const CharData& record = *glyph.mRecord;
            const int drawX = ClampToInt(xpos + glyph.mOffsetX);
            const int drawY = ClampToInt(y - static_cast<long long>(glyph.mRise));
            const int advance = glyph.mAdvance;
            const int kern =
                next == 0 ? 0
                : record.mKerning.empty()
                    ? draw.spacingKern
                    : TruncToInt(t * (static_cast<double>(Kerning(record, next)) + layer.mSpacing));
            const long long order = glyph.mOrder;
            // Glyphs past the scratch are not laid out; the pen stops with them.
            if (used == kGlyphCommandCount) break;
            GlyphDrawCommand& command = GlyphCommandPool[used++];
            command.mImage = active.mImage;
            command.mColor = draw.color;
            command.mX = drawX;
            command.mY = drawY;
            command.mSourceRect = glyph.mRect;
            command.mCell = draw.cells != nullptr
                                ? draw.cells->Cell(RectPageOf(active, ch), ch & 0xFF, command.mSourceRect)
                                : nullptr;
            command.mDrawMode = layer.mDrawMode;
            command.mNext = nullptr;
            const int bucketIndex = static_cast<int>(std::clamp<long long>(order + 128, 0, kOrderBuckets - 1));
            firstBucket = std::min(firstBucket, bucketIndex);
            lastBucket = std::max(lastBucket, bucketIndex);
            GlyphOrderBucket& bucket = GlyphOrderBuckets[bucketIndex];
            if (bucket.mLast != nullptr) {
                bucket.mLast->mNext = &command;
            } else {
                bucket.mFirst = &command;
            }
            bucket.mLast = &command;
            if (areas != nullptr) {
                areas->emplace_back(drawX, drawY, command.mSourceRect.mWidth, command.mSourceRect.mHeight);
            }
            xpos += static_cast<long long>(advance) + kern;
            maxX = std::max(maxX, xpos);
        }
        penX = maxX;
    }
    if (width != nullptr) *width = ClampToInt(penX - x);

    const Color contextColor = graphics->GetColor();
    for (int index = firstBucket; index <= lastBucket; ++index) {
        GlyphOrderBucket& bucket = GlyphOrderBuckets[index];
        const GlyphDrawCommand* command = bucket.mFirst;
        bucket = GlyphOrderBucket{};
        while (command != nullptr) {
            // Neighbours in draw order from one picture, in one colour and mode (a layer's glyphs)
            // are handed over together, in the same order.
            const GlyphDrawCommand* const first = command;
            int placed = 0;
            for (; command != nullptr && command->mImage == first->mImage && command->mColor == first->mColor &&
                   command->mDrawMode == first->mDrawMode;
                 command = command->mNext)
                GlyphPlacePool[placed++] = {command->mX, command->mY, command->mSourceRect, command->mCell};
            const int drawMode = graphics->GetDrawMode();
            if (first->mDrawMode != -1) graphics->SetDrawMode(first->mDrawMode);
            graphics->SetColor(first->mColor);
            if (first->mImage != nullptr) graphics->DrawImages(first->mImage, GlyphPlacePool, placed);
            graphics->SetDrawMode(drawMode);
        }
    }
    graphics->SetColor(contextColor);
    graphics->SetTintImages(tintImages);
}

}  // namespace Lyra
