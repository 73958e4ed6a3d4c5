// Loading what manifests declare: groups at once and one entry per call with their counts, load
// counts that never go below zero, alpha pictures, shared images, fonts, sounds, damaged files that
// fail only their own entry, and getters that throw naming the missing id, reported once.
#include <gtest/gtest.h>

#include "engine/support/debug_trace.hpp"
#include "engine/graphics/image_font.hpp"
#include "engine/graphics/memory_image.hpp"
#include "resource_fixture.hpp"

namespace resource_test {
namespace {

using Lyra::ResourceManager;
using Lyra::ResourceManagerException;

// Adds a way to compare a loaded picture's pixels in one expression.
class ManagerTest : public ResourceTest {
protected:
    std::vector<std::uint32_t> PixelsOf(const std::string& id) {
        Lyra::MemoryImage* image = manager->FindImage(id).GetMemoryImage();
        // An image that is not loaded gives an empty list, so the comparison in the test fails
        // instead of a null pointer being read.
        if (image == nullptr) return {};
        const std::uint32_t* bits = image->GetBits();
        // Width times height words, row after row; the guard word behind the pixels is left out.
        return std::vector<std::uint32_t>(bits, bits + image->GetWidth() * image->GetHeight());
    }
};

TEST_F(ManagerTest, AGroupLoadsAtOnceAndIsReleasedByItsLastUnload) {
    Flat("images/a.png", 2, 1, 0xFF112233);
    Flat("images/b.png", 1, 1, 0x80445566);
    // Entries without an id are found by their file name without folder and extension: "a.png" is
    // "a", "click.wav" is "click" and "!program" is "program". The default path is put before the
    // names of pictures and sounds alike.
    ASSERT_TRUE(Manifest("<Resources id=\"menu\"><SetDefaults path=\"images\"/>"
                         "<Image path=\"a.png\" nopal/><Image path=\"b.png\" nopal/><Sound path=\"click.wav\" volume=\"0.25\" pan=\"40\"/>"
                         "<Image path=\"!program\"/></Resources>"));
    EXPECT_FALSE(manager->IsGroupLoaded("menu"));
    ASSERT_TRUE(manager->LoadGroup("menu")) << manager->GetErrorText();
    EXPECT_TRUE(manager->IsGroupLoaded("menu"));
    EXPECT_EQ(PixelsOf("a"), (std::vector<std::uint32_t>{0xFF112233, 0xFF112233}));
    EXPECT_EQ(PixelsOf("b"), (std::vector<std::uint32_t>{0x80445566}));
    // The id is the recorder's own, the lowest one free, and is the key under which its maps hold
    // the name, volume and pan.
    const int sound = manager->GetSoundOrThrow("click");
    EXPECT_EQ(sounds->loaded.at(sound), "images/click.wav");
    EXPECT_DOUBLE_EQ(sounds->volumes.at(sound), 0.25);
    EXPECT_EQ(sounds->pans.at(sound), 40);
    EXPECT_EQ(manager->FindImage("program").GetMemoryImage(), nullptr);  // never loaded from a file

    // Loaded twice, unloaded once: still loaded. The second unload releases everything.
    EXPECT_TRUE(manager->LoadGroup("menu"));
    EXPECT_EQ(manager->GetGroupLoadCount("menu"), 2);
    manager->UnloadGroup("menu");
    EXPECT_NE(manager->FindImage("a").GetMemoryImage(), nullptr);
    manager->UnloadGroup("menu");
    EXPECT_FALSE(manager->IsGroupLoaded("menu"));
    EXPECT_EQ(manager->FindImage("a").GetMemoryImage(), nullptr);
    // Released exactly once, although the group was loaded twice.
    EXPECT_EQ(sounds->released, (std::vector<int>{sound}));
    EXPECT_EQ(manager->FindSound("click"), -1);

    // An unload too many leaves the count at zero, so the next load is released by one unload.
    manager->UnloadGroup("menu");
    // Had the count gone to -1, the load below would bring it to 0 instead of 1, and its unload
    // could not be told from one too many.
    EXPECT_EQ(manager->GetGroupLoadCount("menu"), 0);
    ASSERT_TRUE(manager->LoadGroup("menu"));
    EXPECT_EQ(manager->GetGroupLoadCount("menu"), 1);
    manager->UnloadGroup("menu");
    EXPECT_EQ(manager->FindImage("a").GetMemoryImage(), nullptr);
}

// The step-by-step way of loading a group: begin it, call for entries until there are none, then
// mark it loaded.
TEST_F(ManagerTest, OneEntryPerCallCountsWhatRemainsToLoad) {
    for (const char* name : {"a", "b", "c"}) Flat(std::string("images/") + name + ".png", 1, 1, 0xFF000000);
    ASSERT_TRUE(Manifest("<Resources id=\"g\"><SetDefaults path=\"images\"/><Image path=\"a.png\"/>"
                         "<Image path=\"!program\" id=\"p\"/><Image path=\"b.png\"/><Image path=\"c.png\"/></Resources>"));
    // Loading "b" beforehand leaves a gap between the number of entries in the group and the
    // number of steps it takes to load them.
    ASSERT_NE(manager->LoadImageById("b").GetMemoryImage(), nullptr);  // loaded on demand already

    manager->BeginGroupLoad("g");
    const int total = manager->CountGroupEntries("g");
    // The three pictures with files count; "!program" has nothing to load and is left out.
    EXPECT_EQ(total, 3);
    int loaded = 0;
    while (manager->LoadNextEntry()) ++loaded;
    // LoadNextEntry gives false both at the end and on a failure, so the caller has to look at the
    // error to tell them apart.
    EXPECT_FALSE(manager->HadError());
    // Two steps, for "a" and "c": an entry already loaded does not take a call of its own.
    EXPECT_EQ(loaded, total - 1);
    // Running out of entries does not mark the group; until MarkGroupLoaded is called it counts as
    // not loaded.
    EXPECT_FALSE(manager->IsGroupLoaded("g"));
    manager->MarkGroupLoaded("g");
    EXPECT_TRUE(manager->IsGroupLoaded("g"));
    EXPECT_EQ(manager->GetGroupLoadCount("g"), 1);
}

TEST_F(ManagerTest, ADamagedPictureFailsItsEntryAndTheRestOfTheGroupLoads) {
    Flat("images/a.png", 1, 1, 0xFF000000);
    // A correct PNG signature with nonsense after it: the file exists and looks like a picture at
    // first, so the failure comes from reading its contents.
    Write("images/broken.png", "\x89PNG\r\n\x1a\n not really");
    Flat("images/c.png", 1, 1, 0xFF000000);
    ASSERT_TRUE(Manifest("<Resources id=\"g\"><SetDefaults path=\"images\"/><Image path=\"a.png\"/>"
                         "<Image path=\"broken.png\"/><Image path=\"missing.png\"/><Image path=\"c.png\"/></Resources>"));
    std::vector<std::string> traced;
    // The list is declared before the sink that writes to it, so it outlives the sink when the
    // test ends.
    Lyra::ScopedDebugTraceSink sink([&](std::string_view text) { traced.emplace_back(text); });
    EXPECT_FALSE(manager->LoadGroup("g"));
    // Two entries fail, and the text is that of the first: "missing.png" does not replace it.
    EXPECT_EQ(manager->GetErrorText(), "Failed to load image: images/broken.png");
    EXPECT_FALSE(manager->IsGroupLoaded("g"));
    // Pictures on both sides of the bad entries are loaded, so a failure neither stops the group
    // nor undoes what came before.
    EXPECT_NE(manager->FindImage("a").GetMemoryImage(), nullptr);
    EXPECT_NE(manager->FindImage("c").GetMemoryImage(), nullptr);
    EXPECT_EQ(manager->FindImage("broken").GetMemoryImage(), nullptr);
    // The log says why the file was refused.
    ASSERT_FALSE(traced.empty());
    // The opening parenthesis after the path is where the reason begins.
    EXPECT_NE(traced[0].find("images/broken.png ("), std::string::npos) << traced[0];
    // A picture asked for again every frame is reported once.
    const std::size_t reports = traced.size();
    // The group load above already reported this file, so not even the first of these calls may
    // add a line.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(manager->LoadImageById("missing").GetMemoryImage(), nullptr);
    EXPECT_EQ(traced.size(), reports);

    // One entry per call stops at the failure; clearing the error goes on with the next entry.
    ResourceManager stepper(app.get());
    // A second manager on the same application. Pictures with the same path and variant are
    // shared, so the variant "v" keeps "c2" apart from the "c" already loaded and makes this a
    // real load.
    ASSERT_TRUE(stepper.ReadManifestBuffer("<ResourceManifest><Resources id=\"g\"><SetDefaults path=\"images\"/>"
                                           "<Image path=\"missing.png\"/><Image path=\"c.png\" id=\"c2\" variant=\"v\"/>"
                                           "</Resources></ResourceManifest>", "res.xml"));
    stepper.BeginGroupLoad("g");
    EXPECT_FALSE(stepper.LoadNextEntry());
    EXPECT_TRUE(stepper.HadError());
    // While the error stands no further entry is tried, even though "c2" could be loaded.
    EXPECT_FALSE(stepper.LoadNextEntry());
    stepper.ClearError();
    // The failed entry is not tried again: this call moves past "missing.png" and loads "c2".
    EXPECT_TRUE(stepper.LoadNextEntry());
    EXPECT_NE(stepper.FindImage("c2").GetMemoryImage(), nullptr);
}

TEST_F(ManagerTest, AlphaPicturesAndGridsAreAppliedToNewImagesOnly) {
    // The low byte numbers the pixels from 1 to 8, so the results below show where each one ended
    // up and that its colour was kept.
    Picture("images/pic.png", 4, 2,
            {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008});
    // The mask is opaque itself; its colour, not its alpha, becomes the alpha of the picture it is
    // applied to.
    Picture("images/mask.png", 4, 2,
            {0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040, 0xFF000050, 0xFF000060, 0xFF000070, 0xFF000080});
    // A grid of 2 rows and 2 columns cuts the 4 x 2 picture into cells of 2 x 1, the size of this
    // one.
    Picture("images/cell.png", 2, 1, {0xFF0000AA, 0xFF0000BB});
    Flat("images/small.png", 1, 1, 0xFF000000);
    // Each entry that is to have its alpha applied has a variant of its own, apart from the first.
    // Without them the entries in the bad groups would share the picture already loaded, and their
    // alpha pictures would never be looked at.
    ASSERT_TRUE(Manifest(
        "<Resources id=\"g\"><SetDefaults path=\"images\"/>"
        "<Image path=\"pic.png\" id=\"masked\" nopal alphaimage=\"mask.png\"/>"
        "<Image path=\"pic.png\" id=\"again\" nopal alphaimage=\"cell.png\"/>"
        "<Image path=\"pic.png\" id=\"grid\" variant=\"g\" nopal rows=\"2\" cols=\"2\" alphagrid=\"cell.png\"/>"
        "</Resources>"
        "<Resources id=\"bad1\"><SetDefaults path=\"images\"/>"
        "<Image path=\"pic.png\" id=\"wrong\" variant=\"w\" alphaimage=\"small.png\"/></Resources>"
        "<Resources id=\"bad2\"><SetDefaults path=\"images\"/>"
        "<Image path=\"pic.png\" id=\"wronggrid\" variant=\"x\" cols=\"2\" alphagrid=\"small.png\"/></Resources>"
        "<Resources id=\"bad3\"><SetDefaults path=\"images\"/>"
        "<Image path=\"pic.png\" id=\"nogrid\" variant=\"y\" alphagrid=\"none.png\"/></Resources>"));
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();
    // The first mask pixel, 0xFF000010, turns 0xFF000001 into 0x10000001: its 0x10 replaces the
    // alpha and the colour stays.
    EXPECT_EQ(PixelsOf("masked"), (std::vector<std::uint32_t>{0x10000001, 0x20000002, 0x30000003, 0x40000004,
                                                               0x50000005, 0x60000006, 0x70000007, 0x80000008}));
    // The same path and variant share one image; the second entry's alpha picture (of another
    // size, which would fail) is not applied again.
    EXPECT_EQ(manager->FindImage("again").GetMemoryImage(), manager->FindImage("masked").GetMemoryImage());
    // The one cell is repeated over the whole grid, so the alphas alternate AA, BB along both
    // rows.
    EXPECT_EQ(PixelsOf("grid"), (std::vector<std::uint32_t>{0xAA000001, 0xBB000002, 0xAA000003, 0xBB000004,
                                                             0xAA000005, 0xBB000006, 0xAA000007, 0xBB000008}));
    EXPECT_EQ(manager->FindImage("grid").GetMemoryImage()->mCelRows, 2);

    // A mismatch names both files, while a missing alpha picture is reported like any other image
    // that fails to load.
    const std::pair<const char*, const char*> failures[] = {
        {"bad1", "AlphaImage size mismatch between images/pic.png and images/small.png"},
        {"bad2", "GridAlphaImage size mismatch between images/pic.png and images/small.png"},
        {"bad3", "Failed to load image: images/none.png"},
    };
    // No ClearError is needed between the groups: each LoadGroup starts with a clean error, or the
    // first message would still be there for the second.
    for (const auto& [group, error] : failures) {
        EXPECT_FALSE(manager->LoadGroup(group)) << group;
        EXPECT_EQ(manager->GetErrorText(), error) << group;
        EXPECT_FALSE(manager->IsGroupLoaded(group)) << group;
    }
}

// The decoded words become the image's own buffer: every kind of picture the loader makes arrives
// whole, with the memory image's guard word after it and the flags its pixels call for.
TEST_F(ManagerTest, LoadedPicturesKeepTheirPixelsGuardAndFlags) {
    Picture("images/soft.png", 2, 1, {0x80112233, 0xFF445566});
    Picture("images/cutout.png", 2, 1, {0x00000000, 0xFF102030});
    Picture("images/ball.png", 2, 1, {0xFF102030, 0xFF405060});
    // The alpha partner of ball.png, found by the underscore at the end of its name; the manifest
    // does not mention it.
    Picture("images/ball_.png", 2, 1, {0xFF000080, 0xFF000000});
    Picture("images/glow_.png", 2, 1, {0xFF000040, 0xFF0000FF});  // no colour picture at all
    {
        // Flat 0x80 grey is the one level that JPEG's shift by 128 turns into zero, so it survives
        // the lossy format exactly and the pixels can be compared for equality.
        ImageLib::Image grey(8, 8);
        grey.mBits.assign(64, 0xFF808080);
        Write("images/photo.jpg", "");
        ASSERT_TRUE(ImageLib::WriteJPEG((mFolder / "images/photo.jpg").string(), grey, 90));
    }
    // "glow.png" does not exist, only "glow_.png". The loader then makes a white picture with the
    // alpha taken from that file, 0x40 and 0xFF.
    ASSERT_TRUE(Manifest("<Resources id=\"g\"><SetDefaults path=\"images\"/>"
                         "<Image path=\"soft.png\" nopal/><Image path=\"cutout.png\" nopal/>"
                         "<Image path=\"ball.png\" nopal/><Image path=\"glow.png\" nopal/>"
                         "<Image path=\"photo.jpg\" nopal/></Resources>"));
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();
    const struct {
        const char* id;
        std::vector<std::uint32_t> pixels;
        // hasTrans goes with a fully clear pixel and hasAlpha with a partly clear one. "ball" has
        // alphas 0x80 and 0x00 and so sets both, while "cutout" with 0x00 and 0xFF sets only the
        // first.
        bool hasTrans, hasAlpha;
    } cases[] = {
        {"soft", {0x80112233, 0xFF445566}, false, true},
        {"cutout", {0x00000000, 0xFF102030}, true, false},
        {"ball", {0x80102030, 0x00405060}, true, true},  // its alpha picture merged by the loader
        {"glow", {0x40FFFFFF, 0xFFFFFFFF}, false, true},
        {"photo", std::vector<std::uint32_t>(64, 0xFF808080), false, false},
    };
    for (const auto& c : cases) {
        Lyra::MemoryImage* image = manager->FindImage(c.id).GetMemoryImage();
        ASSERT_NE(image, nullptr) << c.id;
        EXPECT_EQ(PixelsOf(c.id), c.pixels) << c.id;
        // The index is one past the last pixel, 2 for "soft" and 64 for "photo", so the buffer
        // must hold one word more than the picture has pixels.
        EXPECT_EQ(image->mBits[c.pixels.size()], Lyra::kPixelGuardWord) << c.id;
        // The flags have to be worked out by now, since the next two lines read the fields
        // directly.
        EXPECT_FALSE(image->mFlagsStale) << c.id;
        EXPECT_EQ(image->mHasTrans, c.hasTrans) << c.id;
        EXPECT_EQ(image->mHasAlpha, c.hasAlpha) << c.id;
    }
}

TEST_F(ManagerTest, ImageSettingsReachTheLoadedImage) {
    Flat("images/anim.png", 4, 2, 0xFF336699);
    Flat("images/soft.png", 2, 2, 0x80336699);
    ASSERT_TRUE(Manifest("<Resources id=\"g\"><SetDefaults path=\"images\"/>"
                         "<Image path=\"anim.png\" a4r4g4b4 minsubdivide rows=\"2\" cols=\"2\" anim=\"once\" framedelay=\"3\"/>"
                         "<Image path=\"soft.png\" ddsurface nopal/></Resources>"));
    ASSERT_TRUE(manager->LoadGroup("g")) << manager->GetErrorText();
    Lyra::MemoryImage* anim = manager->FindImage("anim").GetMemoryImage();
    ASSERT_NE(anim, nullptr);
    // All three bits must be set; the mask lets other hints be present without failing the test.
    EXPECT_EQ(anim->mTextureHints & (1 | 4 | 8), 1 | 4 | 8);
    EXPECT_EQ(anim->mCelCols, 2);
    ASSERT_NE(anim->mAnimInfo, nullptr);
    // The manifest's word "once" arrives as type 1.
    EXPECT_EQ(anim->mAnimInfo->mAnimType, 1);
    EXPECT_EQ(anim->mAnimInfo->mFrameDelay, 3);
    // Partial alpha keeps the picture out of a display surface.
    Lyra::MemoryImage* soft = manager->FindImage("soft").GetMemoryImage();
    ASSERT_NE(soft, nullptr);
    EXPECT_TRUE(soft->mHasAlpha);
    EXPECT_FALSE(soft->mPurgeWanted);
}

TEST_F(ManagerTest, GettersThrowNamingTheMissingIdAndReportItOnce) {
    // The picture exists and is declared but not loaded: the getter must throw for it rather than
    // load it on demand.
    Flat("images/a.png", 1, 1, 0xFF000000);
    ASSERT_TRUE(Manifest("<Resources id=\"g\"><Image path=\"images/a.png\"/><Sound path=\"s.wav\"/>"
                         "<Font path=\"f.txt\"/></Resources>"));
    std::vector<std::string> traced;
    Lyra::ScopedDebugTraceSink sink([&](std::string_view text) { traced.emplace_back(text); });
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    const Case cases[] = {
        {"declared image not loaded", [&] { manager->GetImageOrThrow("a"); }, "Image resource not found: a"},
        {"undeclared image", [&] { manager->GetImageOrThrow("zz"); }, "Image resource not found: zz"},
        {"declared sound not loaded", [&] { manager->GetSoundOrThrow("s"); }, "Sound resource not found: s"},
        {"font", [&] { manager->GetFontOrThrow("f"); }, "Font resource not found: f"},
    };
    for (const Case& c : cases) {
        // The first error recorded is kept, so without this every case after the first would still
        // see the first one's message.
        manager->ClearError();
        for (int frame = 0; frame < 3; ++frame) {
            try {
                c.call();
                // Reached only if the getter returned; without it a getter that does not throw
                // would go unnoticed.
                ADD_FAILURE() << c.name << ": no exception";
            } catch (const ResourceManagerException& e) {
                EXPECT_EQ(e.mMessage, c.message) << c.name;
                EXPECT_STREQ(e.what(), c.message.c_str()) << c.name;
            }
        }
        EXPECT_EQ(manager->GetErrorText(), c.message) << c.name;
    }
    // Asked for three frames each, reported once each.
    EXPECT_EQ(traced.size(), 4u);

    // With an earlier error recorded the exception still names the id; the first error stays.
    manager->ClearError();
    // An error unrelated to the lookup that follows, to see that the two do not mix.
    manager->Fail("an earlier failure");
    try {
        manager->GetImageOrThrow("later");
        ADD_FAILURE() << "no exception";
    } catch (const ResourceManagerException& e) {
        EXPECT_EQ(e.mMessage, "Image resource not found: later");
    }
    EXPECT_EQ(manager->GetErrorText(), "an earlier failure");
    // The result is ignored, as "f.txt" was never written and its entry cannot load. The next line
    // needs only the picture, which loads in spite of other entries failing.
    ASSERT_TRUE(manager->LoadGroup("g") || true);
    EXPECT_NE(manager->GetImageOrThrow("a").GetMemoryImage(), nullptr);
}

TEST_F(ManagerTest, SoundFailuresAreReported) {
    ASSERT_TRUE(Manifest("<Resources id=\"g\"><Sound path=\"a.wav\"/><Sound path=\"b.wav\"/></Resources>"));
    // The recorder refuses this file by its full name; no default path is set here, so that is the
    // path as declared.
    sounds->missing["a.wav"] = true;
    EXPECT_FALSE(manager->LoadGroup("g"));
    EXPECT_EQ(manager->GetErrorText(), "Failed to load sound: a.wav");
    // The refused sound did not use up an id: "b" is loaded although "a" failed before it.
    EXPECT_GE(manager->FindSound("b"), 0);
    sounds->missing.clear();
    // Only id 0 is left to hand out, and "b" holds it. The second load tries "a" again, whose file
    // is now accepted, and fails for want of an id alone.
    sounds->freeIds = 1;  // the one id is taken by b
    EXPECT_FALSE(manager->LoadGroup("g"));
    EXPECT_EQ(manager->GetErrorText(), "Out of free sound ids");
}

TEST_F(ManagerTest, FontsLoadByKindAndCopiesNeedALoadedSource) {
    ASSERT_TRUE(Manifest("<Resources id=\"a\"><Font path=\"!sys:DejaVu Sans\" id=\"sys\" size=\"14\"/></Resources>"
                         "<Resources id=\"b\"><Font path=\"!ref:sys\" id=\"copy\"/></Resources>"
                         "<Resources id=\"c\"><Font path=\"fonts/none.txt\" id=\"described\"/>"
                         "<Font path=\"fonts/w.txt\" image=\"fonts/none.png\" id=\"legacy\"/></Resources>"));
    // Loading the copy does not load its source: "sys" is declared in group "a", which has not
    // been loaded yet, and the error names it by id.
    EXPECT_FALSE(manager->LoadGroup("b"));
    EXPECT_EQ(manager->GetErrorText(), "Ref font not found: sys");
    ASSERT_TRUE(manager->LoadGroup("a")) << manager->GetErrorText();
    Lyra::Font* source = manager->FindFont("sys");
    ASSERT_NE(source, nullptr);
    // The earlier failure is not held against the entry: with its source loaded, the same group
    // now succeeds.
    ASSERT_TRUE(manager->LoadGroup("b")) << manager->GetErrorText();
    Lyra::Font* copy = manager->FindFont("copy");
    ASSERT_NE(copy, nullptr);
    // The copy is a separate object, not a second reference to the source.
    EXPECT_NE(copy, source);
    EXPECT_EQ(manager->GetFontOrThrow("copy"), copy);

    EXPECT_FALSE(manager->LoadGroup("c"));
    EXPECT_EQ(manager->GetErrorText(), "Failed to load font: fonts/none.txt");
    // Both fonts of the group fail but only the first is in the error text, so it is cleared and
    // the second font asked for by itself.
    manager->ClearError();
    EXPECT_EQ(manager->LoadFontById("legacy"), nullptr);
    // Neither file of this font exists; the error names the picture, not the text file.
    EXPECT_EQ(manager->GetErrorText(), "Failed to load image: fonts/none.png");
    manager->UnloadGroup("a");
    EXPECT_EQ(manager->FindFont("sys"), nullptr);
    EXPECT_NE(manager->FindFont("copy"), nullptr);  // a copy is its own font
}

// A font made of a text file of widths and one picture. Both tests below use it, each writing the
// two files itself.
const std::string kStripFontGroup =
    "<Resources id=\"a\"><Font path=\"fonts/w.txt\" image=\"fonts/strip.png\" id=\"strip\"/></Resources>";

// The first pixel of the strip a strip font's drawing reads from.
std::uint32_t FirstStripPixel(Lyra::Font* font) {
    // A null font, one of another kind, one without layers and one without a picture all give 0.
    // The strips in these tests are opaque, so 0 cannot be mistaken for a pixel.
    auto* imageFont = dynamic_cast<Lyra::ImageFont*>(font);
    if (imageFont == nullptr || imageFont->mActiveLayers.empty()) return 0;
    Lyra::MemoryImage* strip = imageFont->mActiveLayers.front().mImage;
    return strip != nullptr ? strip->GetBits()[0] : 0;
}

TEST_F(ManagerTest, ACopyOfAStripFontKeepsItsPictureAfterTheSourceIsUnloaded) {
    Flat("fonts/strip.png", 6, 2, 0xFF00FF00);
    // Two letters of width 3 each account for the 6 pixels of the strip's width.
    Write("fonts/w.txt", "2 2\na 3\nb 3\n");
    ASSERT_TRUE(Manifest(kStripFontGroup + "<Resources id=\"b\"><Font path=\"!ref:strip\" id=\"copy\"/></Resources>"));
    ASSERT_TRUE(manager->LoadGroup("a")) << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadGroup("b")) << manager->GetErrorText();
    manager->UnloadGroup("a");
    // Lets go of the pictures nobody refers to. Without it the strip could still be in memory by
    // chance, and the test would not show that the copy holds on to it.
    app->CleanSharedImages();
    ASSERT_EQ(manager->FindFont("strip"), nullptr);
    // The strip's own green, read through the copy once its source is gone.
    EXPECT_EQ(FirstStripPixel(manager->FindFont("copy")), 0xFF00FF00u);
}

TEST_F(ManagerTest, AStripFontLoadsFromAnArchive) {
    // The files lie under "src", whereas the manifest asks for "fonts/..." with no such prefix, so
    // it is the archive's names that have to match.
    Flat("src/fonts/strip.png", 6, 2, 0xFF0000FF);
    Write("src/fonts/w.txt", "2 2\na 3\nb 3\n");
    PakInterface pak;
    ASSERT_TRUE(PackIntoArchive("src", "main.pak", pak));
    ASSERT_TRUE(Manifest(kStripFontGroup));
    ASSERT_TRUE(manager->LoadGroup("a")) << manager->GetErrorText();
    auto* font = dynamic_cast<Lyra::ImageFont*>(manager->FindFont("strip"));
    ASSERT_NE(font, nullptr);
    // 3 for 'a' and 3 for 'b', so the widths were read from the packed text file.
    EXPECT_EQ(font->StringWidth(L"ab"), 6);
    // The picture came out of the archive as well, with its blue pixel unchanged.
    EXPECT_EQ(FirstStripPixel(font), 0xFF0000FFu);
}

}  // namespace
}  // namespace resource_test
