// The start's check of the game's own data, on a small install written here: whole, it passes;
// each part the game cannot play without, gone, unreadable or damaged, is named by its path with
// what is wrong; a level folder whose description is broken is no level and fails nothing.
#include "gui/app/installation_check.hpp"

#include "engine/resources/image_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "test_support/permission_bits.hpp"
#include "test_support/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

const char kXml[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// A whole picture, written as the game's content tools write theirs.
void WritePicture(const fs::path& path) {
    // WriteInstall empties its root first, so the picture's folder may not exist yet.
    fs::create_directories(path.parent_path());
    ImageLib::Image picture(3, 2);
    // Six entries for 3 by 2 pixels; a change of the size has to change this count too.
    picture.mBits.assign(6, 0xFF336699u);
    // The extension alone picks the format: photo.jpg is written as a JPEG, every other path as a
    // PNG.
    const bool written = path.extension() == ".jpg" ? ImageLib::WriteJPEG(path.string(), picture, 90)
                                                    : ImageLib::WritePNG(path.string(), picture);
    // A fatal failure leaves only this function, which is why it returns void. WriteInstall goes
    // on without the picture, but the test is already marked as failed.
    ASSERT_TRUE(written) << path << ": " << ImageLib::GetLastError();
}

// The smallest install the check accepts: every kind of part it looks at, once.
fs::path WriteInstall() {
    // Each test writes to the same place below its home, so whatever stands there is removed
    // first; otherwise the damage done for one row could still be there for the next.
    const fs::path root = test_support::current_home().root() / "install";
    fs::remove_all(root);
    write_file(root / "play.url", "[InternetShortcut]\nURL=https://example.org/\n");
    // The values agree with parts written below: lang "en" goes with data/en.xml, and the path
    // "data/" with the data folder.
    write_file(root / "config/orbix.cfg.xml", std::string(kXml) + "<root>\n  <app lang=\"en\"/>\n  <data path=\"data/\"/>\n</root>\n");
    write_file(root / "data/skin.xml", std::string(kXml) + "<menu>\n  <buttons sound_path=\"data/sounds/btn_%state%\"/>\n</menu>\n");
    write_file(root / "data/common_skin.xml", std::string(kXml) + "<root/>\n");
    write_file(root / "data/en.xml", std::string(kXml) + "<menu>\n  <window_name>Zarvok</window_name>\n</menu>\n");
    // Manifest paths start at the install, not at the data folder, so the second image lies
    // outside the data. The font has no file of its own: its path refers back to image "a".
    write_file(root / "data/resources.xml",
               std::string(kXml) + "<ResourceManifest>\n  <Resources id=\"Init\">\n"
                                   "    <Image id=\"a\" path=\"data/images/a.png\"/>\n"
                                   "    <Image id=\"o\" path=\"pictures/outside.png\"/>\n"
                                   "    <Font id=\"b\" path=\"!ref:a\"/>\n  </Resources>\n</ResourceManifest>\n");
    WritePicture(root / "data/images/a.png");
    // No XML here names photo.jpg, yet the row AJpegCutShort expects its damage to be told. It
    // stands for the pictures the check meets by walking the data folder.
    WritePicture(root / "data/images/photo.jpg");
    WritePicture(root / "pictures/outside.png");
    // Named by a font's description, which the check only opens.
    WritePicture(root / "data/fonts/text.png");
    // Plain text, not WAV data. The row Whole passes with it, so the check does not judge what a
    // sound contains.
    write_file(root / "data/sounds/btn_active.wav", "sound");
    // The track named here is never written, and Whole still passes: the rows on music ask only
    // for the folder.
    write_file(root / "data/music/playlist.txt", "data/music/theme.ogg\n");
    const fs::path levels = root / "data/levels-xml";
    // From here one file leads to the next: the description names level01_1.xml beside it, that
    // names graphics_1.xml under graphicssettings, and that names the background b.png and
    // frame.xml, whose sprite id "top" stands for sprites/top.png. Renaming one file means
    // changing the one that names it.
    write_file(levels / "level01/level_description.xml",
               std::string(kXml) + "<root>\n  <level id=\"one\">\n    <sub-levels sub-level0-file=\"level01_1.xml\"/>\n"
                                   "  </level>\n</root>\n");
    write_file(levels / "level01/level01_1.xml",
               std::string(kXml) + "<root>\n  <sub-level graphics_settings=\"graphics_1.xml\" id=\"s\"/>\n</root>\n");
    write_file(levels / "graphicssettings/graphics_1.xml",
               std::string(kXml) + "<root>\n  <sub-level>\n    <settings background-image=\"b.png\">\n"
                                   "      <frame file=\"frame.xml\"/>\n    </settings>\n  </sub-level>\n</root>\n");
    write_file(levels / "graphicssettings/frame.xml",
               std::string(kXml) + "<root>\n  <sub-level>\n    <sprites>\n      <sprite0 id=\"top\"/>\n"
                                   "    </sprites>\n  </sub-level>\n</root>\n");
    write_file(levels / "ways/level01_1.way", "way");
    WritePicture(root / "data/gui/backgrounds/b.png");
    WritePicture(root / "data/gui/sprites/top.png");
    return root;
}

// Takes the last 12 bytes off. In the XML parts this removes the closing root tag with its
// newline, 8 bytes, and 4 bytes of the line before. A PNG loses its closing IEND chunk, which is
// just 12 bytes long. The file must be longer than that, since the subtraction is unsigned.
void CutShort(const fs::path& file) {
    const std::string text = test_support::read_file(file);
    write_file(file, text.substr(0, text.size() - 12));
}

// One row of the table: a fresh install, one act of damage and the answer expected. The part
// damaged and the part named may differ, as when two files are damaged and only one is told.
struct Damage {
    const char* name;
    const char* part;  // below the install
    void (*damage)(const fs::path& path);
    // Null turns the expectation round: the check must find no fault, and the problem below is not
    // looked at.
    const char* named;    // the path the answer names, below the install; null: none
    const char* problem;  // how it says it, from its start
    bool needs_permission_bits = false;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of Damage.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Damage& c, std::ostream* out) { *out << c.name; }

// Serves files and whole folders alike. A path that does not exist is no error here, so a row must
// spell its part just as WriteInstall does.
void Remove(const fs::path& path) { fs::remove_all(path); }
// The length is given explicitly and counts both control bytes: 1 + 8 + 1 = 10. The first byte
// opens neither an XML document nor a PNG, so the same content damages both kinds of part.
void Garbage(const fs::path& path) { write_file(path, std::string("\x01 no xml \x02", 10)); }
// Takes every permission bit away, from a file or a folder. The test gives the owner's rights back
// after the check.
void Unreadable(const fs::path& path) { fs::permissions(path, fs::perms::none, fs::perm_options::replace); }

const Damage kDamages[] = {
    {"Whole", "data", [](const fs::path&) {}, nullptr, ""},
    {"StartFileGone", "play.url", Remove, "play.url", "missing"},
    {"ConfigurationDamaged", "config/orbix.cfg.xml", CutShort, "config/orbix.cfg.xml", "damaged: line "},
    // Without one the defaults stand, as ever.
    {"ConfigurationGone", "config/orbix.cfg.xml", Remove, nullptr, ""},
    {"DataGone", "data", Remove, "data", "missing"},
    {"AFolderOfTheDataUnreadable", "data/images", Unreadable, "data/images", "cannot be read: permission denied",
     true},
    {"SkinDamaged", "data/skin.xml", Garbage, "data/skin.xml", "damaged: line 1: "},
    {"CommonSkinGone", "data/common_skin.xml", Remove, "data/common_skin.xml", "missing"},
    {"LanguageFileCutShort", "data/en.xml", CutShort, "data/en.xml", "damaged: line "},
    {"ManifestGone", "data/resources.xml", Remove, "data/resources.xml", "missing"},
    {"AnImageGone", "data/images/a.png", Remove, "data/images/a.png", "missing"},
    {"AnImageUnreadable", "data/images/a.png", Unreadable, "data/images/a.png", "cannot be read: permission denied",
     true},
    {"TheImagesFolderGone", "data/images", Remove, "data/images", "missing"},
    {"AnImageCutShort", "data/images/a.png", CutShort, "data/images/a.png", "damaged: cut short"},
    {"AnImageOfGarbage", "data/images/a.png", Garbage, "data/images/a.png", "damaged: not a PNG picture"},
    {"AJpegCutShort", "data/images/photo.jpg", CutShort, "data/images/photo.jpg", "damaged: cut short"},
    {"AnImageOutsideTheDataCutShort", "pictures/outside.png", CutShort, "pictures/outside.png", "damaged: cut short"},
    {"AFontsPictureCutShort", "data/fonts/text.png", CutShort, "data/fonts/text.png", "damaged: cut short"},
    {"ABackgroundOfGarbage", "data/gui/backgrounds/b.png", Garbage, "data/gui/backgrounds/b.png",
     "damaged: not a PNG picture"},
    // The frame names it without its extension.
    {"ASpriteCutShort", "data/gui/sprites/top.png", CutShort, "data/gui/sprites/top.png", "damaged: cut short"},
    // Told after what the game reads first, whatever the order of the walk.
    {"ASkinDamagedBesideADamagedImage", "data/images/a.png",
     [](const fs::path& path) {
         CutShort(path);
         // The row's part is data/images/a.png, so two steps up lead to data, where skin.xml lies.
         Garbage(path.parent_path().parent_path() / "skin.xml");
     },
     "data/skin.xml", "damaged: line 1: "},
    // Named only by the skin's sounds and by the playlist.
    {"TheSoundsGone", "data/sounds", Remove, "data/sounds", "missing"},
    {"TheMusicGone", "data/music", Remove, "data/music", "missing"},
    {"TheLevelsGone", "data/levels-xml", Remove, "data/levels-xml", "missing"},
    {"ASubLevelFileGone", "data/levels-xml/level01/level01_1.xml", Remove, "data/levels-xml/level01/level01_1.xml",
     "missing"},
    {"ASubLevelFileAFolder", "data/levels-xml/level01/level01_1.xml",
     [](const fs::path& path) {
         // The file has to go first, as a folder cannot be made where a file stands.
         fs::remove(path);
         fs::create_directory(path);
     },
     "data/levels-xml/level01/level01_1.xml", "a folder, not a file"},
    // Read, it would wait for a writer that never comes.
    {"TheSkinANamedPipe", "data/skin.xml",
     [](const fs::path& path) {
         // mkfifo fails on a path that exists, so the real skin is removed first. The owner may
         // read and write the pipe, which leaves its kind, not its permissions, as the reason for
         // refusing it.
         fs::remove(path);
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
     },
     "data/skin.xml", "not a regular file"},
    {"AGraphicsFileOfGarbage", "data/levels-xml/graphicssettings/graphics_1.xml", Garbage,
     "data/levels-xml/graphicssettings/graphics_1.xml", "damaged: line 1: "},
    {"TheFrameFileGone", "data/levels-xml/graphicssettings/frame.xml", Remove,
     "data/levels-xml/graphicssettings/frame.xml", "missing"},
    {"ABackgroundGone", "data/gui/backgrounds/b.png", Remove, "data/gui/backgrounds/b.png", "missing"},
    {"TheSpritesGone", "data/gui/sprites", Remove, "data/gui/sprites", "missing"},
    // Walked once, not round and round: two ways back up would make a walk of every path through
    // them, twice as many at each of the system's forty levels of links.
    {"LinksBackUpTheDataFolder", "data/images",
     [](const fs::path& path) {
         // A relative link is resolved from the folder it lies in, so ".." inside data/images
         // leads to data, whose walk comes to images again.
         fs::create_directory_symlink("..", path / "up");
         fs::create_directory_symlink("..", path / "back");
     },
     nullptr, ""},
    // That folder is no level: the catalogue logs it, and the game plays the others.
    {"ALevelDescriptionBroken", "data/levels-xml/level01/level_description.xml", Garbage, nullptr, ""},
};

class InstallationCheck : public ::testing::TestWithParam<Damage> {};

TEST_P(InstallationCheck, NamesTheFirstPartThatFailsWithWhatIsWrong) {
    const Damage& c = GetParam();
    const fs::path install = WriteInstall();
    // The damage is done before the permission guard is set up below, and the guard is let go
    // before the rights are given back.
    c.damage(install / c.part);
    // Stays empty for rows that do not depend on permission bits. Where the bits cannot be made to
    // count, an unreadable part would still be read, so such a row is skipped rather than failed.
    std::optional<test_support::PermissionBitsHonoured> held;
    if (c.needs_permission_bits) {
        held.emplace();
        if (!held->honoured()) GTEST_SKIP() << "root here cannot be held to the permission bits";
    }
    // The same folder goes in twice, with a trailing slash and without one.
    const std::optional<tolva::orx::InstallationFault> fault = tolva::orx::check_installation(install.string() + "/", install.string());
    held.reset();
    // Later clean-up must be able to enter and delete the part again. Many rows have removed it,
    // so an error here is expected and dropped.
    std::error_code ignored;
    fs::permissions(install / c.part, fs::perms::owner_all, fs::perm_options::add, ignored);
    if (c.named == nullptr) {
        // The streamed text is evaluated only when the expectation fails, that is when there is a
        // fault to read, so an empty optional is never dereferenced here.
        EXPECT_FALSE(fault.has_value()) << fault->path << ": " << fault->problem;
        return;
    }
    // Fatal, because the next lines read the fault.
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->path, (install / c.named).string());
    // rfind with position 0 tests for a prefix: it gives 0 when the problem begins with the
    // expected words and npos otherwise. Rows can so leave open what follows "damaged: line ".
    EXPECT_EQ(fault->problem.rfind(c.problem, 0), 0u) << fault->problem;
}

// The row's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Installs, InstallationCheck, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(InstallationFault, IsToldWithThePathAndTheAdviceOnTheTerminalAndInTheBox) {
    const tolva::orx::InstallationFault fault{"/opt/game/data/en.xml", "missing"};
    EXPECT_EQ(tolva::orx::installation_fault_line(fault),
              "the game's data is damaged: /opt/game/data/en.xml: missing; please reinstall the game");
    EXPECT_EQ(tolva::orx::installation_fault_box_text(fault),
              "Some files are corrupt. The game may not run. \n\n/opt/game/data/en.xml: missing\n\nPlease reinstall the game");
}

// The parameterised suite above is registered with the prefix "Installs/", so this plain test can
// share its name.
TEST(InstallationCheck, TheGameFolderIsTheOneTheCommandLineSendsItTo) {
    // The first word is the program's own name. An absolute folder replaces the start folder as it
    // is written, a relative one is appended to it, and an empty value or an unrelated option
    // changes nothing.
    const struct {
        std::vector<const char*> words;
        const char* folder;
    } cases[] = {
        {{"zarvok"}, "/opt/game/"},
        {{"zarvok", "-record"}, "/opt/game/"},
        {{"zarvok", "-changedir=/srv/data"}, "/srv/data"},
        {{"zarvok", "-changedir=copy"}, "/opt/game/copy"},
        {{"zarvok", "-changedir="}, "/opt/game/"},
    };
    for (const auto& c : cases) {
        // The vector has no null entry after its last word, so the count passed is the only bound.
        EXPECT_EQ(tolva::orx::game_folder_of_command_line("/opt/game/", static_cast<int>(c.words.size()), c.words.data()),
                  c.folder)
            << c.words.back();
    }
}

}  // namespace
