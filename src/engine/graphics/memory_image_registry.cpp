// The application's set of memory images and its sweeps over them. The set lives in the
// application object; the display driver's critical section guards it because the driver's
// cursor thread and resets walk the images too.
#include "engine/support/critical_section.hpp"
#include "engine/app/lyra_app_base.hpp"
#include "engine/display/d3d_interface.hpp"
#include "engine/display/d3d_texture_set.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

namespace {

CriticalSection& ImageSetLock(LyraAppBase& app) {
    return app.mDDInterface != nullptr ? app.mDDInterface->mSurfaceLock : app.mDisplayLock;
}

}  // namespace

void AddMemoryImage(LyraAppBase* app, MemoryImage* image) {
    if (app == nullptr) return;
    ScopedLock lock(ImageSetLock(*app));
    app->mImageSet.insert(image);
}

void RemoveMemoryImage(LyraAppBase* app, MemoryImage* image) {
    if (app != nullptr) {
        ScopedLock lock(ImageSetLock(*app));
        app->mImageSet.erase(image);
    }
    // Textures go with the image even without an application.
    RemoveImageFromDisplay(app, image);
}

void RemoveImageFromDisplay(LyraAppBase*, MemoryImage* image) {
    if (image->mTexture == nullptr) return;
    // The renderer that made the textures lists the image. It is asked rather than the
    // application's driver, so that an image without an application (or of another one) is never
    // left in its list once gone.
    if (D3DInterface* renderer = image->mTexture->mOwner; renderer != nullptr) {
        renderer->RemoveImage(image);
        return;
    }
    delete image->mTexture;
    image->mTexture = nullptr;
}

void RestoreAllMemoryImages(LyraAppBase* app) {
    if (app == nullptr) return;
    for (MemoryImage* image : app->mImageSet) image->ReInit();
}

void ReleaseAllMemoryImageSurfaces(LyraAppBase* app) {
    if (app == nullptr) return;
    for (MemoryImage* image : app->mImageSet) image->DeleteNativeData();
}

void ReleaseAllMemoryImageBuffers(LyraAppBase* app) {
    if (app == nullptr) return;
    ScopedLock lock(ImageSetLock(*app));
    for (MemoryImage* image : app->mImageSet) image->DeleteDerivedBuffers();
}

}  // namespace Lyra
