// The loaded content of a layered bitmap font, shared with a count by every image font made from
// one descriptor: its layers (image, per-character records in sparse pages of 256, colours, point
// range, tags), the font-wide character map and the descriptor's defined names. Filled by the
// descriptor reader over the descriptor parser (font_data.cpp, font_descriptor_commands.cpp) or
// from an image strip and its widths file.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/rect.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/shared_image_ref.hpp"
#include "engine/resources/descriptor_parser.hpp"

namespace Lyra {

class FontData;
class LyraAppBase;
class MemoryImage;

// An offset in pixels.
struct FontOffset {
    int mX = 0;
    int mY = 0;
};

// The record of one character in one layer.
class CharData {
public:
    CharData() = default;
    CharData(const CharData&) = default;
    CharData& operator=(const CharData&) = default;
    virtual ~CharData() = default;

    Rect mImageRect;
    FontOffset mOffset;
    // Offset applied when the key character follows this one.
    std::map<wchar_t, std::int8_t> mKerning;
    int mWidth = 0;
    // Added to the layer's base order to give the glyph's drawing order.
    int mOrder = 0;
};

class FontLayer {
public:
    static constexpr int kPageSize = 256;
    using CharPage = std::array<CharData, kPageSize>;

    explicit FontLayer(FontData* fontData);
    // A deep copy: own pages and kerning maps, the same image (counted when shared).
    FontLayer(const FontLayer& other);
    FontLayer& operator=(const FontLayer&) = delete;
    virtual ~FontLayer();

    // The record of code c, its page made on first use.
    CharData& GetCharData(wchar_t c);
    // The page of code c without making it: null when absent.
    const CharPage* FindPage(int page) const { return page >= 0 && page < kPageSize ? mCharPages[page] : nullptr; }

    FontData* mFontData = nullptr;  // not owned
    std::vector<std::wstring> mRequiredTags;  // upper case
    std::vector<std::wstring> mExcludedTags;  // upper case
    std::array<CharPage*, kPageSize> mCharPages{};
    Color mColorMult{255, 255, 255, 255};
    Color mColorAdd{0, 0, 0, 0};
    SharedImageRef mImage;
    int mDrawMode = -1;  // -1: the drawing context's mode applies
    FontOffset mOffset;
    int mSpacing = 0;
    int mMinPointSize = -1;
    int mMaxPointSize = -1;  // -1: no limit
    int mPointSize = 0;      // 0: the glyphs have no natural point size
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;  // 0: mDefaultHeight applies
    int mDefaultHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;
};

class FontData : public DescParserW {
public:
    FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    // ---- virtual operations after the parser's ----
    // Shows the message with the file, line and command text (when an application is set), logs
    // it and records it as the last error; always false.
    bool Error(const std::wstring& message) override;
    bool HandleCommand(ListDataElement* command) override;
    ~FontData() override;

    void AddRef() { ++mRefCount; }
    // The release that takes the count from 1 to 0 deletes the font data.
    void Release();

    // Reads a font descriptor; the application loads the layer images and shows errors (null: the
    // images fail to load and errors are only logged). False, and logged, when the file cannot be
    // opened or a command fails; a font data loads at most once.
    bool Load(LyraAppBase* app, const std::string& path);
    // A font of one image strip, which the data keeps alive for every font that shares it, and its
    // widths file, read through the archive file system. False when the file cannot be read or its
    // widths run past the strip.
    bool LoadLegacy(std::shared_ptr<MemoryImage> stripImage, const std::string& widthsPath);

    bool GetLayer(const DataElement* element, FontLayer*& layer);

    bool mInitialized = false;
    int mRefCount = 0;
    LyraAppBase* mApp = nullptr;  // not owned
    int mDefaultPointSize = 0;
    std::array<std::uint8_t, 256> mCharMap{};
    std::map<std::string, SharedImageRef> mLoadedImages;
    // A list, so that layer pointers stay valid while layers are added.
    std::list<FontLayer> mLayers;
    std::map<std::wstring, FontLayer*> mLayersByName;
    std::string mSourceFile;
    std::string mErrorHeader;
    // A strip font's picture.
    std::shared_ptr<MemoryImage> mStripImage;

private:
    FontLayer& AddLayer(const FontLayer* copyFrom);
    bool BindLayerName(const std::wstring& name, FontLayer& layer);
    bool SetLayerImage(FontLayer& layer, const std::wstring& path);
    void DeleteDefines();
    // Deletes the value bound to key, if any.
    void UnbindDefine(const std::wstring& key);
    // Binds an unbound key to value, which it takes over; fails (deleting value) when the table
    // would hold more than kMaxDefineTableTokens.
    bool BindDefine(const std::wstring& key, DataElement* value);

    std::size_t mDefineTokens = 0;
};

}  // namespace Lyra
