// The application's set of memory images and its sweeps over them. The set lives in the
// application object; the display driver's critical section guards it because the driver's
// cursor thread and resets walk the images too.
#include "engine/app/critical_section.hpp"
#include "engine/app/lyra_app_base.hpp"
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
    if (app == nullptr) return;
    {
        ScopedLock lock(ImageSetLock(*app));
        app->mImageSet.erase(image);
    }
    RemoveImageFromDisplay(app, image);
}

void RemoveImageFromDisplay(LyraAppBase* app, MemoryImage* image) {
    if (app == nullptr || app->mDDInterface == nullptr) return;
    // TODO(3D renderer): the renderer deletes the texture data here and, inside the driver's
    // critical section, takes the image out of its set of textured images. No texture exists
    // before the renderer does, so forgetting the pointer is all there is to do.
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
