// Shared image references: counting on copies and assignments, ownership of unshared images, and
// the application's cleanup mark when the last reference goes.
#include "engine/graphics/shared_image_ref.hpp"

#include <gtest/gtest.h>

#include "engine/app/lyra_app_base.hpp"
#include "engine/graphics/memory_image.hpp"

namespace {

using Lyra::MemoryImage;
using Lyra::SharedImage;
using Lyra::SharedImageRef;

// Counts its deletions, so that ownership is seen and not only left to the leak checker.
class CountedImage : public MemoryImage {
public:
    // Keeps a reference to the test's counter, so the counter has to outlive the image.
    explicit CountedImage(int& deletions) : MemoryImage(nullptr), mDeletions(deletions) {}
    // The base destructor is virtual, so a delete through a MemoryImage pointer is counted too.
    ~CountedImage() override { ++mDeletions; }

private:
    int& mDeletions;
};

// The application, which holds the shared-image map, hears each entry that lost its last user.
class AppWithSharedImages : public Lyra::LyraAppBase {
public:
    // Shutdown runs while the object is still of this class, so virtual calls made during it reach
    // the override below; from the base destructor they would not.
    ~AppWithSharedImages() override { Shutdown(); }
    void OnSharedImageUnused() override {
        ++mCleanupMarks;
        LyraAppBase::OnSharedImageUnused();
    }
    int mCleanupMarks = 0;
};

TEST(SharedImageRef, ConstructionCountsOnlyASharedImage) {
    SharedImage shared;
    const SharedImageRef empty;
    EXPECT_EQ(empty.mShared, nullptr);
    EXPECT_EQ(empty.mLocalImage, nullptr);
    EXPECT_FALSE(empty.mOwnsLocal);
    EXPECT_EQ(empty.GetMemoryImage(), nullptr);

    // A null shared image is accepted and leaves the reference empty, with nothing to count.
    const SharedImageRef none(static_cast<SharedImage*>(nullptr));
    EXPECT_EQ(none.mShared, nullptr);
    {
        const SharedImageRef first(&shared);
        const SharedImageRef second(first);
        EXPECT_EQ(second.mShared, &shared);
        EXPECT_EQ(shared.mRefCount, 2);
    }
    EXPECT_EQ(shared.mRefCount, 0);
}

TEST(SharedImageRef, ACopyOfAnOwningReferenceSharesTheImageWithoutOwningIt) {
    int deletions = 0;
    SharedImageRef owner;
    owner = new CountedImage(deletions);
    // Assigning a pointer does not by itself take ownership; the flag is set by hand.
    owner.mOwnsLocal = true;
    {
        const SharedImageRef copy(owner);
        EXPECT_EQ(copy.mLocalImage, owner.mLocalImage);
        // Only one of the two may delete the image, so the copy borrows it and must not be used
        // after the owner lets go.
        EXPECT_FALSE(copy.mOwnsLocal);
    }
    EXPECT_EQ(deletions, 0);
    owner.Release();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(owner.mLocalImage, nullptr);
    // Release drops the image but keeps the flag, so the next image assigned would be owned as
    // well.
    EXPECT_TRUE(owner.mOwnsLocal);
}

TEST(SharedImageRef, AssignmentTakesTheSharedImageOnly) {
    SharedImage left;
    SharedImage right;
    MemoryImage rightLocal(nullptr);
    MemoryImage leftLocal(nullptr);
    SharedImageRef from(&right);
    from.mLocalImage = &rightLocal;
    SharedImageRef to(&left);
    to.mLocalImage = &leftLocal;

    // The counts move from 1 and 1 to 0 for `left` and 2 for `right`. The target's own local image
    // is dropped and the source's is not taken over.
    to = from;
    EXPECT_EQ(to.mShared, &right);
    EXPECT_EQ(to.mLocalImage, nullptr);
    EXPECT_EQ(left.mRefCount, 0);
    EXPECT_EQ(right.mRefCount, 2);
    EXPECT_EQ(from.mLocalImage, &rightLocal);
}

TEST(SharedImageRef, AssigningAReferenceToItselfChangesNothing) {
    SharedImage shared;
    MemoryImage local(nullptr);
    SharedImageRef ref(&shared);
    ref.mLocalImage = &local;
    SharedImageRef& same = ref;
    // An assignment that released first and copied afterwards would lose the local image and the
    // count here.
    ref = same;
    EXPECT_EQ(ref.mShared, &shared);
    EXPECT_EQ(ref.mLocalImage, &local);
    EXPECT_EQ(shared.mRefCount, 1);
}

TEST(SharedImageRef, AssigningASharedImageReleasesTheOldOne) {
    SharedImage first;
    SharedImage second;
    SharedImageRef ref(&first);
    ref = &second;
    EXPECT_EQ(first.mRefCount, 0);
    EXPECT_EQ(second.mRefCount, 1);
    // Assigning the image already held must leave the count at 1, neither adding a user nor losing
    // one.
    ref = &second;
    EXPECT_EQ(second.mRefCount, 1);
    // The cast picks the overload for shared images; a bare nullptr would fit the one for
    // MemoryImage pointers equally well.
    ref = static_cast<SharedImage*>(nullptr);
    EXPECT_EQ(second.mRefCount, 0);
    EXPECT_EQ(ref.mShared, nullptr);
}

TEST(SharedImageRef, AnOwningReferenceDeletesTheImageItLetsGoOf) {
    int deletions = 0;
    auto* first = new CountedImage(deletions);
    auto* second = new CountedImage(deletions);
    {
        SharedImageRef ref;
        ref.mOwnsLocal = true;
        ref = first;
        ref = first;  // the image it holds stays alive
        EXPECT_EQ(deletions, 0);
        ref = second;  // ownership stays with the reference
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(ref.GetMemoryImage(), second);
    }
    // The second image goes with the reference's destructor, which makes two deletions in all.
    EXPECT_EQ(deletions, 2);
}

TEST(SharedImageRef, ANonOwningReferenceNeverDeletes) {
    int deletions = 0;
    CountedImage image(deletions);
    {
        SharedImageRef ref;
        ref = &image;
        ref.Release();
        // Assigned again after the release, so that the destructor is tried with an image in hand
        // as well.
        ref = &image;
    }
    EXPECT_EQ(deletions, 0);
}

TEST(SharedImageRef, ReleasingAnEmptyReferenceOrTwiceChangesNothing) {
    SharedImage shared;
    // The count goes 1, 2, 1 and must stay at 1: a second release that counted down again would
    // take away the other user's hold.
    shared.mRefCount = 1;  // another user
    SharedImageRef ref(&shared);
    ref.Release();
    ref.Release();
    EXPECT_EQ(shared.mRefCount, 1);
    SharedImageRef empty;
    empty.Release();
    EXPECT_EQ(empty.mShared, nullptr);
    EXPECT_EQ(empty.mLocalImage, nullptr);
}

TEST(SharedImageRef, TheUnsharedImageWinsOverTheSharedOne) {
    MemoryImage picture(nullptr);
    MemoryImage local(nullptr);
    SharedImage shared{&picture, 0};
    SharedImageRef ref(&shared);
    EXPECT_EQ(ref.GetMemoryImage(), &picture);
    ref.mLocalImage = &local;
    EXPECT_EQ(ref.GetMemoryImage(), &local);
    EXPECT_EQ(static_cast<MemoryImage*>(ref), &local);
    // GetSharedImage passes over the local image, unlike GetMemoryImage and the pointer
    // conversion.
    EXPECT_EQ(ref.GetSharedImage(), &picture);
    EXPECT_EQ(SharedImageRef().GetSharedImage(), nullptr);
}

TEST(SharedImageRef, TheLastReleaseMarksTheApplicationAndLeavesTheImage) {
    // Declared first and so destroyed last: `again` gives up its count at the end of the test
    // while the application still exists.
    AppWithSharedImages app;
    MemoryImage picture(nullptr);
    SharedImage shared{&picture, 0};
    SharedImageRef first(&shared);
    {
        const SharedImageRef second(first);
    }
    // The inner reference took the count from 2 to 1, and only a fall to 0 marks the application.
    EXPECT_EQ(app.mCleanupMarks, 0);
    first.Release();
    EXPECT_EQ(app.mCleanupMarks, 1);
    EXPECT_EQ(shared.mImage, &picture);
    // The reference is already empty, so this release has no count to lower and gives no second
    // mark.
    first.Release();
    EXPECT_EQ(app.mCleanupMarks, 1);

    // Acquired again before the cleanup pass: counted, so the pass skips it.
    const SharedImageRef again(&shared);
    EXPECT_EQ(shared.mRefCount, 1);
    EXPECT_EQ(again.GetMemoryImage(), &picture);
}

TEST(SharedImageRef, WithoutAnApplicationTheLastReleaseOnlyCounts) {
    // The case means something only with no application alive, so one left over from an earlier
    // test stops it here.
    ASSERT_EQ(Lyra::gApplication, nullptr);
    SharedImage shared;
    SharedImageRef ref(&shared);
    ref.Release();
    EXPECT_EQ(shared.mRefCount, 0);
}

}  // namespace
