// Configuration files: the file a first start writes (golden bytes), a second start that leaves
// it alone, values that need escaping or lie outside windows-1251, nested sections, and damaged
// files that keep what was read and are kept beside as ".bad".
#include <gtest/gtest.h>

#include <filesystem>

#include "base/logging/log.hpp"
#include "log_text.hpp"
#include "lyra/config_files.hpp"
#include "lyra/config_value.hpp"
#include "platform/paths.hpp"
#include "test_support/temp_home.hpp"

namespace {
using namespace tolva::lyra;
using test_support::read_file;
using test_support::write_file;

ConfigFilePaths paths_in_home() {
    const auto root = test_support::current_home().root();
    return {(root / "program/config/Orbix.cfg.xml").string(), (root / "config/Tolvarin/Zarvok/Orbix_user.cfg.xml").string(),
            (root / "program/config/Orbix_user.cfg.xml").string()};
}

struct Tunables {
    ConfigStore app;
    ConfigStore user;
    ConfigValueReadOnly<float> dt{"app/@dt", 0.01f, app};
    ConfigValueReadOnly<bool> editor{"app/@use_visual_property_holders", false, app};
    ConfigValueReadOnly<int> hover{"app/@mouse_hover_time", -1, app};
    ConfigValueReadOnly<unsigned int> balls{"sequence/@count", 40u, app};
    ConfigValueReadOnly<float> friction{"speed/@k_friction", 130.0f, app};
    ConfigValueReadOnly<std::string> playlist{"data/@music_playlist", std::string("Data/Music/playlist.txt"), app};
    UserConfigValue<bool> full_screen{"screen/@full_screen", true, user};
    UserConfigValue<int> volume{"sound/@volume", 80, user};
};

const char kFirstAppFile[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
    "<root>\r\n"
    "  <app\r\n"
    "    dt=\"0.00999999978\"\r\n"
    "    use_visual_property_holders=\"false\"\r\n"
    "    mouse_hover_time=\"-1\"/>\r\n"
    "  <data\r\n"
    "    music_playlist=\"Data/Music/playlist.txt\"/>\r\n"
    "  <sequence\r\n"
    "    count=\"40\"/>\r\n"
    "  <speed\r\n"
    "    k_friction=\"130\"/>\r\n"
    "</root>\r\n";

const char kFirstUserFile[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
    "<root>\r\n"
    "  <screen\r\n"
    "    full_screen=\"true\"/>\r\n"
    "  <sound\r\n"
    "    volume=\"80\"/>\r\n"
    "</root>\r\n";

TEST(ConfigFile, FirstStartWritesEveryKeyWithItsDefault) {
    const ConfigFilePaths paths = paths_in_home();
    Tunables t;
    load_configuration(paths, UserFileAtStart::write, t.app, t.user);
    EXPECT_EQ(t.dt.value, 0.01f);
    EXPECT_EQ(t.hover.value, -1);
    EXPECT_EQ(t.playlist.value, "Data/Music/playlist.txt");
    EXPECT_EQ(read_file(paths.app_file), kFirstAppFile);
    EXPECT_EQ(read_file(paths.user_file), kFirstUserFile);
    EXPECT_FALSE(std::filesystem::exists(paths.fallback_user_file));
}

TEST(ConfigFile, SecondStartLeavesTheApplicationFileAlone) {
    const ConfigFilePaths paths = paths_in_home();
    // Every key present, laid out differently from what the writer makes: a rewrite would show.
    const std::string laid_out =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n"
        "<speed k_friction=\"99.5\"/><sequence count=\"7\"/>\n"
        "<data music_playlist=\"list.txt\"/>\n"
        "<app mouse_hover_time=\"400\" dt=\"0.02\" use_visual_property_holders=\"1\"/>\n</root>\n";
    write_file(paths.app_file, laid_out);
    {
        Tunables t;
        load_configuration(paths, UserFileAtStart::write, t.app, t.user);
        EXPECT_EQ(t.dt.value, 0.02f);
        EXPECT_TRUE(t.editor.value);
        EXPECT_EQ(t.hover.value, 400);
        EXPECT_EQ(t.balls.value, 7u);
        EXPECT_EQ(t.friction.value, 99.5f);
        EXPECT_EQ(t.playlist.value, "list.txt");
    }
    EXPECT_EQ(read_file(paths.app_file), laid_out);

    // A start with the writer's own file changes nothing either.
    write_file(paths.app_file, kFirstAppFile);
    Tunables again;
    load_configuration(paths, UserFileAtStart::write, again.app, again.user);
    EXPECT_EQ(read_file(paths.app_file), kFirstAppFile);
}

TEST(ConfigFile, UserSettingsComeFromTheFallbackAndGoToTheUserFolder) {
    const ConfigFilePaths paths = paths_in_home();
    write_file(paths.fallback_user_file, "<root><sound volume=\"35\"/></root>");
    Tunables t;
    load_configuration(paths, UserFileAtStart::write, t.app, t.user);
    EXPECT_EQ(config_get_int(t.user, "sound/@volume", 0), 35);
    config_set_bool(t.user, "screen/@full_screen", false);
    ASSERT_TRUE(save_user_configuration(paths, t.user));
    const std::string saved = read_file(paths.user_file);
    EXPECT_NE(saved.find("full_screen=\"0\""), std::string::npos);
    EXPECT_NE(saved.find("volume=\"35\""), std::string::npos);
    EXPECT_EQ(read_file(paths.fallback_user_file), "<root><sound volume=\"35\"/></root>");
}

TEST(ConfigFile, DefaultLocationsKeepUserFileInTheConfigurationFolder) {
    const ConfigFilePaths paths = config_file_paths("Orbix");
    EXPECT_EQ(paths.user_file, platform::user_config_folder() + "Orbix_user.cfg.xml");
    EXPECT_EQ(paths.app_file, platform::program_folder() + "config/Orbix.cfg.xml");
    EXPECT_EQ(paths.fallback_user_file, platform::program_folder() + "config/Orbix_user.cfg.xml");
    const ConfigFilePaths unnamed = config_file_paths("");
    EXPECT_EQ(unnamed.user_file, platform::user_config_folder() + "lyra_tests_user.cfg.xml");
}

TEST(ConfigFile, AwkwardValuesRoundTrip) {
    const std::string path = (test_support::current_home().root() / "round.cfg.xml").string();
    struct Case {
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"text/@quotes", "say \"hi\" and 'bye'"},
        {"text/@markup", "a & b < c > d &amp; &#65;"},
        {"text/@cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},                  // Привет
        {"text/@outside_1251", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},                      // café 中 😀
        {"text/@lines", "one\r\ntwo\nthree\tfour"},
        {"text/@spaces", "  two  spaces  "},
        {"text/@empty", ""},
        {"\xD1\x80\xD0\xB0\xD0\xB7\xD0\xB4\xD0\xB5\xD0\xBB/@\xD0\xB8\xD0\xBC\xD1\x8F", "x"},  // раздел/@имя
    };
    ConfigStore written;
    for (const Case& c : cases) written.add(c.key, c.value);
    ASSERT_TRUE(written.save(path));

    const std::string bytes = read_file(path);
    EXPECT_NE(bytes.find("quotes=\"say &quot;hi&quot; and &apos;bye&apos;\""), std::string::npos);
    EXPECT_NE(bytes.find("\xCF\xF0\xE8\xE2\xE5\xF2"), std::string::npos);  // Привет in windows-1251
    EXPECT_NE(bytes.find("caf&#233; &#20013; &#128512;"), std::string::npos);

    ConfigStore read;
    ASSERT_TRUE(read.load(path));
    EXPECT_TRUE(read.last_error().empty()) << read.last_error();
    for (const Case& c : cases) {
        const ConfigAttribute* found = read.find(c.key);
        ASSERT_NE(found, nullptr) << c.key;
        EXPECT_EQ(found->text(), c.value) << c.key;
    }
}

TEST(ConfigFile, NestedSectionsAreWrittenAsNestedElements) {
    const std::string path = (test_support::current_home().root() / "nested.cfg.xml").string();
    ConfigStore written;
    written.add("a/b/@x", "1");
    written.add("a/@y", "2");
    written.add("a-c/@z", "3");
    ASSERT_TRUE(written.save(path));
    EXPECT_EQ(read_file(path),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "<root>\r\n"
              "  <a\r\n"
              "    y=\"2\">\r\n"
              "    <b\r\n"
              "      x=\"1\"/>\r\n"
              "  </a>\r\n"
              "  <a-c\r\n"
              "    z=\"3\"/>\r\n"
              "</root>\r\n");
    ConfigStore read;
    ASSERT_TRUE(read.load(path));
    EXPECT_EQ(config_get_int(read, "a/b/@x", 0), 1);
    EXPECT_EQ(config_get_int(read, "a/@y", 0), 2);
    EXPECT_EQ(config_get_int(read, "a-c/@z", 0), 3);
}

TEST(ConfigFile, ReadingFollowsTheFileLayout) {
    const std::string path = (test_support::current_home().root() / "layout.cfg.xml").string();
    write_file(path,
               "<?xml version=\"1.0\"?>\n<top t=\"0\">\n<!-- note -->\n<s b=\"2\" a=\"1\"/>\n<s c=\"3\" a=\"9\"/>\n"
               "<empty/>\n<outer><inner v=\"4\"/></outer>\n</top>\n");
    ConfigStore store;
    ASSERT_TRUE(store.load(path));
    EXPECT_TRUE(store.last_error().empty()) << store.last_error();
    EXPECT_EQ(config_get_int(store, "top/@t", -1), 0);  // attributes of the root element
    const auto& s = store.sections().at("s");
    ASSERT_EQ(s.size(), 4u);  // both elements, attributes in name order, first "a" wins
    EXPECT_EQ(s[0].first, "a");
    EXPECT_EQ(s[1].first, "b");
    EXPECT_EQ(config_get_int(store, "s/@a", 0), 1);
    EXPECT_EQ(config_get_int(store, "outer/inner/@v", 0), 4);
    EXPECT_EQ(store.sections().count("empty"), 0u);
    EXPECT_EQ(store.sections().count("outer"), 0u);
}

TEST(ConfigFile, ANameTwiceInASectionIsWrittenOnceWithTheValueThatIsFound) {
    // Two elements of one section can bring the same name twice; only the first entry is ever
    // found, so only it is written (a repeated attribute is no XML, and a reader would take the
    // last one, changing the setting behind the player's back).
    const std::string path = (test_support::current_home().root() / "twice.cfg.xml").string();
    write_file(path, "<root><s b=\"2\" a=\"1\"/><s c=\"3\" a=\"9\"/></root>");
    ConfigStore store;
    ASSERT_TRUE(store.load(path));
    ASSERT_EQ(config_get_int(store, "s/@a", 0), 1);
    ASSERT_TRUE(store.save(path));
    EXPECT_EQ(read_file(path),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "<root>\r\n"
              "  <s\r\n"
              "    a=\"1\"\r\n"
              "    b=\"2\"\r\n"
              "    c=\"3\"/>\r\n"
              "</root>\r\n");
    ConfigStore again;
    ASSERT_TRUE(again.load(path));
    EXPECT_TRUE(again.last_error().empty()) << again.last_error();
    EXPECT_EQ(config_get_int(again, "s/@a", 0), 1);
}

TEST(ConfigFile, StartUpWithADamagedUserFileKeepsTheSettingsBeforeTheDamage) {
    const ConfigFilePaths paths = paths_in_home();
    const std::string cut =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n  <screen\r\n    full_screen=\"0\"/>\r\n"
        "  <sound\r\n    vol";
    write_file(paths.user_file, cut);
    Tunables t;
    load_configuration(paths, UserFileAtStart::write, t.app, t.user);
    // The setting read before the cut stays, the lost one is back at its default, and the
    // damaged file is kept for whoever wants to look at it.
    EXPECT_EQ(read_file(paths.user_file),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "<root>\r\n"
              "  <screen\r\n"
              "    full_screen=\"0\"/>\r\n"
              "  <sound\r\n"
              "    volume=\"80\"/>\r\n"
              "</root>\r\n");
    EXPECT_EQ(read_file(paths.user_file + ".bad"), cut);
    EXPECT_FALSE(std::filesystem::exists(paths.fallback_user_file));
}

// A first start has no user file: that is no error. One that is there and cannot be read (here a
// folder in its place) is.
TEST(ConfigFile, OnlyAUserFileThatIsThereAndCannotBeReadIsLoggedAsAnError) {
    for (const bool there : {false, true}) {
        SCOPED_TRACE(there ? "there" : "first start");
        const ConfigFilePaths paths = paths_in_home();
        std::filesystem::remove_all(paths.user_file);
        if (there) std::filesystem::create_directories(paths.user_file);
        const int before = lyra_test::count_of(lyra_test::program_log_text(), "Cannot load user configuration file");
        Tunables t;
        load_configuration(paths, UserFileAtStart::write, t.app, t.user);
        EXPECT_EQ(lyra_test::count_of(lyra_test::program_log_text(), "Cannot load user configuration file") - before,
                  there ? 1 : 0);
    }
}

TEST(ConfigFile, AMissingFileLoadsNothing) {
    ConfigStore store;
    store.add("old/@x", "1");
    EXPECT_FALSE(store.load((test_support::current_home().root() / "none.cfg.xml").string()));
    EXPECT_TRUE(store.sections().empty());
    EXPECT_NE(store.last_error().find("Unable to open file"), std::string::npos);
}

TEST(ConfigFile, SaveReportsAFolderItCannotWriteTo) {
    ConfigStore store;
    store.add("a/@b", "1");
    EXPECT_FALSE(store.save((test_support::current_home().root() / "missing/folder/x.cfg.xml").string()));
    EXPECT_FALSE(store.last_error().empty());
}

TEST(ConfigFile, ACutFileKeepsEveryValueBeforeTheCutAndIsKeptAsBad) {
    const std::string path = (test_support::current_home().root() / "cut.cfg.xml").string();
    ConfigStore full;
    for (int s = 0; s < 6; ++s) {
        for (int a = 0; a < 4; ++a) {
            // Appended piece by piece: g++ 12 at -O3 reports a false overlap (-Wrestrict) for a
            // literal put in front of a temporary string.
            std::string key = "section";
            key.append(std::to_string(s)).append("/@value").append(std::to_string(a));
            std::string value = "v";
            value.append(std::to_string(s * 10 + a));
            full.add(key, value);
        }
    }
    const std::string whole = full.to_xml();
    // Cuts inside a value, between attributes, inside a name, between sections, inside "</root>".
    for (std::size_t cut = whole.find("<root>") + 8; cut < whole.size() - 2; cut += 7) {
        SCOPED_TRACE(cut);
        const std::string head = whole.substr(0, cut);
        write_file(path, head);
        ConfigStore store;
        ASSERT_TRUE(store.load(path));
        EXPECT_FALSE(store.last_error().empty());
        EXPECT_EQ(read_file(path + ".bad"), head);
        std::size_t kept = 0;
        for (const auto& [section, entries] : full.sections()) {
            for (const auto& [name, value] : entries) {
                const std::string line = name + "=\"" + value.text() + "\"";
                const std::size_t at = head.find(line);
                // Complete and followed by the next token: then it was before the cut. (Until the
                // next token a reader cannot know that the value's element goes on correctly.)
                if (at == std::string::npos || head.find_first_not_of(" \r\n", at + line.size()) == std::string::npos) {
                    continue;
                }
                const ConfigAttribute* found = store.find(section + "/@" + name);
                ASSERT_NE(found, nullptr) << section << "/@" << name;
                EXPECT_EQ(found->text(), value.text());
                ++kept;
            }
        }
        EXPECT_EQ(store.sections().size() == 0, kept == 0);
    }
}

TEST(ConfigFile, BadBytesAreAFaultThatKeepsTheValuesBefore) {
    const std::string path = (test_support::current_home().root() / "bytes.cfg.xml").string();
    const std::string bytes = "\xEF\xBB\xBF<root><a x=\"1\"/><b y=\"\xFF\"/><c z=\"3\"/></root>";
    write_file(path, bytes);
    // The log makes its file at its first entry; this test may be the first to write one.
    tolva::log_info.write("a file with bad bytes follows").apply(tolva::log_endl);
    ASSERT_FALSE(tolva::log_file_path().empty());
    const std::size_t log_before = read_file(tolva::log_file_path()).size();
    ConfigStore store;
    ASSERT_TRUE(store.load(path));
    EXPECT_EQ(config_get_int(store, "a/@x", 0), 1);
    EXPECT_FALSE(store.exists("c/@z"));
    EXPECT_NE(store.last_error().find("Illegal Character"), std::string::npos) << store.last_error();
    EXPECT_EQ(read_file(path + ".bad"), bytes);
    // The player's lost settings are explained in the log, with where the damaged file went.
    const std::string logged = read_file(tolva::log_file_path()).substr(log_before);
    EXPECT_NE(logged.find(store.last_error()), std::string::npos) << logged;
    EXPECT_NE(store.last_error().find(path + ".bad"), std::string::npos) << store.last_error();
}

TEST(ConfigFile, NamesThatCannotBeWrittenBackAreAFaultThatKeepsTheValuesBefore) {
    // The parser takes almost anything as a name; a name the writer cannot write back would make
    // the next save unreadable, losing every setting in it.
    const std::string path = (test_support::current_home().root() / "names.cfg.xml").string();
    const char* const damaged[] = {
        "<root><a x=\"1\"/><b&amp;c y=\"2\"/><d z=\"3\"/></root>",        // an entity in an element name
        "<root><a x=\"1\"/><b c\"<d>\"e=\"2\"/><d z=\"3\"/></root>",     // markup in an attribute name
        "<root><a x=\"1\"/><b y&lt;=\"2\"/><d z=\"3\"/></root>",          // an entity in an attribute name
        "<root><a x=\"1\"/><p&amp;q><b y=\"2\"/></p&amp;q></root>",        // a parent no element can be named
        "<root><a x=\"1\"/><!--- y=\"2\"/></root>",                       // a name read as a comment
    };
    for (const char* bytes : damaged) {
        SCOPED_TRACE(bytes);
        write_file(path, bytes);
        ConfigStore store;
        ASSERT_TRUE(store.load(path));
        EXPECT_NE(store.last_error().find("cannot be stored"), std::string::npos) << store.last_error();
        EXPECT_EQ(read_file(path + ".bad"), bytes);
        EXPECT_EQ(config_get_int(store, "a/@x", 0), 1);
        EXPECT_FALSE(store.exists("d/@z"));
        ASSERT_TRUE(store.save(path));
        ConfigStore again;
        ASSERT_TRUE(again.load(path));
        EXPECT_TRUE(again.last_error().empty()) << again.last_error();
        EXPECT_EQ(config_get_int(again, "a/@x", 0), 1);
    }
}

TEST(ConfigFile, KeysWithNamesNoElementCanHoldAreNotWritten) {
    ConfigStore store;
    store.add("a&b/@x", "1");
    store.add("s/@x y", "2");
    store.add("s//t/@z", "3");
    store.add("ok/@v", "4");
    EXPECT_EQ(store.to_xml(),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
              "<root>\r\n"
              "  <ok\r\n"
              "    v=\"4\"/>\r\n"
              "  <s/>\r\n"
              "</root>\r\n");
}

TEST(ConfigFile, SaveReplacesTheFileInsteadOfWritingIntoIt) {
    // A second name for the old file still shows the old bytes after a save: the new content
    // went to a new file renamed over the old name, so a crash mid-write cannot leave half a file.
    const auto root = test_support::current_home().root();
    const std::string path = (root / "atomic.cfg.xml").string();
    const std::string old_bytes = "<root><a x=\"1\"/></root>";
    write_file(path, old_bytes);
    std::filesystem::create_hard_link(path, root / "atomic.old");
    ConfigStore store;
    ASSERT_TRUE(store.load(path));
    config_set_int(store, "a/@x", 2);
    ASSERT_TRUE(store.save(path));
    EXPECT_EQ(read_file(root / "atomic.old"), old_bytes);
    EXPECT_EQ(read_file(path), store.to_xml());
    EXPECT_EQ(std::filesystem::hard_link_count(path), 1u);
    // A target that cannot be replaced is reported, and nothing is lost.
    std::filesystem::create_directory(root / "folder.cfg.xml");
    EXPECT_FALSE(store.save((root / "folder.cfg.xml").string()));
    EXPECT_TRUE(std::filesystem::is_directory(root / "folder.cfg.xml"));
    EXPECT_FALSE(store.last_error().empty());
}

}  // namespace
