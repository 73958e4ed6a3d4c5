// The cached 3D hardware test on the platform's 3D device: identification, memory, the registry
// cache under "Test3D", the card lists and the five render tests.
#include "engine/display/d3d_tester.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>

#include "engine/support/directx_errors.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/support/strings.hpp"
#include "platform/paths.hpp"
#include "platform/registry_text.hpp"

namespace Lyra {

namespace {

// The target has to hold one whole 64 x 64 piece, because the clipping test compares 62 x 62
// pixels of it.
constexpr int kRenderSize = 100;
constexpr int kTextureSize = 64;
// ReadCache rejects a stored result whose version differs from this number, so raising it makes
// machines with an older cache test again.
constexpr int kCacheVersion = 2;
// The reference device draws in system memory, which has no meaningful limit here; it reports
// this fixed, generous amount so that the memory requirements always hold.
constexpr std::uint32_t kReferenceVideoMemoryMB = 256;
// What a refused draw and a refused texture are reported as.
constexpr std::int32_t kDrawRefused = static_cast<std::int32_t>(0x80070057u);
// Both codes have the top bit set, so as signed 32-bit numbers they are negative, which is what
// makes CheckDX throw.
constexpr std::int32_t kTextureRefused = static_cast<std::int32_t>(0x887602D1u);
// A card list is a few lines; reading stops here so that a huge file costs bounded time and memory.
constexpr std::size_t kMaxCardListBytes = 1u << 20;
constexpr std::size_t kCardListLineChars = 3999;
// The cached texts are read into buffers of this many bytes.
constexpr std::uint32_t kCachedTextBytes = 4096;

constexpr auto kBinary = static_cast<std::uint32_t>(platform::RegistryType::binary);

std::string CacheName(const char* value) { return std::string("Test3D\\") + value; }

bool ContainsNoCase(const std::string& text, const char* pattern) {
    return FindNoCase(text.c_str(), pattern) >= 0;
}

// Year of the file's last write, 0 when it cannot be read.
int FileYear(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return 0;
    std::tm parts{};
    if (::gmtime_r(&info.st_mtime, &parts) == nullptr) return 0;
    // tm_year counts from 1900, so 102 becomes 2002, the year IsSupportedCard compares with. The
    // year is taken in UTC.
    return parts.tm_year + 1900;
}

// The device's blending for a source and destination blend pair. The device offers alpha-over and
// additive-with-source-alpha; ONE/ONE is the latter for opaque sources, which every draw of the
// additive test is.
struct BlendPair {
    // As string views the names compare by content, so SetBlendStates does not depend on two equal
    // literals sharing an address.
    std::string_view source;
    std::string_view dest;
    platform::BlendMode mode;
};
constexpr BlendPair kBlendPairs[] = {
    {"D3DBLEND_SRCALPHA", "D3DBLEND_INVSRCALPHA", platform::BlendMode::AlphaOver},
    {"D3DBLEND_ONE", "D3DBLEND_ONE", platform::BlendMode::Additive},
    {"D3DBLEND_SRCALPHA", "D3DBLEND_ONE", platform::BlendMode::Additive},
};
// What a blend pair the device lacks is reported as.
constexpr std::int32_t kBlendRefused = static_cast<std::int32_t>(0x80070057u);

}  // namespace

// Walks the list by position rather than by line. A 5000-character line is taken as 3999 and then
// 1001 characters, each trimmed and matched by itself.
bool CardListMatches(std::string_view listBytes, const std::string& description) {
    std::size_t pos = 0;
    while (pos < listBytes.size()) {
        const std::size_t end = listBytes.find('\n', pos);
        const std::size_t lineEnd = end == std::string_view::npos ? listBytes.size() : end;
        // A long line reads as several patterns of at most 3999 characters.
        const std::size_t take = std::min(lineEnd - pos, kCardListLineChars);
        const std::string line = Trim(std::string(listBytes.substr(pos, take)));
        // An embedded zero ends the pattern as the text reader would see it.
        const std::string pattern = line.substr(0, line.find('\0'));
        if (!pattern.empty() && FindNoCase(description.c_str(), pattern.c_str()) >= 0) return true;
        pos += take;
        // Steps over the newline only once the whole line is used up. An empty line takes 0
        // characters, so without this step the loop would stay on it forever.
        if (pos == lineEnd) ++pos;
    }
    return false;
}

// Bytes 0 to 3 hold the vendor id and 4 to 7 the device id, low byte first, so vendor 0x1234
// starts 34 12 00 00. Bytes 8 to 15 hold a 64-bit FNV-1a hash of the description. Changing this
// layout makes stored GUIDs mismatch, and those machines test again.
std::array<std::uint8_t, 16> AdapterGuid(const platform::AdapterIdentity& identity) {
    std::array<std::uint8_t, 16> guid{};
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : identity.description) hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    for (int i = 0; i < 4; ++i) {
        guid[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(identity.vendor_id >> (8 * i));
        guid[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(identity.device_id >> (8 * i));
    }
    for (int i = 0; i < 8; ++i) guid[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(hash >> (8 * i));
    return guid;
}

// IsSupportedCard appends the list names directly to this folder, so its text has to end with a
// separator.
D3DTester::D3DTester(LyraAppBase* app) : mApp(app), mCardListFolder(platform::program_folder()) {}

// Releasing still unbinds the texture on mDevice, so a device passed straight to Init must outlive
// this object unless ReleaseAll has run before.
D3DTester::~D3DTester() { ReleaseAll(); }

// Call this before the test runs. Both numbers are compared as unsigned, so they should not be
// negative, and both belong to the cache key: changing either makes ReadCache reject the stored
// result.
void D3DTester::SetVidMemoryRequirements(int minimumMB, int recommendedMB) {
    mMinVidMemory = minimumMB;
    mRecVidMemory = recommendedMB;
}

// Returns false so that a test can end with "return Fail(...)". A later reason replaces an earlier
// one.
bool D3DTester::Fail(const std::string& text) {
    mFailureReason = text;
    return false;
}

// Returns true because a warning does not stop the test. One text is kept, so the latest warning
// wins.
bool D3DTester::Warn(const std::string& text) {
    mWarning = text;
    return true;
}

// Zero and positive results pass, as with any HRESULT. Negative ones throw, so callers need a try
// block that turns the TestException into a failure reason.
void D3DTester::CheckDX(std::int32_t result, const std::string& call) {
    if (result < 0) throw TestException("DXError - " + call + ": " + GetDirectXErrorString(result));
}

// The order matters: the texture is unbound while it still exists, the textures go before the
// device that made them, and mDevice is cleared before its possible owner. A device that was
// passed in is only forgotten, not destroyed. The failure reason, warning and flags stay for the
// caller to read.
void D3DTester::ReleaseAll() {
    if (mDevice != nullptr) mDevice->set_texture(nullptr);
    mTexture1.reset();
    mTexture2.reset();
    mDevice = nullptr;
    mOwnDevice.reset();
    mRenderBits.clear();
    mRenderBits.shrink_to_fit();
    mRenderSurface = {};
    mRegKey = false;
}

void D3DTester::RunTest(platform::WindowId window, platform::Device3D* device) {
    const bool playingDemo = mApp != nullptr && mApp->mPlayingDemo.load();
    if (!playingDemo) {
        // The test's cache is this machine's business: a played demo skips the test and takes
        // only the findings below, so the cache's reads and writes are not recorded.
        if (mApp != nullptr) ++mApp->mDemoRecordingSuspended;
        mStoreResults = false;
        if (Init(window, device)) {
            // The result is not needed here, because a failed test has already left its text in
            // mFailureReason.
            DoTests();
        } else if (mUseRegistry && !mStoreResults) {
            std::uint32_t size = 0;
            // Asked with no room, a stored value answers with its size; only an empty one reads.
            const bool hasFailureReason =
                mRegKey && (mApp->LoadRegistryValue(CacheName("FailureReason"), nullptr, nullptr, &size) || size != 0);
            // This branch is reached when Init stopped before it asked for storing: on a cached
            // pass, without a device, or with too little memory. The results count as fresh when
            // the store holds no failure reason yet.
            mFreshResults = !hasFailureReason;
            mStoreResults = true;
        }
        // Has to come before ReleaseAll, which clears mRegKey; WriteCache would then return
        // without storing anything.
        if (mStoreResults) WriteCache();
        ReleaseAll();
        if (mApp != nullptr) --mApp->mDemoRecordingSuspended;
    }
    // The outcome passes through the demo, so that a played demo decides on 3D as the recording did.
    if (mApp != nullptr) {
        mApp->SyncDemoString(mFailureReason);
        mApp->SyncDemoString(mWarning);
        mApp->SyncDemoBool(mFreshResults);
    }
}

// True means the target and textures are ready for DoTests. False has two meanings: a failure,
// with mFailureReason set, or a cached pass that needs no drawing. RunTest tells them apart by
// mStoreResults and the stored values, not by this result.
bool D3DTester::Init(platform::WindowId /*window*/, platform::Device3D* device) {
    ReleaseAll();
    mDriverYear = 0;
    // Set after ReleaseAll, which clears it. A true mRegKey also implies a non-null mApp, and the
    // cache methods rely on that.
    if (mUseRegistry) mRegKey = mApp != nullptr && !mApp->mRegKey.empty();
    try {
        if (device == nullptr) {
            mOwnDevice = platform::create_reference_device3d();
            device = mOwnDevice.get();
        }
        if (device == nullptr) return Fail("No DirectDrawCreateEx");
        mDevice = device;

        const platform::AdapterIdentity identity = mDevice->identity();
        mDisplayGUID = AdapterGuid(identity);
        mDescription = identity.description;
        // The reference rasteriser is part of the program, so the program file stands as its driver.
        mDriver = platform::program_path();

        const std::uint32_t totalMB = kReferenceVideoMemoryMB;
        if (totalMB < static_cast<std::uint32_t>(mMinVidMemory)) return Fail("Not enough video memory.");
        if (totalMB < static_cast<std::uint32_t>(mRecVidMemory)) Warn("Low video memory.");

        if (mUseRegistry) {
            if (ReadCache()) return false;
            // Set before the device is prepared, so that a later failure in this method, such as a
            // refused texture, is cached too.
            mStoreResults = true;
        }
        // ReadCache may have loaded an old failure and warning before it returned false, and a new
        // test must not inherit them.
        mFailureReason.clear();
        mWarning.clear();

        // IsSupportedCard reads mDriverYear, so the year has to be known before the call.
        mDriverYear = FileYear(mDriver);
        if (!IsSupportedCard(mDescription)) Warn(FormatString("Unsupported video card: %s", mDescription.c_str()));

        // The buffer has 32-bit elements, 40000 bytes in all, which also covers the 16-bit format
        // at 200 bytes a row. mRenderSurface.bits points into it, so it must not be resized while
        // the target is in use.
        mRenderBits.assign(static_cast<std::size_t>(kRenderSize) * kRenderSize, 0);
        mRenderSurface.bits = mRenderBits.data();
        mRenderSurface.width = kRenderSize;
        mRenderSurface.height = kRenderSize;
        mRenderSurface.format = mRenderFormat;
        mRenderSurface.pitch_bytes = mRenderFormat == platform::TargetFormat::X8R8G8B8 ? kRenderSize * 4 : kRenderSize * 2;
        mReadBack.Resize(kRenderSize, kRenderSize);
        mDevice->set_render_target(mRenderSurface);
        // Point sampling gives a pixel the colour of a single texel. Smoothing could mix the black
        // and white columns that the clipping test compares.
        mDevice->set_filter(platform::TextureFilter::Point);
        mDevice->set_address(platform::TextureAddress::Clamp);

        const unsigned formats = mDevice->supported_texture_formats();
        const bool has8888 = (formats & static_cast<unsigned>(platform::TextureFormat::A8R8G8B8)) != 0;
        const bool has4444 = (formats & static_cast<unsigned>(platform::TextureFormat::A4R4G4B4)) != 0;
        if (has8888) {
            gD3DTestUse8888 = true;
        } else {
            Warn("A8R8G8B8 texture format not supported.");
            if (!has4444) return Fail("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
            // The test's drawing reads this global, so it has to agree with the format the
            // textures are created in just below.
            gD3DTestUse8888 = false;
        }
        const platform::TextureFormat format =
            gD3DTestUse8888 ? platform::TextureFormat::A8R8G8B8 : platform::TextureFormat::A4R4G4B4;
        mTexture1 = mDevice->create_texture(kTextureSize, kTextureSize, format);
        if (mTexture1 == nullptr) CheckDX(kTextureRefused, "CreateSurface (TextureSurface1)");
        mTexture2 = mDevice->create_texture(kTextureSize, kTextureSize, format);
        if (mTexture2 == nullptr) CheckDX(kTextureRefused, "CreateSurface (TextureSurface2)");
        return true;
    } catch (const TestException& e) {
        return Fail(e.mMessage);
    }
}

// There are three outcomes. No matching entry returns false with mFreshResults true; a stored
// failure returns false with it false, so Init tests again; a stored pass returns true and Init
// skips the drawing. A false return may leave the texts partly overwritten.
bool D3DTester::ReadCache() {
    mFreshResults = true;
    if (!mRegKey) return false;
    int number = 0;
    if (!mApp->LoadRegistryInt(CacheName("Version"), number) || number != kCacheVersion) return false;
    if (!mApp->LoadRegistryInt(CacheName("MinVidMemory"), number) || number != mMinVidMemory) return false;
    if (!mApp->LoadRegistryInt(CacheName("RecVidMemory"), number) || number != mRecVidMemory) return false;
    std::array<std::uint8_t, 16> guid{};
    std::uint32_t type = 0;
    // The size goes in as the room available and comes back as the stored length, so a GUID of
    // another length is rejected as well.
    std::uint32_t size = static_cast<std::uint32_t>(guid.size());
    if (!mApp->LoadRegistryValue(CacheName("DisplayGUID"), &type, guid.data(), &size) || size != guid.size() ||
        guid != mDisplayGUID) {
        return false;
    }
    for (auto [name, text] : {std::pair{"FailureReason", &mFailureReason}, std::pair{"Warning", &mWarning}}) {
        std::vector<char> buffer(kCachedTextBytes, '\0');
        // The previous call replaced size with a stored length, so the full room has to be set
        // again for each text.
        size = kCachedTextBytes;
        if (!mApp->LoadRegistryValue(CacheName(name), &type, buffer.data(), &size)) return false;
        // A stored terminating zero (or anything after one) is not part of the text.
        text->assign(buffer.data(), std::find(buffer.data(), buffer.data() + size, '\0'));
    }
    mFreshResults = false;
    return mFailureReason.empty();
}

// Writes the same names that ReadCache checks. A value added to one has to be added to the other,
// or stored results will not match.
void D3DTester::WriteCache() {
    if (!mRegKey) return;
    mApp->SaveRegistryInt(CacheName("Version"), kCacheVersion);
    mApp->SaveRegistryInt(CacheName("MinVidMemory"), mMinVidMemory);
    mApp->SaveRegistryInt(CacheName("RecVidMemory"), mRecVidMemory);
    mApp->SaveRegistryValue(CacheName("DisplayGUID"), kBinary, mDisplayGUID.data(), static_cast<std::uint32_t>(mDisplayGUID.size()));
    mApp->SaveRegistryString(CacheName("FailureReason"), mFailureReason);
    mApp->SaveRegistryString(CacheName("Warning"), mWarning);
}

bool D3DTester::FileListMatches(const std::string& path, const std::string& description) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes(kMaxCardListBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A list shorter than the buffer ends the read early, and gcount tells how many bytes arrived.
    // Cutting there drops the zero filling.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return CardListMatches(bytes, description);
}

// The refusing list is asked first and wins. An existing accepting list then decides alone, so a
// card missing from it is unsupported whatever its name or driver year. The year and name rules
// apply only without that list. Init turns a false result into a warning, not a failure.
bool D3DTester::IsSupportedCard(const std::string& description) {
    const std::string refused = platform::resolve_path(mCardListFolder + "vhwb.dat");
    if (platform::path_exists(refused) && !platform::is_folder(refused) && FileListMatches(refused, description)) {
        return false;
    }
    const std::string accepted = platform::resolve_path(mCardListFolder + "vhw.dat");
    if (platform::path_exists(accepted) && !platform::is_folder(accepted)) return FileListMatches(accepted, description);
    // The space after "ati" keeps words such as "compatible" from matching.
    return mDriverYear >= 2002 || ContainsNoCase(description, "nvidia") || ContainsNoCase(description, "radeon") ||
           ContainsNoCase(description, "ati ");
}

void D3DTester::ReadBackRenderSurface() {
    if (mRenderSurface.format == platform::TargetFormat::X8R8G8B8) {
        CopySurface32ToImage(mRenderSurface.bits, mRenderSurface.pitch_bytes, {0x00FF0000, 0x0000FF00, 0x000000FF}, mReadBack);
    } else {
        CopySurface16ToImage(mRenderSurface.bits, mRenderSurface.pitch_bytes, {0xF800, 0x07E0, 0x001F}, mReadBack);
    }
}

// Throws through CheckDX when the table lacks the pair, for example ONE with INVSRCALPHA, so call
// it inside a try block.
void D3DTester::SetBlendStates(const char* sourceBlend, const char* destBlend) {
    for (const BlendPair& pair : kBlendPairs) {
        if (pair.source == sourceBlend && pair.dest == destBlend) {
            mDevice->set_blend_mode(pair.mode);
            return;
        }
    }
    CheckDX(kBlendRefused, std::string("D3DRENDERSTATE_DESTBLEND, ") + destBlend);
}

// Covers the top left 64 x 64 pixels, which includes the area RunRenderTest compares. A refused
// draw throws.
void D3DTester::DrawFilled(std::uint32_t fill, std::uint32_t diffuse) {
    D3DTestImage picture;
    picture.Resize(kTextureSize, kTextureSize);
    picture.FillRect(0, 0, kTextureSize, kTextureSize, fill);
    if (!picture.Draw(*mDevice, *mTexture1, 0, 0, diffuse)) CheckDX(kDrawRefused, "DrawPrimitive");
}

// Draws two filled squares over each other with the same blending and compares the top left 10 x
// 10 pixels with the expected colour. Wrong colours fail the test, while slightly uneven ones only
// warn.
bool D3DTester::RunRenderTest(const char* sourceBlend, const char* destBlend, std::uint32_t firstFill, std::uint32_t firstDiffuse, std::uint32_t secondFill,
                              std::uint32_t secondDiffuse, std::uint32_t expected, const char* failure,
                              const char* warning) {
    try {
        // Starts from black so that the first draw has a known background: 0x40 added to it stays
        // 0x40.
        mDevice->clear(0xFF000000);
        // The device always modulates the texture by the diffuse colour, alpha included, which is
        // what the modulated test's stage-0 alpha operation asks for.
        SetBlendStates(sourceBlend, destBlend);
        DrawFilled(firstFill, firstDiffuse);
        DrawFilled(secondFill, secondDiffuse);
        ReadBackRenderSurface();
    } catch (const TestException& e) {
        return Fail(e.mMessage);
    }
    int wrong = 0;
    const bool uniform = mReadBack.CheckUniform(expected, &wrong, 10, 10);
    // The limit is a squared distance of 768, so being 16 off in all three channels (3 x 256)
    // still passes and 17 off (867) counts as wrong. This leaves room for rounding in 16-bit
    // formats.
    if (wrong > 0) return Fail(failure);
    if (!uniform) Warn(warning);
    return true;
}

// Half-transparent red over opaque blue: alpha 0x80 is about one half, so red and blue both end
// near 0x7F. The zero alpha of the expected colour does not matter, as ColorDistance skips it.
bool D3DTester::TestAlphaBlend() {
    return RunRenderTest("D3DBLEND_SRCALPHA", "D3DBLEND_INVSRCALPHA", 0xFF0000FF, 0xFFFFFFFF, 0x80FF0000,
                         0xFFFFFFFF, 0x007F007F, "Alpha blend Not Supported", "Alpha blend test not uniform.");
}

// 0x40 on black, plus 0x40 again, gives 0x80 in each channel.
bool D3DTester::TestAdditiveBlend() {
    return RunRenderTest("D3DBLEND_ONE", "D3DBLEND_ONE", 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF,
                         0x00808080, "Additive blend not supported.", "Additive blend test not uniform.");
}

// The second square is weighted by its alpha: 0x80 x 0x80 / 0xFF is about 0x40, and added to the
// first 0x40 it gives 0x80.
bool D3DTester::TestAlphaAddBlend() {
    return RunRenderTest("D3DBLEND_SRCALPHA", "D3DBLEND_ONE", 0xFF404040, 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF,
                         0x00808080, "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.");
}

// Here the half transparency comes from the diffuse colour while the texture is opaque. A device
// that ignored diffuse alpha would leave pure red, at a squared distance of 32513 from the
// expected colour, far above 768.
bool D3DTester::TestAlphaModulatedBlend() {
    return RunRenderTest("D3DBLEND_SRCALPHA", "D3DBLEND_INVSRCALPHA", 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000,
                         0x80FFFFFF, 0x007F007F, "AlphaModulated blend not supported.",
                         "AlphaModulated blend test not uniform.");
}

bool D3DTester::TestClipping() {
    try {
        mDevice->clear(0xFF000000);
        SetBlendStates("D3DBLEND_SRCALPHA", "D3DBLEND_INVSRCALPHA");
        D3DTestImage picture;
        picture.Resize(kTextureSize, kTextureSize);
        picture.FillStripes();
        // The offset cuts two columns and two rows off the picture. Two is a whole stripe period,
        // so even target columns stay black; an odd offset would swap the colours.
        if (!picture.Draw(*mDevice, *mTexture1, -2, -2, 0xFFFFFFFF)) CheckDX(kDrawRefused, "DrawPrimitive");
        ReadBackRenderSurface();
    } catch (const TestException& e) {
        return Fail(e.mMessage);
    }
    // 62 is what remains of 64 after the cut. Wrong stripes only warn, but a refused draw above
    // fails the test.
    if (mReadBack.CountStripeErrors(62, 62, 0, 0) > 0) Warn("Clip problem detected.");
    return true;
}

bool D3DTester::DoTests() {
    // Stops at the first failure, so mFailureReason names that test and the later ones do not run.
    return TestAlphaBlend() && TestAdditiveBlend() && TestAlphaAddBlend() && TestAlphaModulatedBlend() && TestClipping();
}

}  // namespace Lyra
