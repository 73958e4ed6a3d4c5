// The application's side of the images: the sweeps over every live image around a display reset,
// image loading and copying, and the shared images handed out by name and deleted in the first
// update after their last reference is dropped. The image set and the shared-image map are
// guarded by the display driver's lock, as its cursor thread and resets walk the images too.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/lyra_app_base.hpp"
#include "engine/display/dd_interface.hpp"
#include "engine/graphics/dd_image.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/resources/image_file.hpp"

namespace Lyra {

namespace {

// Shared names match as the archive matches paths: without regard to letter case.
std::string UpperCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

CriticalSection& SharedImageLock(LyraAppBase& app) {
    return app.mDDInterface != nullptr ? app.mDDInterface->mSurfaceLock : app.mDisplayLock;
}

}  // namespace

void LyraAppBase::RestoreAllImages() { RestoreAllMemoryImages(this); }

void LyraAppBase::ReleaseAllImageSurfaces() { ReleaseAllMemoryImageSurfaces(this); }

void LyraAppBase::ReleaseAllImageBuffers() { ReleaseAllMemoryImageBuffers(this); }

DDImage* LyraAppBase::LoadImageFile(const std::string& path, bool commitBits) {
    std::unique_ptr<ImageLib::Image> picture(ImageLib::LoadImageFile(path, true));
    if (!picture) return nullptr;
    auto* image = new DDImage(mDDInterface.get());
    // The decoded words become the image's own: a loaded group holds every picture, so copying
    // each would cost a second buffer's worth of fresh memory per picture.
    const std::size_t pixels =
        static_cast<std::size_t>(picture->mWidth) * static_cast<std::size_t>(picture->mHeight);
    if (picture->mBits.size() == pixels)
        image->AdoptBits(picture->mBits.release(), picture->mWidth, picture->mHeight, commitBits);
    else
        image->SetBits(picture->GetBits(), picture->mWidth, picture->mHeight, commitBits);
    image->mFilePath = path;
    return image;
}

DDImage* LyraAppBase::CopyImage(Image* image) {
    return CopyImageRect(image, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

DDImage* LyraAppBase::CopyImageRect(Image* image, const Rect& rect) {
    auto copy = std::make_unique<DDImage>(mDDInterface.get());
    const int width = std::max(rect.mWidth, 0);
    const int height = std::max(rect.mHeight, 0);
    // The words are copied, not blended onto a transparent picture, so the copy is exact; what
    // lies outside the source stays transparent.
    std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height, 0);
    const Rect inside = rect.Intersection(Rect(0, 0, image->GetWidth(), image->GetHeight()));
    auto* memory = dynamic_cast<MemoryImage*>(image);
    const std::uint32_t* source = memory != nullptr ? memory->GetBits() : nullptr;
    if (source != nullptr) {
        image->mUsedAsSource = true;
        for (int y = inside.mY; y < inside.mY + inside.mHeight; ++y) {
            for (int x = inside.mX; x < inside.mX + inside.mWidth; ++x) {
                words[static_cast<std::size_t>(y - rect.mY) * width + (x - rect.mX)] =
                    source[static_cast<std::size_t>(y) * image->GetWidth() + x];
            }
        }
    }
    copy->SetBits(words.data(), width, height, true);
    copy->CopyAttributes(image);
    return copy.release();
}

SharedImageRef LyraAppBase::AcquireSharedImage(const std::string& name, const std::string& variant, bool* created) {
    SharedImageRef reference;
    SharedImage* entry = nullptr;
    bool isNew = false;
    {
        ScopedLock lock(SharedImageLock(*this));
        const auto key = std::make_pair(UpperCased(name), UpperCased(variant));
        auto found = mSharedImageMap.find(key);
        isNew = found == mSharedImageMap.end();
        if (isNew) found = mSharedImageMap.emplace(key, SharedImage{}).first;
        entry = &found->second;
        reference = entry;
    }
    if (created != nullptr) *created = isNew;
    if (isNew) {
        // Loading happens outside the lock: the cursor thread must not wait for a file.
        if (!name.empty() && name[0] == '!') {
            entry->mImage = new DDImage(mDDInterface.get());
        } else {
            entry->mImage = LoadImageFile(name, false);
        }
    }
    return reference;
}

void LyraAppBase::CleanSharedImages() {
    ScopedLock lock(SharedImageLock(*this));
    if (!mSharedImagesDirty) return;
    for (auto it = mSharedImageMap.begin(); it != mSharedImageMap.end();) {
        if (it->second.mRefCount == 0) {
            delete it->second.mImage;
            it = mSharedImageMap.erase(it);
        } else {
            ++it;
        }
    }
    mSharedImagesDirty = false;
}

}  // namespace Lyra
