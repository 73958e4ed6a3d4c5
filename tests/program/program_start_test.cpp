// The real program's start as a new user meets it: user settings that are cut off or hold values of
// the wrong kind are mended with their defaults and the game starts; an error at start ends with
// exit code 1 once its box is answered and leaves the settings as it found them; a termination
// signal ends the program whatever box it shows, and nothing the program started outlives it
// holding its lock; and a second copy hands over to the running one, whatever its command line asks, without touching
// that copy's log, settings or configuration files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "data_copy.hpp"
#include "platform/paths.hpp"
#include "started_program.hpp"
#include "undecodable_picture.hpp"

namespace {

using namespace program_test;

// Started as from a launcher without a login session: the socket lies beside the lock in the test's
// own home whatever the runtime folder, and none is given.
const std::vector<std::string> kOwnFolders{"XDG_RUNTIME_DIR"};

fs::path UserSettingsFile() { return platform::user_config_folder() + "Orbix_user.cfg.xml"; }


// The text of an attribute in the user settings file, as written there.
std::optional<std::string> AttributeText(const std::string& xml, const std::string& element, const std::string& name) {
    const std::size_t at = xml.find("<" + element);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t end = xml.find('>', at);
    const std::size_t attribute = xml.find(" " + name + "=\"", at);
    if (attribute == std::string::npos || attribute > end) return std::nullopt;
    const std::size_t from = attribute + name.size() + 3;
    return xml.substr(from, xml.find('"', from) - from);
}

class ProgramStart : public StartedProgramTest {
protected:
    void StartWith(std::vector<std::string> options) {
        program = std::make_unique<ProgramProcess>(kOwnFolders, terminal, std::move(options));
    }

    // True once the program shows its first screens (the logos, or the new-player dialog of a first
    // start after them); false when it ended or showed nothing in time.
    bool ShowsItsFirstScreens() {
        const ScreenLook new_player = Modal("new-player", "new-player", data_picture("menu/new-player/background"));
        return ComesUp({&new_player}, std::chrono::seconds(120));
    }

    std::optional<WindowPlace> WaitForBox(const char* title) {
        for (int i = 0; i < 1200; ++i) {
            if (auto box = x.window_titled(title)) return box;
            if (program->WaitForEnd(std::chrono::seconds(0))) return std::nullopt;
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    // Presses Return over the box until the program ends: the box may take a moment after it shows
    // to listen to keys. The exit status, or none when it still runs after every press.
    std::optional<int> AnswerWithReturnUntilItEnds(const WindowPlace& box) {
        x.move_pointer(box, box.width / 2, box.height / 2);
        std::optional<int> status;
        for (int i = 0; i < 12 && !status; ++i) {
            x.key("Return");
            status = program->WaitForEnd(5s);
        }
        return status;
    }

    // Polls `holds` until it holds or the limit, which only bounds a hang, has passed.
    template <typename Condition>
    static bool Eventually(Condition holds) {
        for (int i = 0; i < 600; ++i) {
            if (holds()) return true;
            std::this_thread::sleep_for(100ms);
        }
        return holds();
    }
};

// ---- user settings

struct DamagedSettings {
    const char* name;
    const char* file;
    const char* element;
    const char* attribute;
    const char* mended;  // what the file holds for it once the program has run
};

void PrintTo(const DamagedSettings& settings, std::ostream* out) { *out << settings.name; }

class DamagedUserSettings : public ProgramStart, public ::testing::WithParamInterface<DamagedSettings> {};

std::string SettingsWith(const std::string& screen, const std::string& sound, const std::string& music) {
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n  <screen " + screen +
           "/>\r\n  <sound volume=\"" + sound + "\"/>\r\n  <music volume=\"" + music + "\"/>\r\n</root>\r\n";
}

const std::string kGoodScreen = "full_screen=\"0\" acceleration_3d=\"1\" custom_cursors=\"0\"";

const DamagedSettings kDamagedSettings[] = {
    {"CutOff", "<?xml version=\"1.0\"?>\n<root><screen full_screen=\"maybe\" acceleration_3d=", "screen",
     "full_screen", "1"},
    {"FullScreen", nullptr, "screen", "full_screen", "1"},
    {"Acceleration3d", nullptr, "screen", "acceleration_3d", "1"},
    {"CustomCursors", nullptr, "screen", "custom_cursors", "0"},
    {"SoundVolume", nullptr, "sound", "volume", "75"},
    {"MusicVolume", nullptr, "music", "volume", "50"},
};

std::string DamagedFile(const DamagedSettings& c) {
    if (c.file != nullptr) return c.file;
    const std::string element = c.element;
    const std::string attribute = c.attribute;
    if (element == "sound") return SettingsWith(kGoodScreen, "loud", "40");
    if (element == "music") return SettingsWith(kGoodScreen, "60", "1.5");
    std::string screen = kGoodScreen;
    const std::size_t at = screen.find(attribute + "=\"");
    screen.replace(at + attribute.size() + 2, 1, "maybe");
    return SettingsWith(screen, "60", "40");
}

TEST_P(DamagedUserSettings, TakeTheirDefaultsAndTheGameStarts) {
    const DamagedSettings& c = GetParam();
    test_support::write_file(UserSettingsFile(), DamagedFile(c));
    StartWith({});
    ASSERT_TRUE(ShowsItsFirstScreens()) << ReadIfThere(terminal);
    End();
    const std::string written = ReadIfThere(UserSettingsFile());
    EXPECT_EQ(AttributeText(written, c.element, c.attribute), std::optional<std::string>(c.mended)) << written;
    if (c.file != nullptr) {
        EXPECT_EQ(ReadIfThere(UserSettingsFile().string() + ".bad"), c.file) << "the damaged file is kept aside";
    }
}

INSTANTIATE_TEST_SUITE_P(Program, DamagedUserSettings, ::testing::ValuesIn(kDamagedSettings),
                         [](const ::testing::TestParamInfo<DamagedSettings>& info) { return info.param.name; });

// ---- errors at start, and what a signal does while their box stands

struct StartError {
    const char* name;
    std::vector<std::string> options;
    bool writes_damaged_demo;
    bool is_after_the_lock;  // the command line is read before the lock is taken, the demo after
    bool damages_the_level_catalogue = false;
    // What the terminal says, "{all-users}" standing for the all-users folder; null: not judged.
    const char* terminal_says = nullptr;
};

fs::path ProfilesFile() { return platform::user_data_folder() + "saves/profiles.dat"; }

// The program's data with the first level's description naming a sub-level file that is not
// there, in a folder of the test's own; a start is sent there with -changedir.
fs::path DataWithADamagedLevelCatalogue() {
    const fs::path folder = DataWithItsOwnLevels("damaged-catalogue");
    const fs::path description = folder / "data/levels-xml/level01/level_description.xml";
    std::string text = test_support::read_file(description);
    const std::size_t named = text.find("\"level01_1.xml\"");
    if (named != std::string::npos) text.replace(named, 15, "\"level01_9.xml\"");
    test_support::write_file(description, text);
    return folder;
}

void PrintTo(const StartError& error, std::ostream* out) { *out << error.name; }

class ErrorAtStart : public ProgramStart, public ::testing::WithParamInterface<StartError> {
protected:
    // The program started into the error, its box standing.
    WindowPlace BoxOfTheError() {
        if (GetParam().writes_damaged_demo) {
            test_support::write_file(platform::all_users_folder() + "lyraapp.dmo", "not a demo at all");
        }
        std::vector<std::string> options = GetParam().options;
        if (GetParam().damages_the_level_catalogue) {
            options.push_back("-changedir=" + DataWithADamagedLevelCatalogue().string());
        }
        StartWith(options);
        // The box carries the game's name, as the game's window does while it starts; an error at
        // start hides that window before its box shows, and never shows it again.
        for (int i = 0; i < 1200; ++i) {
            if (!x.window_of(program->Pid())) {
                const std::optional<WindowPlace> box = x.window_titled("Zarvok");
                if (box && !x.window_of(program->Pid())) return *box;
            }
            if (program->WaitForEnd(std::chrono::seconds(0))) break;
            std::this_thread::sleep_for(100ms);
        }
        ADD_FAILURE() << "no error box\n" << ReadIfThere(terminal);
        return WindowPlace{};
    }

    // No run of the player's: the fresh home keeps no settings or players of it.
    void ExpectNothingOfThePlayersWritten() {
        for (const fs::path& file : {SettingsFile(), UserSettingsFile(), ProfilesFile()}) {
            EXPECT_FALSE(fs::exists(file)) << file << "\n" << ReadIfThere(file);
        }
    }
};

const StartError kStartErrors[] = {
    {"UnknownOption", {"-recrod"}, false, false, false,
     "zarvok: unknown option '-recrod' (zarvok --help lists the options)\n"},
    {"NoDemoToPlay", {"-play"}, false, true, false, "zarvok: -play: {all-users}lyraapp.dmo: no such demo file\n"},
    {"NoNumberedDemoToPlay", {"-playnum=1"}, false, true, false,
     "zarvok: -playnum=1: there is no 1st newest numbered demo (there are none)\n"},
    {"DamagedDemo", {"-play"}, true, true, false, "zarvok: -play: {all-users}lyraapp.dmo: cannot be played: "},
    // The game's own data is checked before the lock, and before anything of the player's.
    {"DamagedLevelCatalogue", {}, false, false, true},
};

// On the bare virtual display, with no window manager to hand the box the keyboard: keys go where
// the X server sends them, to the window under the pointer once the game's window has gone.
TEST_P(ErrorAtStart, EndsWithOneOnceItsBoxIsAnswered) {
    const WindowPlace box = BoxOfTheError();
    ASSERT_NE(box.window, 0u);
    const std::optional<int> status = AnswerWithReturnUntilItEnds(box);
    ASSERT_TRUE(status.has_value()) << "still running after the box was answered";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status << "\n" << ReadIfThere(terminal);
    ExpectNothingOfThePlayersWritten();
    // The terminal names the option and what is wrong, as the box does.
    if (GetParam().terminal_says != nullptr) {
        std::string says = GetParam().terminal_says;
        const std::size_t folder = says.find("{all-users}");
        if (folder != std::string::npos) says.replace(folder, 11, platform::all_users_folder());
        EXPECT_NE(ReadIfThere(terminal).find(says), std::string::npos) << ReadIfThere(terminal);
    }
}

TEST_P(ErrorAtStart, ATerminationSignalEndsTheProgramBehindItsBoxLeavingTheSettingsAsTheyWere) {
    const WindowPlace box = BoxOfTheError();
    ASSERT_NE(box.window, 0u);
    ASSERT_EQ(kill(program->Pid(), SIGTERM), 0);
    const std::optional<int> status = program->WaitForEnd(60s);
    ASSERT_TRUE(status.has_value()) << "still running behind its box after the signal";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status << "\n" << ReadIfThere(terminal);
    ExpectNothingOfThePlayersWritten();
    EXPECT_TRUE(Eventually([&] { return !x.window_titled("Zarvok"); })) << "the box outlives the program";
    EXPECT_TRUE(IsLockFree()) << "something the program started still holds its lock";
    // The box was closed on purpose: the player's terminal gets no complaint about it.
    EXPECT_EQ(ReadIfThere(terminal).find("could not be shown"), std::string::npos) << ReadIfThere(terminal);
}

TEST_P(ErrorAtStart, AKilledProgramLeavesNothingBehindThatHoldsItsLock) {
    const WindowPlace box = BoxOfTheError();
    ASSERT_NE(box.window, 0u);
    if (GetParam().is_after_the_lock) {
        ASSERT_FALSE(IsLockFree()) << "the program holds its lock while it runs";
    }
    ASSERT_EQ(kill(program->Pid(), SIGKILL), 0);
    ASSERT_TRUE(program->WaitForEnd(60s).has_value());
    EXPECT_TRUE(Eventually(&IsLockFree)) << "something the program started still holds its lock";
    EXPECT_TRUE(Eventually([&] { return !x.window_titled("Zarvok"); })) << "the box outlives the program";
}

INSTANTIATE_TEST_SUITE_P(Program, ErrorAtStart, ::testing::ValuesIn(kStartErrors),
                         [](const ::testing::TestParamInfo<StartError>& info) { return info.param.name; });

// A picture of the game's that is whole but does not decode passes the check at start, which does
// not decode, and fails where the start reads it: in the start's first group (the cursors) or in
// the loading screen's (the menus' pictures). Either ends the start, the terminal naming it as the
// box does.
struct UndecodableAtStart {
    const char* name;
    const char* folder;   // below data/images, copied so that the picture in it may be spoilt
    const char* picture;  // in that folder
    const char* line;     // what the terminal says, after "zarvok: the start failed: "; "@" stands for the data folder
};

void PrintTo(const UndecodableAtStart& c, std::ostream* out) { *out << c.name; }

class PictureThatDoesNotDecode : public ProgramStart, public ::testing::WithParamInterface<UndecodableAtStart> {};

const UndecodableAtStart kUndecodableAtStart[] = {
    {"ACursor", "cursors", "cursor-pointer.png", "Failed to load image: data/images/cursors/cursor-pointer.png\n"},
    {"AMenuPicture", "gui", "buttons-menu-normal.png",
     "the game's data is damaged: @/images/gui/buttons-menu-normal.png: cannot be loaded ("},
};

TEST_P(PictureThatDoesNotDecode, IsNamedOnTheTerminalAsInItsBoxAndEndsTheStart) {
    const UndecodableAtStart& c = GetParam();
    const fs::path data = DataWithItsOwnLevels("undecodable-picture");
    const fs::path images = data / "data/images";
    const fs::path original = fs::read_symlink(images);
    fs::remove(images);
    fs::create_directories(images);
    for (const auto& entry : fs::directory_iterator(original)) {
        if (entry.path().filename() == c.folder) {
            fs::copy(entry.path(), images / c.folder, fs::copy_options::recursive);
        } else {
            fs::create_symlink(entry.path(), images / entry.path().filename());
        }
    }
    const fs::path picture = images / c.folder / c.picture;
    test_support::write_file(picture, UndecodablePicture(test_support::read_file(original / c.folder / c.picture)));
    StartWith({"-changedir=" + data.string()});
    // The game's window has gone when the box of an error at start shows.
    std::optional<WindowPlace> box;
    for (int i = 0; i < 1200 && !box; ++i) {
        if (!x.window_of(program->Pid())) box = x.window_titled("Zarvok");
        if (!box && program->WaitForEnd(std::chrono::seconds(0))) break;
        if (!box) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(box.has_value()) << "no error box\n" << ReadIfThere(terminal);
    // The box, whose long path is broken to the game's window's width, stands whole on the screen
    // over the middle of where that window was (in the middle of the screen, as the game puts it).
    const auto [screen_width, screen_height] = x.screen_size();
    EXPECT_GE(box->left, 0);
    EXPECT_LE(box->left + box->width, screen_width) << "the box is " << box->width << " pixels wide";
    EXPECT_LE(box->top + box->height, screen_height) << "the box is " << box->height << " pixels tall";
    EXPECT_NEAR(box->left + box->width / 2, screen_width / 2, 4) << box->left << " + " << box->width;
    const std::optional<int> status = AnswerWithReturnUntilItEnds(*box);
    ASSERT_TRUE(status.has_value()) << "still running after the box was answered";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status << "\n" << ReadIfThere(terminal);
    std::string line = std::string("zarvok: the start failed: ") + c.line;
    if (const std::size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, (data / "data").string());
    EXPECT_NE(ReadIfThere(terminal).find(line), std::string::npos) << line << "\n---\n" << ReadIfThere(terminal);
}

INSTANTIATE_TEST_SUITE_P(Program, PictureThatDoesNotDecode, ::testing::ValuesIn(kUndecodableAtStart),
                         [](const ::testing::TestParamInfo<UndecodableAtStart>& info) { return info.param.name; });

TEST_F(ProgramStart, AnErrorBoxWithALongTextFitsTheScreenItsLinesBroken) {
    // The option is quoted in the box: words and then a path far wider than the screen.
    std::string option = "-this-option-names-a-file";
    for (int i = 0; i < 12; ++i) option += " in/a/folder/nested/deep";
    for (int i = 0; i < 12; ++i) option += "/another_folder_of_the_path";
    StartWith({option});
    const std::optional<WindowPlace> box = WaitForBox("Zarvok");
    ASSERT_TRUE(box.has_value()) << "no error box\n" << ReadIfThere(terminal);
    const auto [screen_width, screen_height] = x.screen_size();
    EXPECT_GE(box->left, 0);
    EXPECT_GE(box->top, 0);
    EXPECT_LE(box->left + box->width, screen_width) << "the box is " << box->width << " pixels wide";
    EXPECT_LE(box->top + box->height, screen_height) << "the box is " << box->height << " pixels tall";
    ASSERT_EQ(kill(program->Pid(), SIGTERM), 0);
    EXPECT_TRUE(program->WaitForEnd(60s).has_value()) << "still running behind its box after the signal";
}

// ---- a second copy

// A file as the running copy keeps it: there or not, the file itself, its time and its bytes.
struct FileAsItIs {
    bool exists = false;
    ino_t inode = 0;
    std::int64_t modified_ns = 0;
    std::string bytes;
    bool operator==(const FileAsItIs&) const = default;
};

FileAsItIs FileNow(const fs::path& path) {
    FileAsItIs file;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return file;
    file.exists = true;
    file.inode = status.st_ino;
    file.modified_ns = std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
    file.bytes = test_support::read_file(path);
    return file;
}

struct SecondCopy {
    const char* name;
    std::vector<std::string> options;
    // What it says when its command line is refused before the lock is looked at; null when it
    // hands over.
    const char* refusal = nullptr;
};

void PrintTo(const SecondCopy& copy, std::ostream* out) { *out << copy.name; }

class SecondCopyStart : public ProgramStart, public ::testing::WithParamInterface<SecondCopy> {};

// However the second copy's command line would have ended it (a demo that is not there, a crash),
// it hands over first. A mistyped option is refused before it could: on the terminal, then in a box.
const SecondCopy kSecondCopies[] = {
    {"Plain", {}},
    {"MistypedOption", {"-recrod"}, "zarvok: unknown option '-recrod' (zarvok --help lists the options)\n"},
    {"MissingDemo", {"-play", "-demofile=/nowhere/missing.dmo"}},
    {"Crash", {"-crash"}},
};

TEST_P(SecondCopyStart, HandsOverWithoutTouchingTheRunningCopysLogSettingsOrConfiguration) {
    const LogSettingsBesideTheProgram logging;
    const fs::path log = fs::path(ZARVOK_PROGRAM).parent_path() / "zarvok.log";
    const fs::path previous = fs::path(ZARVOK_PROGRAM).parent_path() / "zarvok.prev.log";
    const fs::path app_settings = fs::path(ZARVOK_PROGRAM).parent_path() / "config/orbix.cfg.xml";
    std::error_code ignored;
    fs::remove(log, ignored);
    fs::remove(previous, ignored);

    StartWith({});
    ASSERT_TRUE(ShowsItsFirstScreens()) << ReadIfThere(terminal);
    ASSERT_TRUE(fs::exists(log)) << "the running copy logs";
    struct stat before {};
    ASSERT_EQ(stat(log.c_str(), &before), 0);
    const std::vector<fs::path> kept{SettingsFile(), UserSettingsFile(), app_settings};
    std::vector<FileAsItIs> kept_before;
    for (const fs::path& file : kept) kept_before.push_back(FileNow(file));
    ASSERT_NE(kept_before[0].bytes.find("\"InProgress\"=dword:00000001"), std::string::npos) << kept_before[0].bytes;

    const fs::path second_terminal = test_support::current_home().root() / "second-terminal.txt";
    if (GetParam().refusal != nullptr) {
        // In a process group of its own, so that its box's helper copy goes with it.
        ProgramProcess second(kOwnFolders, second_terminal, GetParam().options,
                              [] { return setpgid(0, 0) == 0; });
        for (int look = 0; look < 1200 && ReadIfThere(second_terminal) != GetParam().refusal; ++look) {
            if (second.WaitForEnd(0s)) break;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(ReadIfThere(second_terminal), GetParam().refusal);
        // Its box would wait for an answer; what it left untouched is what counts here.
        kill(-second.Pid(), SIGKILL);
    } else {
        ProgramProcess second(kOwnFolders, second_terminal, GetParam().options);
        const std::optional<int> status = second.WaitForEnd(120s);
        ASSERT_TRUE(status.has_value()) << "the second copy runs beside the first\n" << ReadIfThere(second_terminal);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << ReadIfThere(second_terminal);
    }

    EXPECT_FALSE(fs::exists(previous)) << "the running copy's log was moved aside";
    struct stat after {};
    ASSERT_EQ(stat(log.c_str(), &after), 0) << "the running copy's log is gone";
    EXPECT_EQ(after.st_ino, before.st_ino) << "the log is another file now";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_TRUE(FileNow(kept[i]) == kept_before[i]) << kept[i] << " was written by the second copy\n"
                                                        << ReadIfThere(kept[i]);
    }
    End();
    // The running copy's closing lines are in its own log, not in a file moved aside.
    EXPECT_NE(ReadIfThere(log).find("Update Count"), std::string::npos) << ReadIfThere(log);
}

INSTANTIATE_TEST_SUITE_P(Program, SecondCopyStart, ::testing::ValuesIn(kSecondCopies),
                         [](const ::testing::TestParamInfo<SecondCopy>& info) { return std::string(info.param.name); });

}  // namespace
