// The cached 3D hardware test: identifies the 3D device's adapter, checks its memory, consults the
// card lists "vhwb.dat" and "vhw.dat", draws five blending and clipping tests into a small target,
// reads them back and compares. Its outcome (failure reason, warning, fresh flag) is cached in the
// settings store under "Test3D" per adapter. Leans on platform::Device3D and the application's
// registry operations.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/d3d_test_image.hpp"
#include "platform/device3d.hpp"
#include "platform/messages.hpp"

namespace Lyra {

class LyraAppBase;

// The card-list rule over a list's bytes: true at the first line that, trimmed and not empty,
// occurs in the description without regard to case. Lines of 4000 characters or more are read as
// several patterns of at most 3999.
bool CardListMatches(std::string_view listBytes, const std::string& description);

class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string message) : mMessage(std::move(message)) {}
        std::string mMessage;
    };

    // Without an application there is no settings store: nothing is cached.
    explicit D3DTester(LyraAppBase* app);
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void SetVidMemoryRequirements(int minimumMB, int recommendedMB);
    // The whole test on the given device, or on a reference device of its own when none is given.
    void RunTest(platform::WindowId window, platform::Device3D* device);
    bool Init(platform::WindowId window, platform::Device3D* device);
    bool DoTests();
    bool ReadCache();
    void WriteCache();
    bool IsSupportedCard(const std::string& description);
    bool FileListMatches(const std::string& path, const std::string& description);
    void ReadBackRenderSurface();
    bool Fail(const std::string& text);
    bool Warn(const std::string& text);
    void ReleaseAll();
    static void CheckDX(std::int32_t result, const std::string& call);

    bool TestAlphaBlend();
    bool TestAdditiveBlend();
    bool TestAlphaAddBlend();
    bool TestAlphaModulatedBlend();
    bool TestClipping();

    LyraAppBase* mApp = nullptr;
    // The device drawn on: the one given, or mOwnDevice.
    platform::Device3D* mDevice = nullptr;
    std::unique_ptr<platform::Device3D> mOwnDevice;
    // The 100 x 100 target the tests draw on, in mRenderFormat.
    std::vector<std::uint32_t> mRenderBits;
    platform::RenderTarget mRenderSurface;
    platform::TargetFormat mRenderFormat = platform::TargetFormat::X8R8G8B8;
    std::unique_ptr<platform::Texture3D> mTexture1;
    // Created as the test always made it, never drawn with.
    std::unique_ptr<platform::Texture3D> mTexture2;
    // The "Test3D" key is usable (the application has a registry key).
    bool mRegKey = false;
    std::array<std::uint8_t, 16> mDisplayGUID{};
    std::string mDriver;
    std::string mDescription;
    D3DTestImage mReadBack;
    std::string mFailureReason;
    std::string mWarning;
    int mMinVidMemory = 0;
    int mRecVidMemory = 0;
    bool mUseRegistry = true;
    bool mStoreResults = false;
    bool mFreshResults = false;
    int mDriverYear = 0;
    // Where "vhwb.dat" and "vhw.dat" are looked for; the program's folder by default.
    std::string mCardListFolder;

private:
    bool RunRenderTest(const char* sourceBlend, const char* destBlend, std::uint32_t firstFill,
                       std::uint32_t firstDiffuse, std::uint32_t secondFill, std::uint32_t secondDiffuse,
                       std::uint32_t expected, const char* failure, const char* warning);
    void SetBlendStates(const char* sourceBlend, const char* destBlend);
    void DrawFilled(std::uint32_t fill, std::uint32_t diffuse);
};

// The GUID the cache keys the adapter by: vendor and device ids and a hash of the description,
// so a changed adapter (or description) tests again.
std::array<std::uint8_t, 16> AdapterGuid(const platform::AdapterIdentity& identity);

}  // namespace Lyra
