// The 3D renderer's device and render state: opening the device over the draw surface, the device
// limits, the scene of a frame, draw modes and filter, the error check, and the textures of images
// as the renderer keeps them (made on first draw, read back, forgotten, released at a reset).
#include "engine/display/d3d_interface.hpp"

#include <algorithm>
#include <cstring>

#include "engine/support/directx_errors.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/color.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

// Keeps a 3D device open over the display driver's draw surface and tracks the images that hold
// textures for it. Init drops whatever was open, borrows the draw surface and hands over to
// OpenDevice, which sets the texture limits and tries the surface once as a target. From then on
// BeginFrame locks the surface and sets the default states, and EndFrame or CloseScene unlocks it.
// CheckD3DResult leaves the text of a failure in gD3DErrorText. mTexturedImages lets ReleaseAll
// find and delete the textures before the device goes.
std::string gD3DErrorText;
bool gD3DRenderTargetFailed = false;
int gMinTextureWidth = 64;
int gMinTextureHeight = 64;
int gMaxTextureWidth = 64;
int gMaxTextureHeight = 64;
int gMaxTextureAspect = 1;
int gSupportedTextureFormats = 0;
bool gLinearFilterOn = false;

namespace {

constexpr int kLargestTexture = 2048;
constexpr int kUnlimitedAspect = 65536;
// The reference device takes any texture size; this is what it says, and the renderer's own
// limit of kLargestTexture still holds.
constexpr int kReferenceLargestTexture = platform::Surface::kMaxSide;

}  // namespace

// Only the sign decides: 0x80070057 is negative as a signed number and counts as a failure. A
// success leaves an earlier error text in place.
bool CheckD3DResult(std::int32_t result, const char* call) {
    if (result >= 0) return false;
    gD3DErrorText = std::string(call) + ": " + GetDirectXErrorString(result);
    if (gApplication != nullptr) gApplication->SaveRegistryString("Test3D\\RuntimeError", gD3DErrorText);
    return true;
}

void TakeDeviceLimits(const D3DDeviceLimits& limits) {
    gMinTextureWidth = limits.minWidth;
    gMinTextureHeight = limits.minHeight;
    gMaxTextureWidth = limits.maxWidth;
    gMaxTextureHeight = limits.maxHeight;
    gMaxTextureAspect = limits.maxAspect;
    gLinearFilterOn = false;
    if (gMaxTextureWidth == 0) {
        gMaxTextureWidth = gMaxTextureHeight = gMinTextureWidth = gMinTextureHeight = 64;
        gMaxTextureAspect = 1;
    }
    // The order matters: cap the maximums, lift the minimums to 1, then lift each maximum to its
    // minimum. A report of 4096 wide, height 0 and minimums 0 ends as 2048 x 1 with minimums of 1.
    gMaxTextureWidth = std::min(gMaxTextureWidth, kLargestTexture);
    gMaxTextureHeight = std::min(gMaxTextureHeight, kLargestTexture);
    gMinTextureWidth = std::max(gMinTextureWidth, 1);
    gMinTextureHeight = std::max(gMinTextureHeight, 1);
    // A device that reports no maximum height with a maximum width would otherwise get no room.
    gMaxTextureHeight = std::max(gMaxTextureHeight, gMinTextureHeight);
    gMaxTextureWidth = std::max(gMaxTextureWidth, gMinTextureWidth);
    if (gMaxTextureAspect <= 0) gMaxTextureAspect = kUnlimitedAspect;
    gSupportedTextureFormats = static_cast<int>(
        limits.formats & (TEXFMT_A8R8G8B8 | TEXFMT_A4R4G4B4 | TEXFMT_R5G6B5 | TEXFMT_PALETTE8));
    // Palette textures count only if their entries carry alpha: formats 15 without alphaPalette
    // becomes 7.
    if (!limits.alphaPalette) gSupportedTextureFormats &= ~TEXFMT_PALETTE8;
}

D3DDeviceLimits ReferenceDeviceLimits(const platform::Device3D& device) {
    D3DDeviceLimits limits;
    limits.minWidth = limits.minHeight = 1;
    limits.maxWidth = limits.maxHeight = kReferenceLargestTexture;
    limits.maxAspect = 0;
    limits.formats = device.supported_texture_formats();
    limits.alphaPalette = true;
    return limits;
}

D3DInterface::D3DInterface() : mDeviceFactory([] { return platform::create_reference_device3d(); }) {
    gMinTextureWidth = gMinTextureHeight = 64;
    gMaxTextureWidth = gMaxTextureHeight = 64;
    gMaxTextureAspect = 1;
}

// ReleaseAll writes to the images in mTexturedImages, so an image that dies earlier must have gone
// through RemoveImage first.
D3DInterface::~D3DInterface() {
    ReleaseAll();
}

bool D3DInterface::Init(DDInterface* driver) {
    gD3DErrorText.clear();
    // Must run before the members change, since an open scene is unlocked through the old
    // mDrawSurface7. It also makes a repeated Init start from nothing.
    ReleaseAll();
    mDriver = driver;
    mWindow = driver->mWindow;
    mWidth = driver->mWidth;
    mHeight = driver->mHeight;
    mDrawSurface7 = driver->GetDrawSurface();
    if (mDrawSurface7 == nullptr) {
        CheckD3DResult(kD3DInvalidParams, "Query DrawSurface");
        return false;
    }
    return OpenDevice();
}

// Expects Init to have set mDrawSurface7. The failures after the device is made reset mDevice, so
// the null tests elsewhere keep a half-opened device from being used.
bool D3DInterface::OpenDevice() {
    mDevice = mDeviceFactory ? mDeviceFactory() : nullptr;
    if (mDevice == nullptr) {
        CheckD3DResult(kD3DInitFailed, "QueryInterface IID_IDirect3D7");
        return false;
    }
    // The device draws only into 565 and 8888 targets.
    const platform::PixelLayout layout = mDrawSurface7->format().layout;
    if (layout != platform::PixelLayout::rgb565 && layout != platform::PixelLayout::xrgb8888) {
        CheckD3DResult(kD3DInvalidPixelFormat, "CreateDevice IID_IDirect3DHALDevice");
        mDevice.reset();
        return false;
    }
    TakeDeviceLimits(ReferenceDeviceLimits(*mDevice));
    // A trial lock that shows the surface can be a target. It is held through the clear, which
    // needs the pixels, then given back; mInScene stays false, so the first BeginFrame locks
    // again.
    if (!TakeRenderTarget()) {
        CheckD3DResult(kD3DSurfaceLost, "CreateDevice IID_IDirect3DHALDevice");
        mDevice.reset();
        return false;
    }
    SetupViewport();
    mDevice->clear(0xFF000000u);
    mDrawSurface7->unlock();
    mTargetLocked = false;
    return true;
}

// Keeps the rectangle in mViewport because BeginFrame sets it again for each new scene.
std::int32_t D3DInterface::SetupViewport() {
    // The draw surface is the whole client area; the window's letterbox is the present's business.
    mViewport = {0, 0, mDrawSurface7->width(), mDrawSurface7->height()};
    mDevice->set_viewport(mViewport);
    return 0;
}

// On true the surface stays locked and the caller has to unlock it. The target is described afresh
// from each lock, because the pixel address and pitch come from that lock. Treating a layout other
// than 565 as X8R8G8B8 relies on OpenDevice having refused the rest.
bool D3DInterface::TakeRenderTarget() {
    platform::LockedBits bits;
    if (mDrawSurface7 == nullptr || mDrawSurface7->lock(bits) != platform::SurfaceResult::ok) return false;
    mTargetLocked = true;
    platform::RenderTarget target;
    target.bits = bits.bits;
    target.pitch_bytes = bits.pitch_bytes;
    target.width = mDrawSurface7->width();
    target.height = mDrawSurface7->height();
    target.format = mDrawSurface7->format().layout == platform::PixelLayout::rgb565
                        ? platform::TargetFormat::R5G6B5
                        : platform::TargetFormat::X8R8G8B8;
    mDevice->set_render_target(target);
    mDevice->set_hidden(mHidden);
    return true;
}

// Works without a device too: the pointer waits in mHidden until TakeRenderTarget passes it on.
// The spans must outlive their use here.
void D3DInterface::SetHiddenPixels(const platform::HiddenSpans* hidden) {
    mHidden = hidden;
    if (mDevice != nullptr) mDevice->set_hidden(hidden);
}

bool D3DInterface::BeginFrame() {
    // Tested before mInScene, so drawing is refused while minimized even if a scene is already
    // open.
    if (mDriver != nullptr && mDriver->mApp != nullptr && mDriver->mApp->mMinimized) return false;
    if (mInScene) return true;
    if (mDevice == nullptr) return false;
    // The surface stays locked for the scene: the device writes its pixels until EndFrame.
    if (!TakeRenderTarget()) {
        gD3DRenderTargetFailed = true;
        return false;
    }
    gD3DRenderTargetFailed = false;
    // Each scene starts from the same states, whatever the last one left. Later calls in the same
    // scene return earlier and keep the states set since.
    mDevice->set_viewport(mViewport);
    mDevice->set_blend_mode(platform::BlendMode::AlphaOver);
    mDevice->set_filter(platform::TextureFilter::Point);
    mDevice->set_address(platform::TextureAddress::Clamp);
    mDevice->set_texture(nullptr);
    mInScene = true;
    // Has to match the Point filter set above, because SetLinearFilter skips the device call when
    // the flag already equals the request.
    gLinearFilterOn = false;
    return true;
}

void D3DInterface::CloseScene() {
    if (!mInScene) return;
    if (mTargetLocked && mDrawSurface7 != nullptr) mDrawSurface7->unlock();
    mTargetLocked = false;
    mInScene = false;
}

// Without an open scene the error text stays, so an error kept by CloseScene survives a later
// EndFrame.
void D3DInterface::EndFrame() {
    if (!mInScene) return;
    CloseScene();
    gD3DErrorText.clear();
}

void D3DInterface::SetDrawMode(int mode, const Color&, Image*) {
    // Modes 0 to 2 are cast straight to BlendMode, so the two numberings must agree. Another
    // number keeps the mode already set.
    if (mDevice == nullptr || mode < 0 || mode > 2) return;
    mDevice->set_blend_mode(static_cast<platform::BlendMode>(mode));
}

void D3DInterface::SetLinearFilter(bool on) {
    if (on == gLinearFilterOn || mDevice == nullptr) return;
    mDevice->set_filter(on ? platform::TextureFilter::Linear : platform::TextureFilter::Point);
    gLinearFilterOn = on;
}

// EndFrame comes first because unlocking needs mDrawSurface7, and the textures are deleted while
// the device still exists.
void D3DInterface::ReleaseAll() {
    EndFrame();
    // The device must not keep a texture that goes now.
    if (mDevice != nullptr) mDevice->set_texture(nullptr);
    // RemoveImage would erase from the set during this walk, so the textures are deleted here and
    // the set is cleared afterwards.
    for (MemoryImage* image : mTexturedImages) {
        delete image->mTexture;
        image->mTexture = nullptr;
    }
    mTexturedImages.clear();
    mDevice.reset();
    mDrawSurface7 = nullptr;
}

// Call before drawing an image: a missing texture set is made and registered, an existing one is
// only brought up to date. False also means the set ended up with no texture format.
bool D3DInterface::CreateImageTexture(MemoryImage* image) {
    if (mDevice == nullptr || image == nullptr) return false;
    bool created = false;
    bool purge = false;
    if (image->mTexture == nullptr) {
        image->mTexture = new TextureSet(this);
        created = true;
        purge = image->mPurgeWanted;
        if (mDriver != nullptr) {
            ScopedLock lock(mDriver->mSurfaceLock);
            mTexturedImages.insert(image);
        } else {
            mTexturedImages.insert(image);
        }
    }
    TextureSet* set = image->mTexture;
    set->CheckUpToDate(*image, *mDevice);
    // Pixel copies go only after CheckUpToDate has had the image to work from, and only when the
    // set is new. RecoverBits can then read the picture back from the textures.
    if (created && purge) image->DropPixelCopies();
    return set->mFormat != 0;
}

bool D3DInterface::RecoverBits(MemoryImage* image) {
    if (image == nullptr || image->mTexture == nullptr || image->mBits == nullptr) return false;
    TextureSet& set = *image->mTexture;
    // Textures uploaded at another change count hold an outdated picture, and copying it back
    // would overwrite newer pixels.
    if (set.mUploadedChange != image->mChangeCount || set.mFormat == 0) return false;
    const int width = image->mWidth;
    for (int r = 0; r < set.mRows; ++r) {
        for (int c = 0; c < set.mColumns; ++c) {
            const TexturePiece& piece = set.mPieces[static_cast<std::size_t>(r * set.mColumns + c)];
            if (piece.texture == nullptr) return false;
            const int x = c * set.mPieceWidth;
            const int y = r * set.mPieceHeight;
            // Edge pieces may reach past the image. With an image 100 wide and pieces of 64, the
            // second piece starts at x = 64 and gives 36 columns.
            const int w = std::min(piece.width, width - x);
            const int h = std::min(piece.height, image->mHeight - y);
            const std::span<const std::uint8_t> texels = piece.texture->texels();
            const int pitch = piece.texture->pitch_bytes();
            for (int row = 0; row < h; ++row) {
                // The two sides step differently: texture rows by a pitch in bytes, image rows by
                // width in 32-bit words.
                const std::uint8_t* from = texels.data() + static_cast<std::size_t>(row) * pitch;
                std::uint32_t* to = image->mBits + static_cast<std::size_t>(y + row) * width + x;
                for (int col = 0; col < w; ++col) {
                    std::uint32_t pixel = 0;
                    switch (set.mFormat) {
                        case TEXFMT_A8R8G8B8:
                            std::memcpy(&pixel, from + 4 * col, 4);
                            break;
                        // A 16-bit texel holds fewer bits than the 32-bit pixel, so precision lost
                        // at the upload does not come back.
                        case TEXFMT_A4R4G4B4:
                        case TEXFMT_R5G6B5: {
                            std::uint16_t texel;
                            std::memcpy(&texel, from + 2 * col, 2);
                            pixel = set.mFormat == TEXFMT_R5G6B5 ? ReadBack565(texel) : ReadBack4444(texel);
                            break;
                        }
                        // What remains is the palette format: each byte is an index into the
                        // piece's own palette.
                        default:
                            pixel = piece.texture->palette()[from[col]];
                            break;
                    }
                    to[col] = pixel;
                }
            }
        }
    }
    return true;
}

// Deletes the textures and takes the image off the list that ReleaseAll walks, which would
// otherwise keep a pointer to an image that may be gone. The driver's lock covers the change to
// the set.
void D3DInterface::RemoveImage(MemoryImage* image) {
    if (image == nullptr || image->mTexture == nullptr) return;
    // The device must not keep a texture that goes now.
    if (mDevice != nullptr) mDevice->set_texture(nullptr);
    delete image->mTexture;
    image->mTexture = nullptr;
    if (mDriver != nullptr) {
        ScopedLock lock(mDriver->mSurfaceLock);
        mTexturedImages.erase(image);
    } else {
        mTexturedImages.erase(image);
    }
}

}  // namespace Lyra
