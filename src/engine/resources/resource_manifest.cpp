// Reading resource manifests: the XML file's groups of image, sound and font entries and their
// defaults, into the manager's maps and group lists. Nothing is loaded here. Reading stops at the
// first error, which is recorded with the manifest's line and name.
#include <algorithm>
#include <cwctype>
#include <limits>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/support/paths.hpp"
#include "engine/support/strings.hpp"
#include "engine/resources/image_file.hpp"
#include "engine/resources/resource_manager.hpp"
#include "engine/resources/xml_parser.hpp"

namespace Lyra {

namespace {

using Element = XMLElement::Type;

// Bounds on what a manifest may ask of an animation, so that the frame tables stay small and a
// whole pass of delays adds up within an int: a cel is at least one pixel of the largest picture,
// and a frame lasts at most 65536 updates.
constexpr int kMaxCels = ImageLib::kMaxImageSide;
constexpr int kMaxFrameDelay = 1 << 16;

// Only the upper end is held: 70000 becomes 65536, while smaller values pass as they are.
int ClampDelay(int delay) { return std::min(delay, kMaxFrameDelay); }

// Works on its own copy, so the caller's list is untouched. Entries past kMaxCels are dropped
// first, which also bounds the capping loop.
std::vector<int> ClampDelays(std::vector<int> delays) {
    if (delays.size() > static_cast<std::size_t>(kMaxCels)) delays.resize(kMaxCels);
    for (int& delay : delays) delay = ClampDelay(delay);
    return delays;
}

// Presence is asked apart from the value because WideValue gives an empty string both for a
// missing attribute and for one written as "".
bool Has(const XMLElement& element, const wchar_t* name) { return element.mAttributes.count(name) != 0; }

std::wstring WideValue(const XMLElement& element, const wchar_t* name) {
    auto found = element.mAttributes.find(name);
    return found == element.mAttributes.end() ? std::wstring() : found->second;
}

std::string Value(const XMLElement& element, const wchar_t* name) { return WStringToString(WideValue(element, name)); }

// Leading whitespace, an optional sign and decimal digits, up to the first other character; no
// digits give 0. Values beyond int are held at its limits rather than overflowing.
int ReadInt(const std::wstring& text, std::size_t from = 0, bool* scanned = nullptr) {
    std::size_t at = from;
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) ++at;
    bool negative = false;
    // The index moves past the sign in the same expression that compares it, so the digit loop
    // starts on the next character: "-12px" gives -12.
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    long long value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        digits = true;
        // Once value has passed int's maximum no more digits are added, so it never exceeds
        // 21474836479 and cannot overflow long long, however long the text is.
        if (value <= std::numeric_limits<int>::max()) value = value * 10 + (text[at] - L'0');
    }
    // A result of 0 is ambiguous, so scanned tells a written "0" from text without digits.
    if (scanned != nullptr) *scanned = digits;
    // The sign goes on before the limits are tested, so "-2147483648" comes out exact instead of
    // being cut at the positive limit.
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Each item read from just after the previous ",".
std::vector<int> ReadIntList(const std::wstring& text) {
    std::vector<int> values;
    std::size_t from = 0;
    for (;;) {
        // Pushed before the comma is looked for, so the list has at least one entry: "" gives {0},
        // "3,,5" gives {3, 0, 5} and "4," gives {4, 0}.
        values.push_back(ReadInt(text, from));
        const std::size_t comma = text.find(L',', from);
        if (comma == std::wstring::npos) return values;
        from = comma + 1;
    }
}

// A hexadecimal number as "%x" reads it; false when there are no digits.
bool ReadHex(const std::wstring& text, std::uint32_t& out) {
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) ++at;
    // The prefix is optional: "0xFF" and "ff" both give 255.
    if (at + 1 < text.size() && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X')) at += 2;
    std::uint32_t value = 0;
    bool digits = false;
    for (; at < text.size() && std::iswxdigit(static_cast<wint_t>(text[at])); ++at) {
        digits = true;
        const wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[at])));
        // Each digit shifts in four bits, and bits past the 32nd fall off the top: "123456789"
        // leaves 0x23456789.
        value = value << 4 | static_cast<std::uint32_t>(c <= L'9' ? c - L'0' : c - L'a' + 10);
    }
    // Without digits out keeps its earlier value, so a caller's default survives.
    if (digits) out = value;
    return digits;
}

// strtod takes the longest numeric start, so "0.5x" gives 0.5. When it consumes nothing, end stays
// at the start and out is left alone.
bool ReadDouble(const std::wstring& text, double& out) {
    const std::string narrow = WStringToString(text);
    if (narrow.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str()) return false;
    out = value;
    return true;
}

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    // Both must end together, otherwise "loop" would match a longer word that begins with it.
    return i == a.size() && b[i] == 0;
}

}  // namespace

// Returns false in every case, so that a reader can write "return Fail(...)". Only the first error
// is kept. The line and name come from mParser, so it must not be reset before the error is
// recorded.
bool ResourceManager::Fail(const std::string& text) {
    if (mHasFailed) return false;
    mHasFailed = true;
    mError = text;
    if (mParser) {
        if (mParser->GetLineNumber() > 0) mError += " on Line " + std::to_string(mParser->GetLineNumber());
        if (!mParser->GetFilePath().empty()) mError += " in File '" + mParser->GetFilePath() + "'";
    }
    return false;
}

// The flag outlasts one manifest, as none of the reads here resets it. While it is set, Fail
// ignores new errors and ReadGroups returns false even after a good read.
void ResourceManager::ClearError() {
    mError.clear();
    mHasFailed = false;
}

bool ResourceManager::ReadManifestFile(const std::string& fileName) {
    mParser = std::make_unique<XMLParser>();
    if (!mParser->OpenFile(fileName)) {
        // Recorded before the parser is dropped, since Fail asks it for the line and name.
        Fail("Resource file not found: " + fileName);
        mParser.reset();
        return false;
    }
    return ReadManifest();
}

// There is no open that could fail here, so reading starts at once; fileName only labels errors.
bool ResourceManager::ReadManifestBuffer(const std::string& bytes, const std::string& fileName) {
    mParser = std::make_unique<XMLParser>();
    mParser->OpenBuffer(bytes, fileName);
    return ReadManifest();
}

// Skips what comes before the first start tag, such as an "<?xml ...?>" instruction, and requires
// that tag to be ResourceManifest. It leaves through ReadGroups on both outcomes, because the
// parser is released and the result is made there.
bool ResourceManager::ReadManifest() {
    XMLElement element;
    while (!mParser->HasFailed()) {
        if (!mParser->NextElement(&element)) {
            // A false return may be a plain end of input; HasFailed tells whether there is a
            // parser error to record. If there is, the Fail after the loop changes nothing.
            if (mParser->HasFailed()) Fail(WStringToString(mParser->GetErrorText()));
            break;
        }
        if (element.mType == Element::StartTag) {
            if (element.mValue == L"ResourceManifest") return ReadGroups();
            break;
        }
    }
    Fail("Expecting ResourceManifest tag");
    return ReadGroups();
}

// Starts just past the ResourceManifest start tag. The closing tag matches neither test below, so
// the loop runs on until NextElement finds the end of the input.
bool ResourceManager::ReadGroups() {
    XMLElement element;
    while (!mParser->HasFailed()) {
        if (!mParser->NextElement(&element)) break;
        if (element.mType == Element::StartTag) {
            if (element.mValue != L"Resources") {
                Fail("Invalid Section '" + WStringToString(element.mValue) + "'");
                break;
            }
            mCurResGroup = Value(element, L"id");
            if (mCurResGroup.empty()) {
                Fail("No id specified.");
                break;
            }
            // An id seen before finds its existing list, so a second section with that id adds to
            // the same group.
            mCurResGroupList = &mGroups[mCurResGroup];
            if (!ReadGroupEntries()) break;
        } else if (element.mType == Element::Text) {
            Fail("Element Not Expected '" + WStringToString(element.mValue) + "'");
            break;
        }
    }
    // Picks up parser errors from this loop and from ReadGroupEntries, which returns false without
    // recording them. If a reader has already failed, its message stays.
    if (mParser->HasFailed()) Fail(WStringToString(mParser->GetErrorText()));
    mParser.reset();
    return !mHasFailed;
}

// Reads one group up to its end tag. An entry's own end tag is consumed right after the entry, so
// an end tag met at the top of the loop belongs to the group.
bool ResourceManager::ReadGroupEntries() {
    XMLElement element;
    for (;;) {
        if (!mParser->NextElement(&element)) return false;
        switch (element.mType) {
        case Element::StartTag: {
            bool ok = false;
            if (element.mValue == L"Image")
                ok = ReadImageEntry(element);
            else if (element.mValue == L"Sound")
                ok = ReadSoundEntry(element);
            else if (element.mValue == L"Font")
                ok = ReadFontEntry(element);
            else if (element.mValue == L"SetDefaults")
                ok = ReadSetDefaults(element);
            else
                return Fail("Invalid Section '" + WStringToString(element.mValue) + "'");
            if (!ok) return false;
            // A self-closing entry passes as well, since the parser supplies its end tag. This
            // call overwrites element, so the entry must be finished with its attributes by now.
            if (!mParser->NextElement(&element)) return false;
            if (element.mType != Element::EndTag) return Fail("Unexpected element found.");
            break;
        }
        case Element::Text:
            return Fail("Element Not Expected '" + WStringToString(element.mValue) + "'");
        case Element::EndTag:
            return true;
        default:
            break;
        }
    }
}

// Fills what the three kinds of entry share and files the entry under its id and group. After true
// the map owns res and the caller must release its own pointer. mCurResGroupList must be set
// beforehand, as ReadGroups does.
bool ResourceManager::ReadCommonAttributes(const XMLElement& element, BaseRes* res, ResMap& map) {
    const std::string path = Value(element, L"path");
    if (path.empty()) return Fail("No path specified.");
    // A path starting with "!" is kept as written, without the default folder; ReadFontEntry
    // depends on this to recognise "!sys:".
    if (path[0] == '!') {
        res->mPath = path;
        res->mFromProgram = path == "!program";
    } else {
        res->mPath = mDefaultPath + path;
    }
    // The prefix goes before a given id and before one taken from the path alike: prefix "IMG_"
    // and id "LOGO" give "IMG_LOGO".
    res->mId = mDefaultIdPrefix + (Has(element, L"id") ? Value(element, L"id") : GetFileName(res->mPath, true));
    res->mResGroup = mCurResGroup;
    // The map takes the entry only when its id is new; otherwise the caller still owns it.
    if (map.count(res->mId) != 0) return Fail("Resource already defined.");
    // The id has to be checked first: for a taken id, emplace could destroy the temporary owner
    // and the entry with it, and the caller would then delete it again.
    map.emplace(res->mId, std::unique_ptr<BaseRes>(res));
    mCurResGroupList->push_back(res);
    return true;
}

bool ResourceManager::ReadSoundEntry(const XMLElement& element) {
    auto res = std::make_unique<SoundRes>(mApp);
    if (!ReadCommonAttributes(element, res.get(), mSoundMap)) return false;
    // The map holds the entry now, so the local owner must let go or the entry would be freed
    // twice.
    SoundRes* sound = res.release();
    if (Has(element, L"volume")) ReadDouble(WideValue(element, L"volume"), sound->mVolume);
    if (Has(element, L"pan")) {
        bool scanned = false;
        // "left" has no digits and keeps the starting pan, while "0" really sets 0.
        const int pan = ReadInt(WideValue(element, L"pan"), 0, &scanned);
        if (scanned) sound->mPanning = pan;
    }
    return true;
}

bool ResourceManager::ReadImageEntry(const XMLElement& element) {
    auto res = std::make_unique<ImageRes>();
    if (!ReadCommonAttributes(element, res.get(), mImageMap)) return false;
    // From here on the entry is registered: a failure below returns false but leaves it in
    // mImageMap and in its group.
    ImageRes* image = res.release();

    // These flags go by presence alone, so nopal="false" still counts as nopal.
    image->mPalletize = !Has(element, L"nopal");
    image->mA4R4G4B4 = Has(element, L"a4r4g4b4");
    image->mA8R8G8B8 = Has(element, L"a8r8g8b8");
    image->mMinimizeSubdivisions = Has(element, L"minsubdivide");
    image->mDDSurface = Has(element, L"ddsurface");
    // Without an app the image is treated as 2D, so nobits2d applies and nobits3d does not.
    const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
    image->mPurgeBits = Has(element, L"nobits") || (Has(element, L"nobits3d") && is3D) ||
                        (Has(element, L"nobits2d") && !is3D);
    // Unlike the main path, these two get the default folder whatever their first character is.
    if (Has(element, L"alphaimage")) image->mAlphaImage = mDefaultPath + Value(element, L"alphaimage");
    if (Has(element, L"alphagrid")) image->mAlphaGridImage = mDefaultPath + Value(element, L"alphagrid");
    if (Has(element, L"variant")) image->mVariant = Value(element, L"variant");
    if (Has(element, L"alphacolor")) ReadHex(WideValue(element, L"alphacolor"), image->mAlphaColor);
    // A grid of no rows or columns would divide every cell size by zero; more cels than pixels
    // of the largest picture would only grow the animation's tables.
    if (Has(element, L"rows")) image->mRows = std::clamp(ReadInt(WideValue(element, L"rows")), 1, kMaxCels);
    // "0", a negative number or text without digits, which reads as 0, becomes 1.
    if (Has(element, L"cols")) image->mCols = std::clamp(ReadInt(WideValue(element, L"cols")), 1, kMaxCels);

    AnimInfo& anim = image->mAnimInfo;
    if (Has(element, L"anim")) {
        const std::wstring type = WideValue(element, L"anim");
        if (EqualsIgnoringCase(type, L"none"))
            anim.mAnimType = AnimInfo::ANIM_NONE;
        else if (EqualsIgnoringCase(type, L"once"))
            anim.mAnimType = AnimInfo::ANIM_ONCE;
        else if (EqualsIgnoringCase(type, L"loop"))
            anim.mAnimType = AnimInfo::ANIM_LOOP;
        else if (EqualsIgnoringCase(type, L"pingpong"))
            anim.mAnimType = AnimInfo::ANIM_PINGPONG;
        else
            return Fail("Invalid animation type.");
    }
    // Timing attributes count only for an animated image; on others they are ignored without an
    // error.
    if (anim.mAnimType != AnimInfo::ANIM_NONE) {
        int beginDelay = 0;
        int endDelay = 0;
        if (Has(element, L"framedelay")) anim.mFrameDelay = ClampDelay(ReadInt(WideValue(element, L"framedelay")));
        if (Has(element, L"begindelay")) beginDelay = ClampDelay(ReadInt(WideValue(element, L"begindelay")));
        if (Has(element, L"enddelay")) endDelay = ClampDelay(ReadInt(WideValue(element, L"enddelay")));
        if (Has(element, L"perframedelay"))
            anim.mPerFrameDelay = ClampDelays(ReadIntList(WideValue(element, L"perframedelay")));
        if (Has(element, L"framemap")) {
            anim.mFrameMap = ReadIntList(WideValue(element, L"framemap"));
            if (anim.mFrameMap.size() > static_cast<std::size_t>(kMaxCels)) anim.mFrameMap.resize(kMaxCels);
        }
        // The first argument is the longer side of the grid: 1 row and 8 columns give 8, 4 by 3
        // gives 4. This comes last, once the delays and the map are stored in anim.
        anim.Compute(std::max(image->mRows, image->mCols), beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ReadFontEntry(const XMLElement& element) {
    auto res = std::make_unique<FontRes>();
    if (!ReadCommonAttributes(element, res.get(), mFontMap)) return false;
    FontRes* font = res.release();

    if (Has(element, L"image")) font->mImagePath = Value(element, L"image");
    if (Has(element, L"tags")) font->mTags = Value(element, L"tags");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (font->mPath.rfind("!sys:", 0) != 0) {
        font->mSysFont = false;
        return true;
    }
    font->mSysFont = true;
    // Drops the five characters of "!sys:", so "!sys:Sans" becomes "Sans". The id was built
    // earlier and does not change.
    font->mPath = font->mPath.substr(5);
    if (!Has(element, L"size")) return Fail("SysFont needs point size");
    font->mSize = ReadInt(WideValue(element, L"size"));
    // Text without digits reads as 0 and is refused here together with zero and negative sizes.
    if (font->mSize < 1) return Fail("SysFont needs point size");
    font->mBold = Has(element, L"bold");
    font->mItalic = Has(element, L"italic");
    font->mUnderline = Has(element, L"underline");
    return true;
}

// Affects the entries that follow, not those already read. Each default holds until another
// SetDefaults replaces it, across groups too, since no reader here resets it.
bool ResourceManager::ReadSetDefaults(const XMLElement& element) {
    if (Has(element, L"path")) {
        // Removing a slash and adding one makes "images" and "images/" the same, so entry paths
        // can be appended directly.
        mDefaultPath = RemoveTrailingSlash(Value(element, L"path"));
        mDefaultPath += '/';
    }
    if (Has(element, L"idprefix")) mDefaultIdPrefix = RemoveTrailingSlash(Value(element, L"idprefix"));
    return true;
}

}  // namespace Lyra
