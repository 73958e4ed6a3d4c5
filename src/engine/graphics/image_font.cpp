// The image font's view of its FontData: construction and copying, point size, scale and tags,
// and the regeneration of the active layers with their rescaled glyph strips and the metrics.
#include "engine/graphics/image_font.hpp"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>

#include "engine/support/strings.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

CriticalSection ImageFontDrawLock;

namespace {

// A layer drawn at a size far from its own would rescale its glyphs into a strip of gigabytes: such
// a layer is left out. No real font scales a layer by more than a few times.
constexpr double kMaxLayerScale = 100.0;
constexpr std::int64_t kMaxStripPixels = std::int64_t{1} << 24;

// Truncated toward zero and held inside int, so that a descriptor's huge values cannot overflow.
int TruncToInt(double value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Tags arrive as bytes; each becomes the wide character of the same code.
std::wstring UpperTag(const std::string& tag) {
    std::wstring wide;
    for (const char c : tag) wide.push_back(static_cast<wchar_t>(std::towupper(static_cast<unsigned char>(c))));
    return wide;
}

}  // namespace

// ---- ActiveFontLayer ----

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mLayer(other.mLayer), mImage(other.mImage), mOwnsImage(other.mOwnsImage) {
    for (int page = 0; page < FontLayer::kPageSize; ++page) {
        if (other.mRectPages[page] != nullptr) mRectPages[page] = new RectPage(*other.mRectPages[page]);
    }
    // The copy of an owned strip is a memory image like the strip itself, so that a copy made
    // without an application (a strip font) is as sound as one made with.
    if (mOwnsImage && other.mImage != nullptr) mImage = new MemoryImage(*other.mImage);
}

ActiveFontLayer::~ActiveFontLayer() {
    if (mOwnsImage) delete mImage;
    for (RectPage*& page : mRectPages) {
        delete page;
        page = nullptr;
    }
}

// ---- ImageFont ----

ImageFont::ImageFont(LyraAppBase* app, const std::string& path) {
    mFontData = new FontData();
    mFontData->AddRef();
    // The outcome is the FontData's mInitialized, which callers test.
    mFontData->Load(app, path);
    Construct();
}

ImageFont::ImageFont(std::shared_ptr<Image> strip, const std::string& widthsPath) {
    mFontData = new FontData();
    mFontData->AddRef();
    mFontData->LoadLegacy(std::dynamic_pointer_cast<MemoryImage>(std::move(strip)), widthsPath);
    Construct();
}

void ImageFont::Construct() {
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveFontLayers();
    mLayersValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      mFontData(other.mFontData),
      mPointSize(other.mPointSize),
      mTags(other.mTags),
      mLayersValid(other.mLayersValid),
      mScale(other.mScale),
      mWhiteGlyphs(other.mWhiteGlyphs) {
    mFontData->AddRef();
    // Stale layers are not worth copying: the copy's first Prepare makes its own.
    if (other.mLayersValid) {
        for (const ActiveFontLayer& active : other.mActiveLayers) mActiveLayers.emplace_back(active);
    }
}

ImageFont::~ImageFont() {
    mActiveLayers.clear();
    mFontData->Release();
}

Font* ImageFont::Duplicate() { return new ImageFont(*this); }

void ImageFont::SetPointSize(int pointSize) {
    mPointSize = pointSize;
    mLayersValid = false;
}

int ImageFont::GetPointSize() { return mPointSize; }

void ImageFont::SetScale(double scale) {
    mScale = scale;
    mLayersValid = false;
}

int ImageFont::GetDefaultPointSize() { return mFontData->mDefaultPointSize; }

bool ImageFont::AddTag(const std::string& tag) {
    if (HasTag(tag)) return false;
    mTags.push_back(UpperTag(tag));
    mLayersValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
    const auto found = std::find(mTags.begin(), mTags.end(), UpperTag(tag));
    if (found == mTags.end()) return false;
    mTags.erase(found);
    mLayersValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag) {
    return std::find(mTags.begin(), mTags.end(), UpperTag(tag)) != mTags.end();
}

std::wstring ImageFont::GetDefine(const std::string& name) {
    const DataElement* value = mFontData->LookupDefine(StringToWString(name));
    return value != nullptr ? DescParserW::ElementToText(value) : std::wstring();
}

void ImageFont::Prepare() {
    if (mLayersValid) return;
    GenerateActiveFontLayers();
    mLayersValid = true;
}

void ImageFont::GenerateActiveFontLayers() {
    if (!mFontData->mInitialized) return;
    mActiveLayers.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;
    bool first = true;
    for (FontLayer& layer : mFontData->mLayers) {
        if (mPointSize < layer.mMinPointSize || (layer.mMaxPointSize != -1 && mPointSize > layer.mMaxPointSize)) {
            continue;
        }
        const auto hasTag = [&](const std::wstring& tag) {
            return std::find(mTags.begin(), mTags.end(), tag) != mTags.end();
        };
        if (!std::all_of(layer.mRequiredTags.begin(), layer.mRequiredTags.end(), hasTag)) continue;
        if (std::any_of(layer.mExcludedTags.begin(), layer.mExcludedTags.end(), hasTag)) continue;

        ActiveFontLayer& active = mActiveLayers.emplace_back();
        active.mLayer = &layer;
        double c = 1.0;
        double e = mScale;
        const bool rescale = mScale != 1.0 || (layer.mPointSize != 0 && layer.mPointSize != mPointSize);
        if (rescale && layer.mPointSize != 0) {
            c = layer.mPointSize;
            e = mPointSize * mScale;
        }
        const auto scaled = [&](int value) { return TruncToInt(value * e / c); };
        if (rescale && !(std::abs(e / c) <= kMaxLayerScale)) {
            mActiveLayers.pop_back();
            continue;
        }

        if (!rescale) {
            active.mImage = layer.mImage.GetMemoryImage();
            active.mOwnsImage = false;
            for (int page = 0; page < FontLayer::kPageSize; ++page) {
                const FontLayer::CharPage* chars = layer.mCharPages[page];
                if (chars == nullptr) continue;
                auto* rects = new ActiveFontLayer::RectPage();
                for (int i = 0; i < FontLayer::kPageSize; ++i) (*rects)[i] = (*chars)[i].mImageRect;
                active.mRectPages[page] = rects;
            }
        } else {
            // Every glyph of every page side by side in one row, at its rescaled size.
            std::int64_t x = 0;
            int maxHeight = 0;
            for (int page = 0; page < FontLayer::kPageSize; ++page) {
                const FontLayer::CharPage* chars = layer.mCharPages[page];
                if (chars == nullptr) continue;
                auto* rects = new ActiveFontLayer::RectPage();
                for (int i = 0; i < FontLayer::kPageSize; ++i) {
                    const Rect& source = (*chars)[i].mImageRect;
                    const int w = std::max(0, scaled(source.mWidth));
                    const int h = std::max(0, scaled(source.mHeight));
                    (*rects)[i] = Rect(static_cast<int>(std::min<std::int64_t>(x, kMaxStripPixels)), 0, w, h);
                    maxHeight = std::max(maxHeight, h);
                    x += w;
                }
                active.mRectPages[page] = rects;
            }
            // Divided, not multiplied: a glyph's height alone may be near the int limit.
            if (x > kMaxStripPixels || (maxHeight > 0 && x > kMaxStripPixels / maxHeight)) {
                mActiveLayers.pop_back();
                continue;
            }
            auto* strip = new MemoryImage(mFontData->mApp);
            active.mImage = strip;
            active.mOwnsImage = true;
            strip->Create(static_cast<int>(x), maxHeight);
            const bool hasPixels = x > 0 && maxHeight > 0;
            if (hasPixels) strip->Clear();
            if (MemoryImage* image = layer.mImage.GetMemoryImage(); image != nullptr && hasPixels) {
                Graphics graphics(strip);
                for (int page = 0; page < FontLayer::kPageSize; ++page) {
                    if (active.mRectPages[page] == nullptr) continue;
                    for (int i = 0; i < FontLayer::kPageSize; ++i) {
                        const Rect& dest = (*active.mRectPages[page])[i];
                        const Rect& source = (*layer.mCharPages[page])[i].mImageRect;
                        if (dest.mWidth > 0 && dest.mHeight > 0 && source.mWidth > 0 && source.mHeight > 0) {
                            graphics.DrawImage(image, dest, source);
                        }
                    }
                }
            }
            if (mWhiteGlyphs && hasPixels) {
                std::uint32_t* bits = strip->GetBits();
                for (std::size_t i = 0; i < strip->PixelCount(); ++i) bits[i] |= 0x00FFFFFFu;
                strip->OnPixelsChanged();
            }
            if (hasPixels) strip->Palletize();
        }

        const int layerHeight = layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight;
        mAscent = std::max(mAscent, scaled(layer.mAscent));
        mHeight = std::max(mHeight, scaled(layerHeight));
        mAscentPadding = first ? scaled(layer.mAscentPadding) : std::min(mAscentPadding, scaled(layer.mAscentPadding));
        mLineSpacingOffset =
            first ? scaled(layer.mLineSpacingOffset) : std::max(mLineSpacingOffset, scaled(layer.mLineSpacingOffset));
        first = false;
    }
}

}  // namespace Lyra
