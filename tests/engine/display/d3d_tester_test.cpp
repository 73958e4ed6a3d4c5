// The 3D hardware test: its five render tests on the reference device and on devices that draw
// wrong, the outcome cached per adapter in the settings store, the card lists and the picture checks.
#include "engine/display/d3d_tester.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/support/directx_errors.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "platform/registry_store.hpp"

namespace {

using Lyra::D3DTester;

// RunOnce, CacheHasVersion and WriteCache all set this key on their own application objects, so
// what one of them stores the others can read back.
constexpr const char* kRegistryKey = "Tolvarin\\Zarvok";

// Forwards everything to a reference device; the fakes below change one thing.
class ForwardingDevice : public platform::Device3D {
public:
    platform::AdapterIdentity identity() const override { return inner_->identity(); }
    unsigned supported_texture_formats() const override { return inner_->supported_texture_formats(); }
    std::unique_ptr<platform::Texture3D> create_texture(int w, int h, platform::TextureFormat f) override {
        return inner_->create_texture(w, h, f);
    }
    void set_render_target(const platform::RenderTarget& t) override { inner_->set_render_target(t); }
    void set_viewport(platform::Rect3D v) override { inner_->set_viewport(v); }
    platform::Rect3D viewport() const override { return inner_->viewport(); }
    void set_blend_mode(platform::BlendMode m) override { inner_->set_blend_mode(m); }
    void set_filter(platform::TextureFilter f) override { inner_->set_filter(f); }
    void set_address(platform::TextureAddress a) override { inner_->set_address(a); }
    void set_texture(const platform::Texture3D* t) override { inner_->set_texture(t); }
    void clear(std::uint32_t argb) override { inner_->clear(argb); }
    void clear(std::span<const platform::Rect3D> r, std::uint32_t argb) override { inner_->clear(r, argb); }
    bool draw(platform::PrimitiveKind k, std::span<const platform::Vertex3D> v) override { return inner_->draw(k, v); }

protected:
    // Protected so that a fake can call the reference device directly from its override. Each fake
    // owns its own instance, so no drawing state passes from one fake to another.
    std::unique_ptr<platform::Device3D> inner_ = platform::create_reference_device3d();
};

// Draws every colour at half brightness.
class DimDevice : public ForwardingDevice {
public:
    bool draw(platform::PrimitiveKind k, std::span<const platform::Vertex3D> v) override {
        // The span is read-only, so the vertices are copied and the caller's data keeps its
        // colours.
        std::vector<platform::Vertex3D> dim(v.begin(), v.end());
        // Shifting the whole word halves the three colour channels at once. The mask 7F7F7F drops
        // the bit that each channel pushes into the top of its lower neighbour, and alpha is put
        // back unchanged: FFFFFFFF becomes FF7F7F7F.
        for (auto& vertex : dim) vertex.diffuse = (vertex.diffuse & 0xFF000000u) | ((vertex.diffuse >> 1) & 0x007F7F7Fu);
        return inner_->draw(k, dim);
    }
};

// Always blends alpha-over, whatever it is asked for.
class AlphaOverOnlyDevice : public ForwardingDevice {
public:
    // The requested mode is dropped, so a test that needs plain alpha blending still passes and
    // the additive test is the first to notice.
    void set_blend_mode(platform::BlendMode) override { inner_->set_blend_mode(platform::BlendMode::AlphaOver); }
};

// An empty format mask leaves the tester with no texture format to use, which is expected to end
// in a failure and not just a warning.
class NoTextureFormatsDevice : public ForwardingDevice {
public:
    unsigned supported_texture_formats() const override { return 0; }
};

// The format's enum value serves directly as its bit in the mask. With only the 16-bit format
// offered, the tests are expected to pass but leave a warning.
class Only4444Device : public ForwardingDevice {
public:
    unsigned supported_texture_formats() const override {
        return static_cast<unsigned>(platform::TextureFormat::A4R4G4B4);
    }
};

// Reports every draw as failed without drawing, so the tester's error path is taken and not its
// comparison of colours.
class RefusingDevice : public ForwardingDevice {
public:
    bool draw(platform::PrimitiveKind, std::span<const platform::Vertex3D>) override { return false; }
};

// Draws correctly and changes only the description, keeping the vendor and device ids. That alone
// must make a cached outcome count as another adapter's.
class OtherAdapterDevice : public ForwardingDevice {
public:
    platform::AdapterIdentity identity() const override {
        platform::AdapterIdentity other = inner_->identity();
        other.description = "Another rasteriser";
        return other;
    }
};

// Copies of the tester's results, needed because the tester and its application are gone when
// RunOnce returns.
struct Outcome {
    std::string failure;
    std::string warning;
    bool fresh;
};

// One start of the program: a fresh application object reading the settings store.
Outcome RunOnce(platform::Device3D* device, int minimumMB = 6, int recommendedMB = 14) {
    Lyra::LyraAppBase app;
    app.mRegKey = kRegistryKey;
    D3DTester tester(&app);
    // Points at a folder meant to hold no card lists, so that no list can add a warning to the
    // outcome.
    tester.mCardListFolder = std::filesystem::temp_directory_path().string() + "/no-card-lists/";
    // Has to come before RunTest, because the requirements decide both the memory check and
    // whether a cached outcome still applies.
    tester.SetVidMemoryRequirements(minimumMB, recommendedMB);
    // A null device makes the tester use the reference device, so RunOnce(nullptr) stands for a
    // start on a card that draws correctly.
    tester.RunTest(0, device);
    return {tester.mFailureReason, tester.mWarning, tester.mFreshResults};
}

// The version value serves as the sign that an outcome was stored at all; its number is ignored. A
// new application object is used, so the answer comes from the store and not from an earlier
// tester's memory.
bool CacheHasVersion() {
    Lyra::LyraAppBase app;
    app.mRegKey = kRegistryKey;
    int version = 0;
    return app.LoadRegistryInt("Test3D\\Version", version);
}

TEST(D3DTester, AllFiveTestsPassOnTheReferenceDeviceAndTheAdapterIsStable) {
    auto device = platform::create_reference_device3d();
    const platform::AdapterIdentity identity = device->identity();
    EXPECT_EQ(identity.vendor_id, 0x5A52u);
    EXPECT_EQ(identity.device_id, 1u);
    EXPECT_EQ(identity.description, "Zarvok reference rasteriser");

    Lyra::LyraAppBase app;
    D3DTester tester(&app);
    // Without the cache an outcome left by another test cannot influence this one.
    tester.mUseRegistry = false;
    // The render tests are called one by one below instead of through RunTest, so Init has to
    // prepare the device first and ReleaseAll has to end the sequence.
    ASSERT_TRUE(tester.Init(0, device.get())) << tester.mFailureReason;
    EXPECT_TRUE(Lyra::gD3DTestUse8888);
    struct Case {
        const char* name;
        bool (D3DTester::*test)();
    };
    for (const Case& c : {Case{"alpha", &D3DTester::TestAlphaBlend}, Case{"additive", &D3DTester::TestAdditiveBlend},
                          Case{"alpha add", &D3DTester::TestAlphaAddBlend},
                          Case{"modulated", &D3DTester::TestAlphaModulatedBlend},
                          Case{"clipping", &D3DTester::TestClipping}}) {
        EXPECT_TRUE((tester.*c.test)()) << c.name << ": " << tester.mFailureReason;
        // The reason and the warning are checked after every test, so a message left behind is
        // reported under the name of the test that set it.
        EXPECT_EQ(tester.mFailureReason, "") << c.name;
        EXPECT_EQ(tester.mWarning, "") << c.name;
    }
    // The clipping test's read-back: stripes shifted by two, so column 0 shows an even (black) one.
    EXPECT_EQ(tester.mReadBack.Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(tester.mReadBack.Pixel(1, 0), 0xFFFFFFFFu);
    // The shift by two keeps odd columns odd, so column 61 is white just like column 1.
    EXPECT_EQ(tester.mReadBack.Pixel(61, 61), 0xFFFFFFFFu);
    tester.ReleaseAll();
}

TEST(D3DTester, ADeviceThatDrawsWrongFailsWithTheTestsFailureReason) {
    DimDevice dim;
    AlphaOverOnlyDevice alphaOverOnly;
    NoTextureFormatsDevice noFormats;
    RefusingDevice refusing;
    struct Case {
        platform::Device3D* device;
        std::string failure;
    };
    // Each expected text is the first check the device trips over. The dim device already fails
    // the alpha test, while the alpha-only one gets past it and stops at the additive test. A
    // refused draw is reported as error 0x80070057, and its text is built with the same function
    // the tester's message is compared against.
    for (const Case& c : {Case{&dim, "Alpha blend Not Supported"}, Case{&alphaOverOnly, "Additive blend not supported."},
                          Case{&noFormats, "A4R4G4B4 and A8R8G8B8 texture formats not supported."},
                          Case{&refusing, "DXError - DrawPrimitive: " + Lyra::GetDirectXErrorString(static_cast<std::int32_t>(0x80070057u))}}) {
        D3DTester tester(nullptr);
        tester.mUseRegistry = false;
        tester.SetVidMemoryRequirements(6, 14);
        tester.RunTest(0, c.device);
        EXPECT_EQ(tester.mFailureReason, c.failure);
        // With the cache switched off nothing is read, written or fresh.
        EXPECT_FALSE(tester.mFreshResults) << c.failure;
    }
}

TEST(D3DTester, ASixteenBitTargetPassesToo) {
    D3DTester tester(nullptr);
    tester.mUseRegistry = false;
    // The format must be chosen before RunTest, which creates and reads back the target.
    tester.mRenderFormat = platform::TargetFormat::R5G6B5;
    tester.RunTest(0, nullptr);
    EXPECT_EQ(tester.mFailureReason, "");
    EXPECT_EQ(tester.mWarning, "");
    // The clipping test's last read-back, through the 565 masks: white reads F8 FC F8.
    EXPECT_EQ(tester.mReadBack.Pixel(1, 0), 0xFFF8FCF8u);
}

TEST(D3DTester, SixteenBitTexturesStillPassWithAWarning) {
    Only4444Device device;
    D3DTester tester(nullptr);
    tester.RunTest(0, &device);
    EXPECT_EQ(tester.mFailureReason, "");
    EXPECT_EQ(tester.mWarning, "A8R8G8B8 texture format not supported.");
    EXPECT_FALSE(Lyra::gD3DTestUse8888);
    // The flag is a global that outlives the tester, so it is put back to true for whatever runs
    // next in this process.
    Lyra::gD3DTestUse8888 = true;
}

TEST(D3DTester, APassIsCachedAndTheNextStartReadsItWithoutTesting) {
    // This run must find no stored outcome, otherwise it would not be reported as fresh.
    const Outcome first = RunOnce(nullptr);
    EXPECT_EQ(first.failure, "");
    EXPECT_TRUE(first.fresh);
    // Stops here if nothing was stored, since the second run would then really test the dim device
    // and fail for a misleading reason.
    ASSERT_TRUE(CacheHasVersion());

    // The same adapter drawing wrongly is not tested again: the cached pass stands.
    DimDevice sameAdapter;
    const Outcome second = RunOnce(&sameAdapter);
    EXPECT_EQ(second.failure, "");
    EXPECT_EQ(second.warning, first.warning);
    EXPECT_FALSE(second.fresh);
}

TEST(D3DTester, CacheRulesDecideWhetherTheTestsRunAgain) {
    struct Case {
        const char* name;
        int minimumMB;
        int recommendedMB;
        bool otherAdapter;
        bool fresh;
    };
    for (const Case& c : {Case{"same", 6, 14, false, false}, Case{"other minimum", 7, 14, false, true},
                          Case{"other recommended", 6, 15, false, true}, Case{"other adapter", 6, 14, true, true}}) {
        // Every case starts from an empty store, so the run on the next line is fresh and leaves a
        // pass cached for 6 and 14 MB.
        std::filesystem::remove(platform::default_registry_path());
        ASSERT_TRUE(RunOnce(nullptr).fresh) << c.name;
        OtherAdapterDevice other;
        // A wrong drawer proves the tests ran: with the same adapter the cache hides it.
        DimDevice dim;
        // The cast gives both branches a common type; pointers to two sibling classes cannot be
        // mixed in a conditional expression.
        const Outcome again = RunOnce(c.otherAdapter ? static_cast<platform::Device3D*>(&other) : &dim, c.minimumMB,
                                      c.recommendedMB);
        EXPECT_EQ(again.fresh, c.fresh) << c.name;
        // A failure is expected only where the dim device is really tested. With a minimum of 7
        // the cached 6 no longer fits, the tests run and the alpha test fails. The other adapter
        // is tested as well but draws correctly, so its reason stays empty.
        const char* failure = c.otherAdapter || !c.fresh ? "" : "Alpha blend Not Supported";
        EXPECT_EQ(again.failure, failure) << c.name;
    }
}


// Writes a cache by hand, as an earlier start would have left it.
void WriteCache(int version, const std::array<std::uint8_t, 16>& guid, const std::string& failure, const std::string& warning) {
    Lyra::LyraAppBase app;
    app.mRegKey = kRegistryKey;
    // The tests below use 2 as the version that is accepted and 1 as one that is not.
    app.SaveRegistryInt("Test3D\\Version", version);
    // 6 and 14 equal the defaults of RunOnce, so the memory requirements always match and only the
    // version, the GUID and the stored texts can decide the outcome.
    app.SaveRegistryInt("Test3D\\MinVidMemory", 6);
    app.SaveRegistryInt("Test3D\\RecVidMemory", 14);
    app.SaveRegistryValue("Test3D\\DisplayGUID", static_cast<std::uint32_t>(platform::RegistryType::binary), guid.data(), 16);
    app.SaveRegistryString("Test3D\\FailureReason", failure);
    app.SaveRegistryString("Test3D\\Warning", warning);
}

// Built from a new reference device, yet it must equal the GUID of any fake that forwards
// identity() unchanged, such as DimDevice. The cache can only match if the GUID depends on the
// identity and not on the device instance.
std::array<std::uint8_t, 16> ReferenceGuid() { return Lyra::AdapterGuid(platform::create_reference_device3d()->identity()); }

TEST(D3DTester, ACachedPassWithAWarningStandsWithoutTesting) {
    WriteCache(2, ReferenceGuid(), "", "Clip problem detected.");
    DimDevice dim;
    // Testing the dim device would give a failure, so an empty reason together with the stored
    // warning can only come from the cache.
    const Outcome outcome = RunOnce(&dim);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.warning, "Clip problem detected.");
    EXPECT_FALSE(outcome.fresh);
}

TEST(D3DTester, AnOldVersionOrAnotherGuidMakesTheTestsRunFresh) {
    std::array<std::uint8_t, 16> otherGuid = ReferenceGuid();
    // Flips a single bit in the last byte, so a comparison that stopped short of all 16 bytes
    // would wrongly accept this GUID.
    otherGuid[15] ^= 1;
    struct Case {
        const char* name;
        int version;
        std::array<std::uint8_t, 16> guid;
    };
    for (const Case& c : {Case{"version 1", 1, ReferenceGuid()}, Case{"other guid", 2, otherGuid}}) {
        // The stored warning acts as a marker: a real run on the reference device leaves none, so
        // its absence below shows that the cached outcome was thrown away.
        WriteCache(c.version, c.guid, "", "Clip problem detected.");
        const Outcome outcome = RunOnce(nullptr);
        EXPECT_EQ(outcome.failure, "") << c.name;
        EXPECT_EQ(outcome.warning, "") << c.name;
        EXPECT_TRUE(outcome.fresh) << c.name;
    }
}

TEST(D3DTester, ACachedFailureTestsAgainOnEveryStartButIsNotFresh) {
    DimDevice dim;
    const Outcome failed = RunOnce(&dim);
    EXPECT_EQ(failed.failure, "Alpha blend Not Supported");
    EXPECT_TRUE(failed.fresh);
    const Outcome retried = RunOnce(nullptr);
    EXPECT_EQ(retried.failure, "");
    // The outcome changed from failure to pass, but a retry after a cached failure is still not
    // reported as fresh.
    EXPECT_FALSE(retried.fresh);
    // The pass was written back and now stands.
    const Outcome cached = RunOnce(&dim);
    EXPECT_EQ(cached.failure, "");
    EXPECT_FALSE(cached.fresh);
}

TEST(D3DTester, TooLittleMemoryFailsBeforeTheCacheAndIsFreshOnlyOnce) {
    // The reference device passes the render tests, so the huge requirement is the only thing that
    // can fail this run.
    const Outcome first = RunOnce(nullptr, 100000, 200000);
    EXPECT_EQ(first.failure, "Not enough video memory.");
    EXPECT_EQ(first.warning, "");
    EXPECT_TRUE(first.fresh);
    const Outcome second = RunOnce(nullptr, 100000, 200000);
    EXPECT_EQ(second.failure, "Not enough video memory.");
    EXPECT_FALSE(second.fresh);
}

TEST(D3DTester, WithoutARegistryKeyOrDuringDemoPlaybackNothingIsCached) {
    for (const bool playing : {false, true}) {
        Lyra::LyraAppBase app;
        // The two rounds block the cache in different ways: the first has no key but tests
        // normally, the second has a valid key but is playing a demo.
        app.mRegKey = playing ? kRegistryKey : "";
        app.mPlayingDemo = playing;
        DimDevice dim;
        D3DTester tester(&app);
        tester.RunTest(0, &dim);
        // Playback tests nothing, so the wrong drawer goes unnoticed there.
        EXPECT_EQ(tester.mFailureReason, playing ? "" : "Alpha blend Not Supported");
        // Without a key the tests ran and their outcome is new; playback brings nothing new.
        EXPECT_EQ(tester.mFreshResults, !playing);
        // CacheHasVersion looks under kRegistryKey in both rounds, so it also catches an outcome
        // stored there by the application that was given no key.
        EXPECT_FALSE(CacheHasVersion());
    }
}

class CardLists : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / "cards";
        std::filesystem::create_directories(folder_);
        tester_.mCardListFolder = folder_.string() + "/";
    }
    // Binary mode keeps the line endings exactly as the test wrote them. The stream is a
    // temporary, so the file is flushed and closed before the tester can read it.
    void Write(const char* name, const std::string& text) { std::ofstream(folder_ / name, std::ios::binary) << text; }

    std::filesystem::path folder_;
    D3DTester tester_{nullptr};
};

TEST_F(CardLists, WithoutListsTheDriverYearAndKnownMakersDecide) {
    struct Case {
        const char* description;
        int year;
        bool supported;
    };
    // GeForce, Rage and Radeon names are accepted whatever the driver year, even 0 or 1999. Other
    // names depend on the year: the same Savage4 is refused with 2001 and accepted with 2003.
    for (const Case& c : {Case{"NVIDIA GeForce2 MX", 2001, true}, Case{"ATI Rage 128", 0, true},
                          Case{"S3 Savage4", 2001, false}, Case{"S3 Savage4", 2003, true},
                          Case{"Radeon 7000", 1999, true}, Case{"Kryatix 3", 2001, false}}) {
        tester_.mDriverYear = c.year;
        EXPECT_EQ(tester_.IsSupportedCard(c.description), c.supported) << c.description << " " << c.year;
    }
}

TEST_F(CardLists, TheRefusedListWinsAndTheAcceptedListIsExclusive) {
    // The entry is found inside "S3 Savage4" only once its spaces are trimmed and case is ignored.
    // The same card is also on the accepted list below, so its refusal shows which list has
    // priority.
    Write("vhwb.dat", "  savage \n");
    // The blank lines must be skipped: an empty entry would be found in every description and
    // would let the Riva TNT through.
    Write("vhw.dat", "GEFORCE\n\n   \nS3 Savage4\n");
    // A year this late would accept a card if there were no lists, so the Riva TNT can only be
    // refused for being absent from the accepted list.
    tester_.mDriverYear = 2005;
    struct Case {
        const char* description;
        bool supported;
    };
    for (const Case& c : {Case{"S3 Savage4", false}, Case{"NVIDIA GeForce2 MX", true}, Case{"NVIDIA Riva TNT", false}}) {
        EXPECT_EQ(tester_.IsSupportedCard(c.description), c.supported) << c.description;
    }
}

TEST_F(CardLists, AnUnsupportedCardWarnsWithItsDescription) {
    // An accepted list that has entries but matches no card makes every card unsupported.
    Write("vhw.dat", "nothing matches this\n");
    Lyra::LyraAppBase app;
    D3DTester tester(&app);
    tester.mUseRegistry = false;
    tester.mCardListFolder = folder_.string() + "/";
    // The null device selects the reference device, whose description then appears in the warning.
    // An unsupported card does not count as a failure.
    tester.RunTest(0, nullptr);
    EXPECT_EQ(tester.mFailureReason, "");
    EXPECT_EQ(tester.mWarning, "Unsupported video card: Zarvok reference rasteriser");
}

TEST(CardListMatches, LinesAreTrimmedMatchedWithoutCaseAndLongLinesSplit) {
    struct Case {
        std::string list;
        bool matches;
    };
    // Taken whole, this line is far longer than the description and could never be found in it. A
    // match therefore needs the line to be cut so that its tail is compared by itself.
    const std::string longLine = std::string(3999, 'x') + "geforce\n";
    // The whole entry has to occur in the description, so "geforce3" does not match a GeForce2.
    // "nvidia" shows that a last line without a line break still counts, and a long line of x
    // alone matches nothing in any of its pieces.
    for (const Case& c : {Case{"GEFORCE\n", true}, Case{"   \n\t\n", false}, Case{"", false}, Case{"radeon\r\nnvidia", true},
                          Case{"geforce3\n", false}, Case{longLine, true}, Case{std::string(4100, 'x'), false}}) {
        // The list is cut to 40 characters to keep the long cases from flooding the failure
        // message.
        EXPECT_EQ(Lyra::CardListMatches(c.list, "NVIDIA GeForce2 MX"), c.matches) << c.list.substr(0, 40);
    }
}

TEST(D3DTestImage, ColourDistanceIgnoresAlpha) {
    struct Case {
        std::uint32_t a, b;
        int distance;
    };
    // The distance is the sum of the squared channel differences, with no root taken: 010203
    // against black gives 1 + 4 + 9 = 14, and a red difference of 16 gives 256.
    for (const Case& c : {Case{0x00000000, 0xFF000000, 0}, Case{0x00100000, 0x00000000, 256},
                          Case{0x00010203, 0x00000000, 14}, Case{0xFFFFFFFF, 0x00000000, 3 * 255 * 255}}) {
        EXPECT_EQ(Lyra::ColorDistance(c.a, c.b), c.distance);
    }
}

TEST(D3DTestImage, ReadBackMovesEachChannelToTheTopOfItsByte) {
    Lyra::D3DTestImage image;
    image.Resize(2, 1);
    // 0x8410 has just the top bit set in each of its 5, 6 and 5 bit fields, so every channel reads
    // 80. The full fields of 0xFFFF read F8, FC and F8, because the missing low bits stay zero.
    const std::uint16_t pixels16[2] = {0xFFFF, 0x8410};
    // The second argument is the length of a row in bytes: two pixels of 2 bytes here, two of 4
    // bytes in the 32-bit copy below. The image must already have its size.
    Lyra::CopySurface16ToImage(pixels16, 4, {0xF800, 0x07E0, 0x001F}, image);
    EXPECT_EQ(image.Pixel(0, 0), 0xFFF8FCF8u);
    EXPECT_EQ(image.Pixel(1, 0), 0xFF808080u);
    // The top bytes 00 and AB lie outside the three masks, and both pixels come out with alpha FF.
    const std::uint32_t pixels32[2] = {0x00123456, 0xAB000000};
    Lyra::CopySurface32ToImage(pixels32, 8, {0x00FF0000, 0x0000FF00, 0x000000FF}, image);
    EXPECT_EQ(image.Pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(image.Pixel(1, 0), 0xFF000000u);
}

TEST(D3DTestImage, ResizeFillAndTheChecks) {
    Lyra::D3DTestImage image;
    image.Resize(0, 5);
    EXPECT_EQ(image.mWidth, 0);
    EXPECT_TRUE(image.mPixels.empty());
    image.Resize(4, 3);
    image.FillRect(0, 0, 4, 3, 0xFF7F007F);
    // Starts at -1 so that the check for 0 proves the count is written even when no pixel is
    // wrong.
    int wrong = -1;
    // The expected colour is off by one in red and in blue, a distance of 2. That is tolerated,
    // and all pixels equal each other, so the picture counts as uniform.
    EXPECT_TRUE(image.CheckUniform(0x00800080, &wrong, 4, 3));
    EXPECT_EQ(wrong, 0);
    image.FillRect(3, 2, 1, 1, 0xFF7F107F);  // distance 256: within tolerance, but not uniform
    EXPECT_FALSE(image.CheckUniform(0x007F007F, &wrong, 4, 3));
    EXPECT_EQ(wrong, 0);
    image.FillRect(0, 0, 1, 1, 0xFF000000);
    image.CheckUniform(0x007F007F, &wrong, 4, 3);
    // Black is 127² + 127² = 32258 away from the expected colour and counts as wrong, while the
    // pixel at distance 256 is still tolerated.
    EXPECT_EQ(wrong, 1);
    image.FillStripes();
    EXPECT_EQ(image.CountStripeErrors(4, 3, 0, 0), 0);
    // A shift of one compares every column with a stripe of the other colour, so all 3 x 3 pixels
    // are errors. The checked width is 3 because the shifted column must stay inside the 4 pixel
    // wide image.
    EXPECT_EQ(image.CountStripeErrors(3, 3, 1, 0), 9);
}


// Counts the driver's notifications, so a test can tell whether the hardware test ran and how
// often.
class CountingApp : public Lyra::LyraAppBase {
public:
    void On3DTestDone() override { ++testsDone; }
    int testsDone = 0;
};

TEST(DisplayHardwareTest, TheDriverRunsTheTestWhenAskedAndDecides3DFromItsOutcome) {
    struct Case {
        const char* name;
        bool run3DTest;
        bool autoEnable3D;
        int minimumMB;
        bool is3DBefore;
        bool ran;
        bool is3DAfter;
    };
    // Either flag makes the test run, but only the automatic one switches 3D on after a pass; a
    // test that was merely asked for leaves the setting as it was. A failure switches 3D off even
    // if it was on before.
    for (const Case& c : {Case{"not asked", false, false, 6, true, false, true},
                          Case{"automatic, passes", false, true, 6, false, true, true},
                          Case{"asked, passes", true, false, 6, false, true, false},
                          Case{"asked, passes, keeps 3D", true, false, 6, true, true, true},
                          Case{"automatic, too little memory", false, true, 100000, true, true, false}}) {
        // Without this a case could take over the outcome cached by the one before it.
        std::filesystem::remove(platform::default_registry_path());
        CountingApp app;
        app.mRegKey = kRegistryKey;
        app.mWidth = 800;
        app.mHeight = 600;
        app.mRun3DTest = c.run3DTest;
        app.mAutoEnable3D = c.autoEnable3D;
        app.mMinVideoMemory3D = c.minimumMB;
        Lyra::DDInterface driver(&app);
        // Set before Init, which may replace it with the decision drawn from the test's outcome.
        driver.mIs3D = c.is3DBefore;
        ASSERT_EQ(driver.Init(1, true), Lyra::DDInterface::RESULT_OK) << c.name;
        EXPECT_EQ(driver.mD3DTester != nullptr, c.ran) << c.name;
        EXPECT_EQ(driver.mIs3D.load(), c.is3DAfter) << c.name;
        EXPECT_EQ(app.testsDone, c.ran ? 1 : 0) << c.name;
        // The tester is kept: a second Init tests nothing more.
        ASSERT_EQ(driver.Init(1, true), Lyra::DDInterface::RESULT_OK) << c.name;
        // The count stays at 1 after the second Init, or at 0 where no test was wanted.
        EXPECT_EQ(app.testsDone, c.ran ? 1 : 0) << c.name;
    }
}

}  // namespace
