// The 3D renderer on the display driver's draw surface: the device opened over it, the scene a
// frame's first drawing call opens and the present closes, the fixed render states, the draw modes
// and the texture filter, the textures of images, and the drawing operations the screen image hands
// over while the driver runs in 3D. Leans on platform::Device3D (the reference device by default)
// and on DDInterface for the draw surface and its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/support/matrix3x3.hpp"
#include "engine/support/rect.hpp"
#include "platform/device3d.hpp"
#include "platform/display_surface.hpp"
#include "platform/window_system.hpp"

namespace Lyra {

class Color;
class DDInterface;
class Image;
class MemoryImage;
class TextureSet;
struct TriVertex;

// Texture format ids; bit values, so that several combine into gSupportedTextureFormats.
enum {
    TEXFMT_A8R8G8B8 = 1,
    TEXFMT_A4R4G4B4 = 2,
    TEXFMT_R5G6B5 = 4,
    TEXFMT_PALETTE8 = 8,
};

// The codes the renderer reports a refused device call with (named by GetDirectXErrorString).
constexpr std::int32_t kD3DInvalidParams = static_cast<std::int32_t>(0x80070057u);  // DDERR_INVALIDPARAMS
constexpr std::int32_t kD3DInvalidPixelFormat =
    static_cast<std::int32_t>(0x88760091u);                                       // DDERR_INVALIDPIXELFORMAT
constexpr std::int32_t kD3DSurfaceLost = static_cast<std::int32_t>(0x887601C2u);  // DDERR_SURFACELOST
constexpr std::int32_t kD3DInitFailed = static_cast<std::int32_t>(0x887602C2u);   // D3DERR_INITFAILED

// Text of the last failed 3D call of the current frame; the present sees it and drops 3D.
extern std::string gD3DErrorText;
// The last attempt to open a scene could not take the draw surface as its target.
extern bool gD3DRenderTargetFailed;
extern int gMinTextureWidth;
extern int gMinTextureHeight;
extern int gMaxTextureWidth;
extern int gMaxTextureHeight;
extern int gMaxTextureAspect;
extern int gSupportedTextureFormats;
extern bool gLinearFilterOn;

// False for a success. Otherwise gD3DErrorText := "<call>: <error name>", which the application
// also keeps as "Test3D\RuntimeError" for the next hardware test, and true.
bool CheckD3DResult(std::int32_t result, const char* call);

// What a device says of its textures. A maximum width of 0 means it says nothing.
struct D3DDeviceLimits {
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    int maxAspect = 0;  // 0: no limit
    unsigned formats = 0;
    bool alphaPalette = false;
};
// Sets the process-wide texture limits and formats from what the device said, made safe to use.
void TakeDeviceLimits(const D3DDeviceLimits& limits);
// What the reference device says: any size, every format, palettes with alpha.
D3DDeviceLimits ReferenceDeviceLimits(const platform::Device3D& device);

class D3DInterface {
public:
    using DeviceFactory = std::function<std::unique_ptr<platform::Device3D>()>;

    // Sets the process-wide texture limits to 64 x 64 with aspect 1 until a device says more.
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // ---- device and render state ----
    bool Init(DDInterface* driver);
    bool OpenDevice();
    std::int32_t SetupViewport();
    // Opens the frame's scene on the first call; false: draw nothing.
    bool BeginFrame();
    // Closes the scene and forgets the frame's error text.
    void EndFrame();
    // Closes the scene but keeps the error text, for a present that gives 3D up.
    void CloseScene();
    void SetDrawMode(int mode, const Color& color, Image* image);
    void SetLinearFilter(bool on);
    // Ends the frame, deletes every image's textures and lets go of the device and the target.
    void ReleaseAll();

    // ---- textures of images ----
    bool CreateImageTexture(MemoryImage* image);
    // The picture back from the textures into the image's (allocated) words.
    bool RecoverBits(MemoryImage* image);
    void RemoveImage(MemoryImage* image);

    // ---- drawing (d3d_draw.cpp) ----
    void Blt(Image* image, float x, float y, const Rect& sourceRect, const Color& color, int drawMode,
             bool linearFilter);
    void BltF(Image* image, float x, float y, const Rect& sourceRect, const Rect& clipRect,
              const Color& color, int drawMode);
    void BltMirror(Image* image, float x, float y, const Rect& sourceRect, const Color& color, int drawMode,
                   bool linearFilter);
    void StretchBlt(Image* image, const Rect& destRect, const Rect& sourceRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool fastStretch, bool mirror);
    void BltRotated(Image* image, float x, float y, const Rect& clipRect, const Color& color, int drawMode,
                    double angle, float centerX, float centerY, const Rect& sourceRect);
    void BltTransformed(Image* image, const Rect* clipRect, const Color& color, int drawMode,
                        const Rect& sourceRect, const Matrix3x3& matrix, bool linearFilter, float x, float y,
                        bool center);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    void FillRect(Image* image, const Rect& rect, const Color& color, int drawMode);
    void FillPoly(const int* points, int count, const Rect* clipRect, const Color& color, int drawMode,
                  int tx, int ty);
    // With a clip rectangle the triangles are cut to it (through the viewport, for this call).
    void DrawTrianglesTex(const TriVertex (*triangles)[3], int count, const Color& color, int drawMode,
                          Image* image, float tx, float ty, bool linearFilter,
                          const Rect* clipRect = nullptr);
    // Pixels of the draw surface that a later draw covers (see platform::HiddenSpans), or null;
    // kept by pointer and handed to the device again whenever it takes the surface anew.
    void SetHiddenPixels(const platform::HiddenSpans* hidden);
    // A plain copy between surfaces of the screen's format into the draw surface, which the open
    // scene holds locked; false when nothing was copied.
    bool CopyToDrawSurface(platform::Surface& source, const Rect& sourceRect, int x, int y, bool keyed);

    // Makes the device at Init; the reference device unless a test hands in another.
    DeviceFactory mDeviceFactory;

    DDInterface* mDriver = nullptr;
    platform::WindowId mWindow = 0;
    int mWidth = 640;
    int mHeight = 480;
    // The driver's draw surface; not owned.
    platform::Surface* mDrawSurface7 = nullptr;
    std::unique_ptr<platform::Device3D> mDevice;
    platform::Rect3D mViewport;
    bool mInScene = false;
    const platform::HiddenSpans* mHidden = nullptr;
    std::set<MemoryImage*> mTexturedImages;
    // Nothing pushes onto it; the screen image only asks whether it is empty.
    std::list<Matrix3x3> mTransformStack;

    // Scratch vertices kept between calls, so a steady frame allocates nothing: the batch of
    // one-piece triangles and one list per texture piece.
    std::vector<platform::Vertex3D> mTriangleBatch;
    std::vector<std::vector<platform::Vertex3D>> mPieceLists;

private:
    // The draw surface locked and made the device's target; false (and the flag set) when lost.
    bool TakeRenderTarget();
    // The image as a memory image with current textures; null when it cannot be drawn.
    MemoryImage* TexturedImage(Image* image);

    bool mTargetLocked = false;
};

}  // namespace Lyra
