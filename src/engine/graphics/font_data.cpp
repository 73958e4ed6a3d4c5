// The font data's life: layers and their sparse character pages, sharing by count, the two
// loaders (font descriptor through the parser, image strip with its widths file), loading layer
// images through the application's shared images, and the error messages with file and line.
#include "engine/graphics/font_data.hpp"

#include <sstream>

#include "engine/support/debug_trace.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/support/paths.hpp"
#include "engine/support/strings.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/resources/pak.hpp"
#include "platform/codepage.hpp"

namespace Lyra {

namespace {

// The message box's conversion buffer held this many characters; longer texts are cut there.
constexpr std::size_t kMessageTextLimit = 255;

std::wstring Limited(const std::wstring& text) { return text.substr(0, kMessageTextLimit); }

// A widths file holds a width for each of at most 256 characters: a file near this size is not one.
constexpr std::size_t kMaxWidthsFileBytes = 1 << 20;

}  // namespace

// ---- FontLayer ----

FontLayer::FontLayer(FontData* fontData) : mFontData(fontData) {}

FontLayer::FontLayer(const FontLayer& other)
    : mFontData(other.mFontData),
      mRequiredTags(other.mRequiredTags),
      mExcludedTags(other.mExcludedTags),
      mColorMult(other.mColorMult),
      mColorAdd(other.mColorAdd),
      mImage(other.mImage),
      mDrawMode(other.mDrawMode),
      mOffset(other.mOffset),
      mSpacing(other.mSpacing),
      mMinPointSize(other.mMinPointSize),
      mMaxPointSize(other.mMaxPointSize),
      mPointSize(other.mPointSize),
      mAscent(other.mAscent),
      mAscentPadding(other.mAscentPadding),
      mHeight(other.mHeight),
      mDefaultHeight(other.mDefaultHeight),
      mLineSpacingOffset(other.mLineSpacingOffset),
      mBaseOrder(other.mBaseOrder) {
    for (int page = 0; page < kPageSize; ++page) {
        if (other.mCharPages[page] != nullptr) mCharPages[page] = new CharPage(*other.mCharPages[page]);
    }
}

FontLayer::~FontLayer() {
    for (CharPage*& page : mCharPages) {
        delete page;
        page = nullptr;
    }
}

CharData& FontLayer::GetCharData(wchar_t c) {
    const unsigned code = static_cast<unsigned>(c) & 0xFFFF;
    CharPage*& page = mCharPages[code >> 8];
    if (page == nullptr) page = new CharPage();
    return (*page)[code & 0xFF];
}

// ---- FontData ----

FontData::FontData() {
    for (int i = 0; i < 256; ++i) mCharMap[i] = static_cast<std::uint8_t>(i);
}

FontData::~FontData() {
    // The parser frees only its table; the values are ours.
    DeleteDefines();
}

void FontData::DeleteDefines() {
    for (auto& [name, value] : mDefines) delete value;
    mDefines.clear();
    mDefineTokens = 0;
}

void FontData::UnbindDefine(const std::wstring& key) {
    const auto found = mDefines.find(key);
    if (found == mDefines.end()) return;
    mDefineTokens -= CountTokens(found->second);
    delete found->second;
    mDefines.erase(found);
}

bool FontData::BindDefine(const std::wstring& key, DataElement* value) {
    const std::size_t tokens = CountTokens(value);
    if (mDefineTokens + tokens > kMaxDefineTableTokens) {
        delete value;
        return Error(L"Too Many Defined Values");
    }
    mDefines[key] = value;
    mDefineTokens += tokens;
    return true;
}

void FontData::Release() {
    if (mRefCount-- == 1) delete this;
}

bool FontData::Error(const std::wstring& message) {
    std::wstring text = platform::utf8_to_wide(mErrorHeader) + Limited(message);
    if (!mCurrentLine.empty()) {
        text += L" on Line " + std::to_wstring(mCurrentLineNum) + L":\r\n\r\n" + Limited(mCurrentLine);
    }
    DescParserW::Error(text);
    OutputDebugFormat(L"%ls\n", text.c_str());
    if (mApp != nullptr) mApp->ShowErrorNarrow(platform::wide_to_utf8(text));
    return false;
}

bool FontData::Load(LyraAppBase* app, const std::string& path) {
    if (mInitialized) return false;
    mApp = app;
    mCurrentLine.clear();
    mErrorHeader = "Font Descriptor Error in " + path + "\r\n";
    mSourceFile = path;
    mInitialized = LoadDescriptor(path);
    if (!mInitialized) {
        // An unreadable file shows no message box, but the log still says why the font is empty.
        OutputDebugFormat(L"Failed to load font descriptor %ls\n", platform::utf8_to_wide(path).c_str());
    }
    return mInitialized;
}

bool FontData::LoadLegacy(std::shared_ptr<MemoryImage> stripImage, const std::string& widthsPath) {
    if (mInitialized) return false;
    FontLayer& layer = AddLayer(nullptr);
    mLayersByName.emplace(std::wstring(), &layer);
    // Kept alive by the data, which every copy of the font shares; the layer refers to it.
    mStripImage = std::move(stripImage);
    layer.mImage = mStripImage.get();
    const int imageWidth = mStripImage != nullptr ? mStripImage->GetWidth() : 0;
    const int imageHeight = mStripImage != nullptr ? mStripImage->GetHeight() : 0;
    layer.mDefaultHeight = imageHeight;
    layer.mAscent = imageHeight;

    std::string text;
    if (!PakReadAll(widthsPath, text, kMaxWidthsFileBytes)) {
        OutputDebugFormat(L"Failed to load font widths file %ls\n", platform::utf8_to_wide(widthsPath).c_str());
        return false;
    }
    std::istringstream widths(text);
    mSourceFile = widthsPath;
    layer.GetCharData(0);
    int value = 0;
    if (widths >> value) {
        layer.GetCharData(L' ').mWidth = value;
        if (widths >> value) layer.mAscent = value;
    }
    // Each glyph takes the next width of the strip; widths that run past its end are a damaged
    // file, not glyphs to draw from outside the picture.
    int x = 0;
    for (;;) {
        char c = 0;
        if (!(widths >> c) || c == 0) break;
        long long width = 0;
        if (!(widths >> width)) width = 0;
        if (width < 0 || width > imageWidth - x) {
            OutputDebugFormat(L"Font widths file %ls runs past its strip\n",
                              platform::utf8_to_wide(widthsPath).c_str());
            return false;
        }
        CharData& record = layer.GetCharData(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        record.mImageRect = Rect(x, 0, static_cast<int>(width), imageHeight);
        record.mWidth = static_cast<int>(width);
        x += static_cast<int>(width);
    }
    // A strip that lists only one case serves the other through the character map.
    for (int upper = 'A'; upper <= 'Z'; ++upper) {
        const int lower = upper - 'A' + 'a';
        if (layer.GetCharData(upper).mWidth == 0 && layer.GetCharData(lower).mWidth != 0) {
            mCharMap[upper] = static_cast<std::uint8_t>(lower);
        }
    }
    for (int lower = 'a'; lower <= 'z'; ++lower) {
        const int upper = lower - 'a' + 'A';
        if (layer.GetCharData(lower).mWidth == 0 && layer.GetCharData(upper).mWidth != 0) {
            mCharMap[lower] = static_cast<std::uint8_t>(upper);
        }
    }
    mInitialized = true;
    return true;
}

bool FontData::GetLayer(const DataElement* element, FontLayer*& layer) {
    layer = nullptr;
    if (element == nullptr || element->mIsList) return false;
    const auto found = mLayersByName.find(WStringToUpper(static_cast<const SingleDataElementW*>(element)->mText));
    if (found == mLayersByName.end()) return Error(L"Undefined Layer");
    layer = found->second;
    return true;
}

FontLayer& FontData::AddLayer(const FontLayer* copyFrom) {
    if (copyFrom != nullptr) return mLayers.emplace_back(*copyFrom);
    return mLayers.emplace_back(this);
}

bool FontData::BindLayerName(const std::wstring& name, FontLayer& layer) {
    // A repeated name keeps its first layer; the new one stays in the list without a name.
    if (!mLayersByName.emplace(name, &layer).second) Error(L"Layer Already Exists");
    return true;
}

bool FontData::SetLayerImage(FontLayer& layer, const std::wstring& path) {
    const std::string resolved = ResolvePath(WStringToString(path), GetFileDir(mSourceFile, false));
    const auto loaded = mLoadedImages.find(resolved);
    if (loaded != mLoadedImages.end()) {
        layer.mImage = loaded->second;
        return true;
    }
    bool created = false;
    SharedImageRef image;
    if (mApp != nullptr) image = mApp->AcquireSharedImage(resolved, std::string(), &created);
    if (image.GetMemoryImage() == nullptr) return Error(L"Failed to Load Image");
    if (created) image.GetMemoryImage()->Palletize();
    layer.mImage = image;
    mLoadedImages.emplace(resolved, image);
    return true;
}

}  // namespace Lyra
