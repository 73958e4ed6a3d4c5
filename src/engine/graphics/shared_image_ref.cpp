// Counting of shared image references and their release into the application's cleanup.
#include "engine/graphics/shared_image_ref.hpp"

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/memory_image.hpp"

namespace Lyra {

SharedImageRef::SharedImageRef(const SharedImageRef& other) : mLocalImage(other.mLocalImage) {
    Count(other.mShared);
}

SharedImageRef::SharedImageRef(SharedImage* shared) { Count(shared); }

SharedImageRef::~SharedImageRef() { Release(); }

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& other) {
    // Releasing first would drop the very count about to be copied.
    if (this == &other) return *this;
    Release();
    Count(other.mShared);
    return *this;
}

SharedImageRef& SharedImageRef::operator=(SharedImage* shared) {
    Release();
    Count(shared);
    return *this;
}

SharedImageRef& SharedImageRef::operator=(MemoryImage* image) {
    // Releasing an owned image that is assigned again would leave this reference holding a
    // deleted one.
    if (image != nullptr && image == mLocalImage) {
        DropCount();
        return *this;
    }
    Release();
    mLocalImage = image;
    return *this;
}

void SharedImageRef::Release() {
    if (mOwnsLocal) delete mLocalImage;
    mLocalImage = nullptr;
    DropCount();
}

MemoryImage* SharedImageRef::GetMemoryImage() const {
    return mLocalImage != nullptr ? mLocalImage : GetSharedImage();
}

MemoryImage* SharedImageRef::GetSharedImage() const { return mShared != nullptr ? mShared->mImage : nullptr; }

void SharedImageRef::Count(SharedImage* shared) {
    mShared = shared;
    if (mShared != nullptr) ++mShared->mRefCount;
}

void SharedImageRef::DropCount() {
    if (mShared == nullptr) return;
    if (--mShared->mRefCount == 0) {
        // The application holds the map; one without it (or no application at all) has nothing
        // to clean.
        if (auto* owner = dynamic_cast<SharedImageOwner*>(gApplication)) owner->OnSharedImageUnused();
    }
    mShared = nullptr;
}

}  // namespace Lyra
