// The installed game: `cmake --install` into a fresh prefix lays the program folder, the command,
// the desktop entry, the icons, the manual page, the AppStream metainfo and the licence, and lists
// each in install_manifest.txt, under DESTDIR too, for the uninstall, which takes them away with the
// game's own folders; the entry passes the desktop's validator and starts the installed command; the
// metainfo passes AppStream's and names the entry; the manual page lists the options of the
// installed --help and renders without a warning; and the installed program, started by a player
// who cannot write the prefix from a folder of their own, reaches the main menu and ends with its
// saves and its log in that player's folders, leaving the prefix and the folder it started in as
// they were.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/resources/image_file.hpp"
#include "started_program.hpp"
#include "test_support/option_entries.hpp"

namespace {

using namespace program_test;

const std::string kDesktopId = ZARVOK_DESKTOP_ID;

// Runs the command through the shell with its output in the file; true when it succeeded.
bool RunCommand(const std::string& command, const fs::path& output) {
    const int status = std::system((command + " >'" + output.string() + "' 2>&1").c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The build's install into a fresh prefix under the test's home, as a player types it; or, given a
// stage, into the prefix /usr under the stage, as a packager types it (DESTDIR=<stage>).
class Installation {
public:
    explicit Installation(const std::string& stage = "")
        : given_prefix_(stage.empty() ? (test_support::current_home().root() / "prefix").string() : "/usr"),
          stage_(stage),
          prefix_(stage + given_prefix_) {
        const fs::path output = test_support::current_home().root() / "install.txt";
        is_installed_ = RunCommand(DestDir() + "'" + std::string(ZARVOK_CMAKE) + "' --install '" +
                                       ZARVOK_BUILD_DIR + "' --prefix '" + given_prefix_ + "'",
                                   output);
        log_ = ReadIfThere(output);
    }
    ~Installation() {
        // A prefix made read-only for the test is made writable again, so that the home goes.
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(prefix_, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
        fs::permissions(prefix_, fs::perms::owner_write, fs::perm_options::add, ignored);
    }

    bool installed() const { return is_installed_; }
    const std::string& log() const { return log_; }
    // Where the files lie: the prefix, under the stage when there is one.
    const fs::path& prefix() const { return prefix_; }
    // The prefix as the install was given it, which the installed game names.
    const std::string& given_prefix() const { return given_prefix_; }
    // "DESTDIR='<stage>' " before a command, when there is a stage.
    std::string DestDir() const { return stage_.empty() ? "" : "DESTDIR='" + stage_ + "' "; }
    fs::path command() const { return prefix_ / "bin/zarvok"; }
    fs::path program_folder() const { return prefix_ / "lib/zarvok"; }
    fs::path entry() const { return prefix_ / "share/applications" / (kDesktopId + ".desktop"); }
    fs::path manual_page() const { return prefix_ / "share/man/man6/zarvok.6"; }
    fs::path metainfo() const { return prefix_ / "share/metainfo" / (kDesktopId + ".metainfo.xml"); }

private:
    std::string given_prefix_;
    std::string stage_;
    fs::path prefix_;
    bool is_installed_ = false;
    std::string log_;
};

// The value of a key of the entry's main group; empty when it has none.
std::string EntryValue(const fs::path& entry, const std::string& key) {
    std::ifstream in(entry);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return std::string();
}

TEST(InstalledGame, LaysTheProgramFolderAndACommandThatLeadsToIt) {
    const Installation install;
    ASSERT_TRUE(install.installed()) << install.log();
    for (const char* file : {"zarvok", "play.url", "config/orbix.cfg.xml", "data/resources.xml"}) {
        EXPECT_TRUE(fs::is_regular_file(install.program_folder() / file)) << file << "\n" << install.log();
    }
    ASSERT_TRUE(fs::is_symlink(install.command()));
    // Relative, so that the prefix may move whole.
    EXPECT_EQ(fs::read_symlink(install.command()), "../lib/zarvok/zarvok");
    EXPECT_TRUE(fs::equivalent(install.command(), install.program_folder() / "zarvok"));
}

TEST(InstalledGame, TheDesktopEntryPassesTheValidatorAndStartsTheInstalledCommand) {
    const Installation install;
    ASSERT_TRUE(install.installed()) << install.log();
    ASSERT_TRUE(fs::is_regular_file(install.entry())) << install.log();
    const fs::path said = test_support::current_home().root() / "validator.txt";
    EXPECT_TRUE(RunCommand("desktop-file-validate '" + install.entry().string() + "'", said)) << ReadIfThere(said);
    EXPECT_EQ(ReadIfThere(said), "") << "the validator's hints";
    // A menu's PATH need not hold the prefix's bin/: the entry names the command whole.
    EXPECT_EQ(EntryValue(install.entry(), "Exec"), install.command().string());
    EXPECT_EQ(EntryValue(install.entry(), "TryExec"), install.command().string());
    EXPECT_EQ(EntryValue(install.entry(), "Icon"), kDesktopId);
}

// Whether the shell finds the command, for a check that needs a tool the machine may lack.
bool HasCommand(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Each lies where the README's Install table says, as the build made it, readable by every player
// of a system-wide install.
TEST(InstalledGame, LaysTheManualPageTheMetainfoAndTheLicenceAsTheBuildMadeThem) {
    const Installation install;
    ASSERT_TRUE(install.installed()) << install.log();
    const struct {
        fs::path installed;
        fs::path made;
    } files[] = {
        {install.manual_page(), ZARVOK_MANUAL_PAGE},
        {install.metainfo(), ZARVOK_METAINFO},
        {install.prefix() / "share/doc/zarvok/LICENSE", fs::path(ZARVOK_SOURCE_DIR) / "LICENSE"},
    };
    for (const auto& file : files) {
        ASSERT_TRUE(fs::is_regular_file(file.installed)) << file.installed << "\n" << install.log();
        EXPECT_EQ(ReadIfThere(file.installed), ReadIfThere(file.made)) << file.installed;
        EXPECT_NE(ReadIfThere(file.installed), "") << file.installed;
        EXPECT_NE(fs::status(file.installed).permissions() & fs::perms::others_read, fs::perms::none) << file.installed;
    }
}

TEST(InstalledGame, TheManualPageListsTheOptionsOfTheInstalledHelpAndRendersWithoutWarnings) {
    const Installation install;
    ASSERT_TRUE(install.installed()) << install.log();
    const fs::path help = test_support::current_home().root() / "help.txt";
    ASSERT_TRUE(RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY '" + install.command().string() + "' --help", help))
        << ReadIfThere(help);
    const auto usage = test_support::options_of_usage(ReadIfThere(help));
    ASSERT_FALSE(usage.empty()) << ReadIfThere(help);
    const auto page = test_support::options_of_manual_page(ReadIfThere(install.manual_page()));
    EXPECT_EQ(page, usage) << "the page lists:\n" << test_support::described(page);

    if (!HasCommand("groff")) GTEST_SKIP() << "groff is not installed: the page's rendering is not checked";
    // Every warning on (-ww), the output thrown away (-z): only the formatter's complaints remain.
    const fs::path said = test_support::current_home().root() / "groff.txt";
    EXPECT_TRUE(RunCommand("groff -man -Tutf8 -ww -z '" + install.manual_page().string() + "'", said)) << ReadIfThere(said);
    EXPECT_EQ(ReadIfThere(said), "") << "groff's warnings";
}

// The value between the first <tag> and </tag> of a file of plain XML; empty when it has none.
std::string XmlValue(const std::string& xml, const std::string& tag) {
    const std::size_t open = xml.find("<" + tag);
    if (open == std::string::npos) return std::string();
    const std::size_t from = xml.find('>', open);
    const std::size_t to = xml.find("</" + tag + ">", from);
    if (from == std::string::npos || to == std::string::npos) return std::string();
    return xml.substr(from + 1, to - from - 1);
}

TEST(InstalledGame, TheMetainfoPassesAppstreamsValidatorAndNamesTheInstalledEntryAndTheVersion) {
    const Installation install;
    ASSERT_TRUE(install.installed()) << install.log();
    const std::string xml = ReadIfThere(install.metainfo());
    ASSERT_NE(xml, "") << install.log();
    EXPECT_EQ(XmlValue(xml, "id"), kDesktopId);
    EXPECT_EQ(XmlValue(xml, "launchable"), install.entry().filename().string());
    EXPECT_TRUE(fs::is_regular_file(install.entry()));
    EXPECT_NE(xml.find("<release version=\"" ZARVOK_VERSION "\" date=\""), std::string::npos) << xml;

    if (!HasCommand("appstreamcli")) {
        GTEST_SKIP() << "appstreamcli is not installed (deps/debian-packages.txt lists appstream): the metainfo is not validated";
    }
    // The file alone, and the prefix as a catalogue reads it, where the entry must stand beside it.
    for (const std::string& command : {"appstreamcli validate --no-net '" + install.metainfo().string() + "'",
                                       "appstreamcli validate-tree --no-net '" + install.prefix().string() + "'"}) {
        const fs::path said = test_support::current_home().root() / "appstream.txt";
        EXPECT_TRUE(RunCommand(command, said)) << command << "\n" << ReadIfThere(said);
        std::istringstream lines(ReadIfThere(said));
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.find("E: ") == std::string::npos && line.find("W: ") == std::string::npos)
                << command << ": " << line;
        }
    }
}

// The width and height a PNG file's header gives; nothing when the file is no PNG.
std::optional<std::pair<int, int>> PngSize(const fs::path& path) {
    const std::string bytes = ReadIfThere(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    auto word = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return std::pair{word(16), word(20)};
}

TEST(InstalledGame, TheIconIsInTheHicolorThemeAtEachSize) {
    const Installation install;
    ASSERT_TRUE(install.installed()) << install.log();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const fs::path icon = install.prefix() / "share/icons/hicolor" / (side + "x" + side) / "apps" / (kDesktopId + ".png");
        EXPECT_EQ(PngSize(icon), (std::pair{size, size})) << icon;
        // It decodes whole, and shows something: the drawing is not lost at any size.
        std::unique_ptr<ImageLib::Image> image(ImageLib::LoadImageFile(icon.string(), false));
        ASSERT_NE(image, nullptr) << icon << ": " << ImageLib::GetLastError();
        int opaque = 0;
        for (int i = 0; i < size * size; ++i) opaque += image->GetBits()[i] >> 24 == 0xFF ? 1 : 0;
        EXPECT_GT(opaque, size * size / 4) << icon;
        EXPECT_EQ(image->GetBits()[0] >> 24, 0u) << icon << ": the corner is clear";
    }
}

// Every file (a link too) under the folder, as paths below it.
std::set<std::string> FilesUnder(const fs::path& folder) {
    std::set<std::string> files;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Lexically: fs::relative would follow the command's link to the program.
        if (it->is_symlink(ignored) || !it->is_directory(ignored)) {
            files.insert(it->path().lexically_relative(folder).string());
        }
    }
    return files;
}

struct UninstallCase {
    const char* name;
    bool is_staged;
    // A file a run of the game wrote into its program folder, which the uninstall leaves with its
    // folders; null for none.
    const char* written_by_a_run;
};

void PrintTo(const UninstallCase& c, std::ostream* out) {
    *out << c.name;
}

const UninstallCase kUninstalls[] = {
    {"IntoAPrefix", false, nullptr},
    {"StagedForAPackage", true, nullptr},
    {"WithALogTheGameWroteBesideItself", false, "lib/zarvok/zarvok.log"},
};

class InstalledGameManifest : public ::testing::TestWithParam<UninstallCase> {};

// Files of other programs stand in the folders the game shares with them before it is installed;
// install_manifest.txt then names exactly the files the install laid, by the prefix as CMake names
// its own (without the stage), and the uninstall takes those away and the game's own folders with
// them, leaving the shared ones and everything else.
TEST_P(InstalledGameManifest, NamesEveryInstalledFileAndTheUninstallTakesThemAndTheGamesOwnFoldersAway) {
    const UninstallCase& c = GetParam();
    const fs::path stage = test_support::current_home().root() / "stage";
    const fs::path root = c.is_staged ? stage / "usr" : test_support::current_home().root() / "prefix";
    const std::set<std::string> others = {"bin/other-game",
                                          "share/applications/other.desktop",
                                          "share/icons/hicolor/16x16/apps/other.png",
                                          "lib/other/library.so",
                                          "share/man/man6/other.6",
                                          "share/metainfo/org.other.Game.metainfo.xml",
                                          "share/doc/other/copyright"};
    for (const std::string& other : others) {
        fs::create_directories((root / other).parent_path());
        test_support::write_file(root / other, "another program's");
    }

    const Installation install(c.is_staged ? stage.string() : "");
    ASSERT_TRUE(install.installed()) << install.log();
    ASSERT_EQ(install.prefix(), root);
    std::set<std::string> listed;
    std::istringstream manifest(ReadIfThere(fs::path(ZARVOK_BUILD_DIR) / "install_manifest.txt"));
    for (std::string line; std::getline(manifest, line);) {
        ASSERT_EQ(line.rfind(install.given_prefix() + "/", 0), 0u) << line;
        listed.insert(line.substr(install.given_prefix().size() + 1));
    }
    std::set<std::string> laid;
    for (const std::string& file : FilesUnder(root)) {
        if (others.count(file) == 0) laid.insert(file);
    }
    std::string unlisted, not_laid;
    for (const std::string& file : laid) unlisted += listed.count(file) == 0 ? " " + file : "";
    for (const std::string& file : listed) not_laid += laid.count(file) == 0 ? " " + file : "";
    EXPECT_EQ(unlisted, "") << "laid but not listed";
    EXPECT_EQ(not_laid, "") << "listed but not laid";
    for (const char* file : {"bin/zarvok", "lib/zarvok/zarvok", "lib/zarvok/data/resources.xml"}) {
        EXPECT_EQ(listed.count(file), 1u) << file;
    }
    EXPECT_EQ(listed.count("share/applications/" + kDesktopId + ".desktop"), 1u);
    for (const std::string& file : {std::string("share/man/man6/zarvok.6"), "share/metainfo/" + kDesktopId + ".metainfo.xml",
                                   std::string("share/doc/zarvok/LICENSE")}) {
        EXPECT_EQ(listed.count(file), 1u) << file;
    }

    std::set<std::string> kept = others;
    if (c.written_by_a_run != nullptr) {
        test_support::write_file(root / c.written_by_a_run, "a run's");
        kept.insert(c.written_by_a_run);
    }
    const fs::path said = test_support::current_home().root() / "uninstall.txt";
    ASSERT_TRUE(RunCommand(install.DestDir() + "'" + std::string(ZARVOK_CMAKE) + "' -P '" + ZARVOK_BUILD_DIR +
                               "/uninstall.cmake'",
                           said))
        << ReadIfThere(said);
    EXPECT_EQ(FilesUnder(root), kept) << ReadIfThere(said);
    // The program folder goes whole, unless a run left a file there: then that file's folders stay.
    std::set<std::string> own_folders;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root / "lib", ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored)) own_folders.insert(it->path().lexically_relative(root).string());
    }
    std::set<std::string> expected_folders = {"lib/other"};
    if (c.written_by_a_run != nullptr) {
        for (fs::path folder = fs::path(c.written_by_a_run).parent_path(); folder != "lib";
             folder = folder.parent_path()) {
            expected_folders.insert(folder.string());
        }
    }
    EXPECT_EQ(own_folders, expected_folders);
    // The licence's folder is the game's own too; share/doc/ beside it is not.
    EXPECT_FALSE(fs::exists(root / "share/doc/zarvok"));
    EXPECT_TRUE(fs::is_directory(root / "share/doc/other"));
    // The shared folders stay, emptied or not.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        EXPECT_TRUE(fs::is_directory(root / "share/icons/hicolor" / (side + "x" + side) / "apps")) << side;
    }
    for (const char* shared : {"bin", "share/applications", "share/man/man6", "share/metainfo", "share/doc"}) {
        EXPECT_TRUE(fs::is_directory(root / shared)) << shared;
    }
}

INSTANTIATE_TEST_SUITE_P(Program, InstalledGameManifest, ::testing::ValuesIn(kUninstalls),
                         [](const ::testing::TestParamInfo<UninstallCase>& info) { return info.param.name; });

// A player who is not root, for a run as root; and the folder their start begins in.
constexpr uid_t kInstalledPlayer = 65534;
std::string g_working_folder;

bool StartAsThePlayerElsewhere() {
    return setgroups(0, nullptr) == 0 && setresgid(kInstalledPlayer, kInstalledPlayer, kInstalledPlayer) == 0 &&
           setresuid(kInstalledPlayer, kInstalledPlayer, kInstalledPlayer) == 0 && chdir(g_working_folder.c_str()) == 0;
}

bool StartElsewhere() { return chdir(g_working_folder.c_str()) == 0; }

// Each file and folder under the folder with its kind, size, mode and change time.
using Tree = std::map<std::string, std::tuple<int, off_t, mode_t, long>>;
Tree TreeOf(const fs::path& folder) {
    Tree tree;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(folder, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        struct stat info;
        if (lstat(it->path().c_str(), &info) != 0) continue;
        tree[fs::relative(it->path(), folder).string()] = {static_cast<int>(info.st_mode & S_IFMT), info.st_size,
                                                           info.st_mode & 07777,
                                                           info.st_mtim.tv_sec * 1000000000L + info.st_mtim.tv_nsec};
    }
    return tree;
}

class InstalledProgram : public StartedProgramTest {};

TEST_F(InstalledProgram, RunsForAPlayerWhoCannotWriteItsFolderWithTheSavesAndLogInThePlayersOwn) {
    const Installation install;
    ASSERT_TRUE(install.installed()) << install.log();
    // The log turned on the way the installer would, beside the installed program: the program
    // cannot write there, so the log must go to the player's folder.
    test_support::write_file(install.program_folder() / "zarvok.log.ini", "[!] +*\n[*] +*\n");
    const test_support::TempHome& home = test_support::current_home();
    const fs::path elsewhere = home.root() / "elsewhere";
    fs::create_directories(elsewhere);
    g_working_folder = elsewhere.string();
    WriteScreenSettings({.full_screen = false});

    bool (*in_the_child)() = &StartElsewhere;
    std::optional<std::string> saved_authority;
    if (geteuid() == 0) {
        // Root owns the prefix; the home, its folders and the display's key become the player's.
        for (fs::path folder = home.root(); folder != home.root().root_path(); folder = folder.parent_path()) {
            fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
        }
        if (const char* authority = std::getenv("XAUTHORITY")) {
            saved_authority = authority;
            fs::copy_file(authority, home.root() / "Xauthority", fs::copy_options::overwrite_existing);
            setenv("XAUTHORITY", (home.root() / "Xauthority").c_str(), 1);
        }
        ASSERT_EQ(chown(home.root().c_str(), kInstalledPlayer, kInstalledPlayer), 0);
        for (auto it = fs::recursive_directory_iterator(home.root()); it != fs::recursive_directory_iterator(); ++it) {
            if (it->path() == install.prefix()) {
                it.disable_recursion_pending();
                continue;
            }
            ASSERT_EQ(lchown(it->path().c_str(), kInstalledPlayer, kInstalledPlayer), 0) << it->path();
        }
        in_the_child = &StartAsThePlayerElsewhere;
    } else {
        // The player is this user: the prefix is made read-only to them.
        for (const auto& entry : fs::recursive_directory_iterator(install.prefix())) {
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
        }
        fs::permissions(install.prefix(), fs::perms::owner_write, fs::perm_options::remove);
    }
    const Tree prefix_before = TreeOf(install.prefix());

    program = std::make_unique<ProgramProcess>(std::vector<std::string>{}, terminal, std::vector<std::string>{},
                                               in_the_child, install.command());
    const ScreenLook main_menu{"main-menu", data_picture("menu/main/background")};
    ToTheMainMenu(main_menu, "installed");
    if (!HasFatalFailure()) End();
    if (saved_authority) setenv("XAUTHORITY", saved_authority->c_str(), 1);
    if (HasFatalFailure()) return;

    EXPECT_TRUE(TreeOf(install.prefix()) == prefix_before) << "the program wrote in the prefix";
    EXPECT_EQ(TreeOf(elsewhere), Tree{}) << "the program wrote in the folder it started in";
    EXPECT_EQ(PlayersInTheFile(), std::vector<std::string>{"installed"});
    EXPECT_TRUE(fs::is_regular_file(SettingsFile()));
    EXPECT_TRUE(fs::is_regular_file(platform::user_config_folder() + "Orbix_user.cfg.xml"));
    const fs::path log = platform::user_data_folder() + "zarvok.log";
    ASSERT_TRUE(fs::is_regular_file(log)) << "no log in the player's folder\n" << ReadIfThere(terminal);
    const std::string logged = ReadIfThere(log);
    for (const char* complaint : {"Cannot write", "cannot be written", "Permission denied", "Read-only"}) {
        EXPECT_EQ(logged.find(complaint), std::string::npos) << complaint << "\n" << logged;
    }
    // Only a machine without sound has the program say something, and that is no complaint of ours.
    std::istringstream said(ReadIfThere(terminal));
    for (std::string line; std::getline(said, line);) {
        EXPECT_EQ(line.rfind("zarvok: no sound: ", 0), 0u) << line;
    }
}

}  // namespace
