// The image whose picture lives in process memory: 32-bit ARGB words, or a palettised form, with
// the tables the blitters need (NativeAlpha in the display's layout, the RLAlpha and RLAdditive
// run lengths, a keyed picture's spans) built lazily and dropped on every change, the lazily
// recomputed transparency flags, and registration with the application so that its sweeps reach
// every live image.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/image.hpp"
#include "engine/graphics/keyed_spans.hpp"
#include "engine/graphics/premultiplied_picture.hpp"
#include "engine/graphics/tint_weighed_picture.hpp"
#include "engine/graphics/white_weighed_picture.hpp"

namespace Lyra {

class LyraAppBase;
class NativeDisplay;
// The 3D renderer's textures of an image; made by the renderer, owned by the image.
class TextureSet;
struct ImagePlace;

// Written after the pixels of every word buffer; nothing reads it.
constexpr std::uint32_t kPixelGuardWord = 0x4BEEFADE;

class MemoryImage : public Image {
public:
    enum { TEXTURE_HINT_TILED = 2, TEXTURE_HINT_4444 = 4, TEXTURE_HINT_KEEP_8888 = 8 };

    // Registered with the program's global application (none in programs without one).
    MemoryImage();
    explicit MemoryImage(LyraAppBase* app);
    // Deep copy of every buffer the other holds; the copy has no texture.
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // ---- the memory image's own operations, after those of Image ----
    // Built once, for the layout of the display passed the first time. A kept table is handed back
    // inline: a small blit asks for both every time.
    std::uint32_t* GetNativeAlphaData(NativeDisplay* display) {
        return mNativeAlpha != nullptr ? mNativeAlpha : BuildNativeAlpha(display);
    }
    std::uint8_t* GetRLAlphaData() { return mRLAlpha != nullptr && !mFlagsStale ? mRLAlpha : BuildRLAlpha(); }
    virtual std::uint8_t* GetRLAdditiveData(NativeDisplay* display);
    // For the keyed copy of a picture without partial alpha: where it shows (alpha not 0, as the run
    // walk copies) and its pixels in the display's layout where NativeAlpha does not hold them; made
    // for the display passed, again when another one asks, and dropped with NativeAlpha. Null when
    // there is no picture to read.
    const KeyedPicture* GetKeyedPicture(NativeDisplay* display);
    // For the copy of a picture onto a memory image: where its words are opaque, when each is
    // opaque or clear, so that moving those spans draws what the blend would. Null when a word is
    // partial or there are no words; found once and kept until the pixels change.
    const KeyedSpans* GetOpaqueWordSpans();
    // For the filtered stretch: the picture premultiplied, with where each row shows; made from
    // the words or the palette when first asked for and kept until the pixels change. Null when
    // there is no picture to read.
    const PremultipliedPicture* GetPremultipliedPicture();
    // For the white blit onto an opaque memory image: the words weighed for it; made when first
    // asked for and kept until the pixels change. Null when there are no words.
    const WhiteWeighedPicture* GetWhiteWeighedPicture();
    // For the colorizing blit in an opaque colour onto an opaque memory image: the words weighed for
    // it, for every colour; made when first asked for and kept until the pixels change. Null when
    // there are no words.
    const TintWeighedPicture* GetTintWeighedPicture();
    virtual void DropPixelCopies();
    virtual void DeleteSoftwareBuffers();
    virtual void DeleteTextureBuffers();
    virtual void DeleteDerivedBuffers();
    virtual void ReInit();
    virtual void OnPixelsChanged();
    virtual void UpdateTransparencyFlags();
    virtual void DeleteNativeData();
    virtual void Clear();
    virtual void SetBits(const std::uint32_t* bits, int width, int height, bool commit);
    virtual void Create(int width, int height);
    virtual std::uint32_t* GetBits();
    virtual void SetImageMode(bool hasTrans, bool hasAlpha);
    virtual void SetVolatile(bool isVolatile);
    virtual bool Palletize();

    // As SetBits, but the image takes the buffer over instead of copying it: words must come from
    // new[] and hold width x height pixels and one word to spare (which takes the guard word).
    void AdoptBits(std::uint32_t* words, int width, int height, bool commit);

    // Fills, clears, plain and float blits, lines and coverage spans (memory_image_draw.cpp).
    // Everything is cut to the image, so no call writes outside it.
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void FillScanLinesWithCoverage(const Span* spans, int spanCount, const Color& color, int drawMode,
                                   const std::uint8_t* coverage, int coverageX, int coverageY, int coverageWidth,
                                   int coverageHeight) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void Blt(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) override;
    // Blt of each place in order (places already cut to the clip): a run of places drawn white
    // onto an opaque picture from words, or in a colour that is neither white nor grey, shares its
    // checks and counts as one change.
    virtual void BltPlaces(Image* source, const ImagePlace* places, int count, const Color& color, int drawMode);
    void BltF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect, const Color& color,
              int drawMode) override;

    // Turned about (centreX, centreY) of the source rect, kept at (x + centreX, y + centreY),
    // bilinear, normal or additive (memory_image_rotate.cpp).
    void BltRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clipRect,
                    const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    // The turned rect's bounding box cut to the clip; false when nothing of it is left.
    static bool ClipRotatedBounds(float x, float y, const Rect& sourceRect, const Rect& clipRect, double angle,
                                  float centerX, float centerY, FRect& out);

    // Through a 3x3 matrix (the source rect's centre at x, y) or as textured triangles, by the
    // software triangle rasteriser (memory_image_triangles.cpp). Normal mode only.
    void BltMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                   const Color& color, int drawMode, const Rect& sourceRect, bool smooth) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*triangles)[3], int triangleCount, const Rect& clipRect,
                         const Color& color, int drawMode, float offsetX, float offsetY, bool smooth) override;
    // The same into any pixels (rows pitch bytes apart, in the given triangle format code); the
    // clip rect must lie inside them. A source that is no memory image draws nothing through the
    // matrix, and untextured triangles.
    static void BltMatrixToPixels(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                                  const Color& color, int drawMode, const Rect& sourceRect, void* pixels,
                                  int pitch, int formatCode, bool smooth);
    static void BltTrianglesTexToPixels(Image* texture, const TriVertex (*triangles)[3], int triangleCount,
                                        const Rect& clipRect, const Color& color, int drawMode, void* pixels,
                                        int pitch, int formatCode, float offsetX, float offsetY, bool smooth);

    // Scaled from the source rect into the destination rect, cut to the clip and to this image:
    // nearest sample when coarse (tinted by the colour, normal or additive), otherwise resampled
    // per axis (area average when shrinking, linear when enlarging), always normal and untinted
    // (memory_image_stretch.cpp). The mirrored twin runs the source from right to left.
    void StretchBlt(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool coarseStretch) override;
    void StretchBltMirror(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                          const Color& color, int drawMode, bool coarseStretch) override;
    // The source rect at its own size with its columns right to left, composed as Blt composes
    // (memory_image_blit.cpp).
    void BltMirror(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode) override;
    // The destination rect cut to the clip, and the fractional source rect that maps onto it;
    // false when nothing is left. The mirrored form takes what is cut off the destination's right
    // edge off the source's left edge.
    static bool ClipStretchRects(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect, FRect& source,
                                 Rect& dest);
    static bool ClipStretchRectsMirror(const Rect& sourceRect, const Rect& clipRect, const Rect& destRect,
                                       FRect& source, Rect& dest);
    // The two paths on already clipped rects; both cut them to this image again first.
    void CoarseStretchBlt(Image* source, const Rect& dest, const FRect& sourceRect, const Color& color,
                          int drawMode, bool mirrored = false);
    void FilteredStretchBlt(Image* source, const Rect& dest, const FRect& sourceRect, const Color& color,
                            int drawMode, bool mirrored = false);
    // The filtered path onto any words: width x height pixels, rows stride words apart; with
    // opaqueDestination their top bytes are no alpha (a 32-bit screen's) and every pixel composes
    // as opaque. False when nothing was drawn.
    static bool FilteredStretchToWords(Image* source, std::uint32_t* destination, int width, int height, int stride,
                                       const Rect& dest, const FRect& sourceRect, bool mirrored,
                                       bool opaqueDestination = false);

    std::uint32_t* mBits = nullptr;
    int mChangeCount = 0;
    TextureSet* mTexture = nullptr;
    int mTextureHints = TEXTURE_HINT_KEEP_8888;
    std::uint32_t* mPalette = nullptr;
    std::uint8_t* mPaletteIndices = nullptr;
    bool mForced = false;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mVolatile = false;
    bool mPurgeWanted = false;
    bool mPalletizeWanted = false;
    std::uint32_t* mNativeAlpha = nullptr;
    std::uint8_t* mRLAlpha = nullptr;
    std::uint8_t* mRLAdditive = nullptr;
    std::unique_ptr<KeyedPicture> mKeyedPicture;
    // What GetOpaqueWordSpans found: the spans, or empty ones when a word is partial.
    std::unique_ptr<KeyedSpans> mOpaqueWordSpans;
    std::unique_ptr<PremultipliedPicture> mPremultiplied;
    std::unique_ptr<WhiteWeighedPicture> mWhiteWeighed;
    std::unique_ptr<TintWeighedPicture> mTintWeighed;
    bool mFlagsStale = false;
    LyraAppBase* mApp = nullptr;

    bool HoldsPictureForms() const {
        return mKeyedPicture != nullptr || mOpaqueWordSpans != nullptr || mPremultiplied != nullptr ||
               mWhiteWeighed != nullptr || mTintWeighed != nullptr;
    }
    // Drops the forms of the picture made for the keyed copy, the filtered stretch, the white blit
    // and the colorizing one (made again when next asked for).
    void DropPictureForms() {
        mKeyedPicture.reset();
        mOpaqueWordSpans.reset();
        mPremultiplied.reset();
        DropWeighedWords();
    }
    // Drops the forms weighed from the words, which go with the words they were weighed from.
    void DropWeighedWords() {
        mWhiteWeighed.reset();
        mTintWeighed.reset();
    }
    // Pixels of a width x height picture, 0 for a negative extent.
    std::size_t PixelCount() const;
    // The words NativeAlpha holds: one per pixel; for a palettised picture one per colour, then
    // with its indices one per pixel as well, so that a blit reads either kind as words.
    static constexpr std::size_t kPaletteColours = 256;
    std::size_t NativeAlphaWords() const {
        if (mPalette == nullptr) return PixelCount();
        return kPaletteColours + (mPaletteIndices != nullptr ? PixelCount() : 0);
    }
    // The tables' first build, behind their getters.
    std::uint32_t* BuildNativeAlpha(NativeDisplay* display);
    std::uint8_t* BuildRLAlpha();
    // A word buffer of count words. Sizes are 32-bit byte counts by contract: a picture too big
    // for that fails to allocate (bad_array_new_length) instead of getting a short buffer.
    static std::uint32_t* NewWords(std::size_t count);
};

// The application's side of the image set, kept beside the images: each runs inside the display
// driver's critical section (the application's display lock while it has no driver) and does
// nothing without an application.
void AddMemoryImage(LyraAppBase* app, MemoryImage* image);
// Erases the image (nothing when absent), then RemoveImageFromDisplay, which runs even without
// an application.
void RemoveMemoryImage(LyraAppBase* app, MemoryImage* image);
// The 3D renderer that made the image's textures drops them and forgets the image.
void RemoveImageFromDisplay(LyraAppBase* app, MemoryImage* image);
// The sweeps the application runs over every registered image.
void RestoreAllMemoryImages(LyraAppBase* app);
void ReleaseAllMemoryImageSurfaces(LyraAppBase* app);
void ReleaseAllMemoryImageBuffers(LyraAppBase* app);

}  // namespace Lyra
