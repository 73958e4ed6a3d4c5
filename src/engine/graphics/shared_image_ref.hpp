// The handle through which images that several users may share are handed out: a counted
// reference to an entry of the application's shared-image map, or a plain unshared memory image
// that the handle may own. The last counted reference only marks the application; its cleanup
// pass deletes unused entries later, so an image acquired again before then survives.
#pragma once

#include <cstdint>

namespace Lyra {

class MemoryImage;

// An entry of the application's shared-image map, which owns it and its picture.
struct SharedImage {
    // The shared surface image, held through its memory-image base and deleted by the
    // application's cleanup through the virtual destructor.
    MemoryImage* mImage = nullptr;
    // Plain, unlocked: references are made and dropped on the main thread only.
    std::int32_t mRefCount = 0;
};

// What the owner of the shared-image map implements to hear that an entry lost its last
// reference; the program's global application is asked for it.
class SharedImageOwner {
public:
    // Sets the owner's cleanup flag; the entry itself stays in the map.
    virtual void OnSharedImageUnused() = 0;

protected:
    ~SharedImageOwner() = default;
};

class SharedImageRef {
public:
    SharedImageRef() = default;
    // Counts on the other's shared image and refers to its unshared image without owning it.
    SharedImageRef(const SharedImageRef& other);
    // Counts on shared when it is not null.
    explicit SharedImageRef(SharedImage* shared);
    ~SharedImageRef();

    // Releases, then takes the other's shared image only: its unshared image is not carried over.
    // Assigning a reference to itself changes nothing.
    SharedImageRef& operator=(const SharedImageRef& other);
    // Releases, then counts on shared (none when null).
    SharedImageRef& operator=(SharedImage* shared);
    // Releases, then refers to image; mOwnsLocal keeps its value. Assigning the unshared image
    // already held keeps it alive and only releases the shared image.
    SharedImageRef& operator=(MemoryImage* image);

    // Deletes the unshared image when owned, forgets it, and drops the count on the shared image;
    // the count reaching 0 marks the global application for its cleanup. Harmless when empty.
    void Release();

    // The unshared image when there is one, else the shared picture (null when none).
    MemoryImage* GetMemoryImage() const;
    // The shared entry's picture, or null without one.
    MemoryImage* GetSharedImage() const;
    operator MemoryImage*() const { return GetMemoryImage(); }

    SharedImage* mShared = nullptr;
    MemoryImage* mLocalImage = nullptr;
    // Set by the holder, never by the reference: releasing then deletes mLocalImage.
    bool mOwnsLocal = false;

private:
    void Count(SharedImage* shared);
    void DropCount();
};

}  // namespace Lyra
