// Key/value files: keys below the dropped root, numbering of repeated elements that restarts
// inside every parent, malformed and missing files, and the existence tests.
#include <gtest/gtest.h>

#include <map>

#include "lyra/key_value_file.hpp"
#include "test_support/temp_home.hpp"

namespace {
using namespace tolva::lyra;
using test_support::write_file;

// Writes the text under the test's temporary home and returns the full path as a string, the form
// both the KeyValueFile constructor and load_key_values take. Each test uses file names of its
// own, so no file replaces another within a test.
std::string file_with(const std::string& name, const std::string& text) {
    const std::string path = (test_support::current_home().root() / name).string();
    write_file(path, text);
    return path;
}

// Copies the entries into an ordered map of plain texts. Comparing that whole map with the wanted
// one catches a key that should not be there as well as one that is missing, which single lookups
// would not.
std::map<std::string, std::string> as_texts(const KeyValueFile& file) {
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : file.values()) texts[key] = value.text();
    return texts;
}

// The root's name is left out of the keys of the elements below it, yet its own attribute is kept
// under "level/@name". Elements without attributes, here sub-levels and plain, give no entry
// themselves, though sub-levels still appears in the path of its child.
TEST(KeyValueFile, FlattensElementsBelowTheRoot) {
    const std::string path = file_with("level.xml",
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        "<level name=\"One\">\n"
        "  <settings speed=\"1.5\" lives=\"3\"/>\n"
        "  <sub-levels><graphics file=\"g.xml\"/></sub-levels>\n"
        "  <!-- ignored --><plain/>\n"
        "</level>\n");
    KeyValueFile file(path);
    ASSERT_TRUE(file.loaded()) << file.last_error();
    const std::map<std::string, std::string> want = {
        {"level/@name", "One"},
        {"settings/@lives", "3"},
        {"settings/@speed", "1.5"},
        {"sub-levels/graphics/@file", "g.xml"},
    };
    EXPECT_EQ(as_texts(file), want);
    // The stored value is text and is converted on request. 1.5 has an exact binary form, so
    // comparing the floats for equality holds here.
    EXPECT_EQ(file.find("settings/@lives")->as_int(), 3);
    EXPECT_EQ(file.find("settings/@speed")->as_float(), 1.5f);
    // An absent key gives a null pointer, so a caller must test the result before converting it.
    EXPECT_EQ(file.find("settings/@none"), nullptr);
}

// Only names that end in "." take a number, written with five digits after the dot; "sprites" and
// "item" stay as they are. In the first "sprites" the three elements become sprite.00001 to
// sprite.00003, and in the second the count starts again at 00001.
TEST(KeyValueFile, RepeatedElementsAreNumberedPerParent) {
    const std::string path = file_with("sprites.xml",
        "<root>\n"
        "  <sprites>\n"
        "    <sprite. id=\"a\"/><sprite. id=\"b\"/><sprite. id=\"c\"/>\n"
        "  </sprites>\n"
        "  <sprites>\n"
        "    <sprite. id=\"d\"/>\n"
        "  </sprites>\n"
        "  <way. n=\"1\"><point. x=\"1\"/><point. x=\"2\"/></way.>\n"
        "  <way. n=\"2\"><point. x=\"3\"/></way.>\n"
        "  <group.><item v=\"first\"/></group.>\n"
        "  <group.><item v=\"second\"/></group.>\n"
        "</root>\n");
    KeyValueFile file(path);
    ASSERT_TRUE(file.loaded()) << file.last_error();
    const std::map<std::string, std::string> want = {
        // The second "sprites" overwrites the first one's first sprite: same key, as numbering
        // restarts inside it.
        {"sprites/sprite.00001/@id", "d"},
        {"sprites/sprite.00002/@id", "b"},
        {"sprites/sprite.00003/@id", "c"},
        {"way.00001/@n", "1"},
        {"way.00001/point.00001/@x", "1"},
        {"way.00001/point.00002/@x", "2"},
        {"way.00002/@n", "2"},
        {"way.00002/point.00001/@x", "3"},
        // Numbered even without attributes of their own, so their children stay apart.
        {"group.00001/item/@v", "first"},
        {"group.00002/item/@v", "second"},
    };
    EXPECT_EQ(as_texts(file), want);
}

TEST(KeyValueFile, ClosingAnElementKeepsTheCountersOfItsSiblings) {
    // Only the closed element's own descendants restart: a sibling "list" whose name is the
    // start of "list." must not reset the numbering of the "list." elements around it, or the
    // third one would overwrite the first one's values.
    const std::string path = file_with("siblings.xml",
        "<root>\n"
        "  <list. a=\"1\"/><list b=\"x\"/><list. a=\"2\"/>\n"
        "  <sets><set. id=\"s1\"><v. n=\"1\"/></set.><set id=\"plain\"/><set. id=\"s2\"><v. n=\"2\"/></set.></sets>\n"
        "</root>\n");
    KeyValueFile file(path);
    ASSERT_TRUE(file.loaded()) << file.last_error();
    const std::map<std::string, std::string> want = {
        {"list.00001/@a", "1"},
        {"list/@b", "x"},
        {"list.00002/@a", "2"},
        {"sets/set.00001/@id", "s1"},
        {"sets/set.00001/v.00001/@n", "1"},
        {"sets/set/@id", "plain"},
        {"sets/set.00002/@id", "s2"},
        {"sets/set.00002/v.00001/@n", "2"},
    };
    // After the plain "list" closes, the next "list." still gets 00002. Inside "sets" the same
    // holds for the second "set.", while "v." starts again at 00001 because it belongs to a new
    // parent.
    EXPECT_EQ(as_texts(file), want);
}

TEST(KeyValueFile, AMalformedFileKeepsWhatCameBeforeAndSaysWhere) {
    const std::string path = file_with("bad.xml", "<root>\n<a x=\"1\"/>\n<b y=\"2\"></c>\n<d z=\"3\"/></root>");
    KeyValueFile file;
    // A false result does not mean an empty map: a/@x and b/@y stay readable. The attribute of b
    // is stored although its closing tag is the wrong one, and d, which comes after the error, is
    // never reached.
    EXPECT_FALSE(file.load_key_values(path));
    EXPECT_FALSE(file.loaded());
    EXPECT_EQ(as_texts(file), (std::map<std::string, std::string>{{"a/@x", "1"}, {"b/@y", "2"}}));
    EXPECT_NE(file.last_error().find("line 3"), std::string::npos) << file.last_error();
    EXPECT_NE(file.last_error().find("Doesn't Match"), std::string::npos) << file.last_error();

    // The same object is loaded again, so the message must now be about this file. Its root
    // element is never closed, which is an error even though each line in it is well formed.
    const std::string cut = file_with("cut.xml", "<root>\n<a x=\"1\"/>\n");
    EXPECT_FALSE(file.load_key_values(cut));
    EXPECT_NE(file.last_error().find("Unexpected End of File"), std::string::npos) << file.last_error();
}

TEST(KeyValueFile, AMissingFileLeavesTheMapEmpty) {
    // Starts from a file that loaded, so the empty map below shows that a failed open also drops
    // the earlier entries. A malformed file differs in that it keeps what was read before the
    // error.
    KeyValueFile file(file_with("good.xml", "<root><a x=\"1\"/></root>"));
    ASSERT_TRUE(file.loaded());
    EXPECT_FALSE(file.load_key_values((test_support::current_home().root() / "none.xml").string()));
    EXPECT_TRUE(file.values().empty());
    EXPECT_FALSE(file.loaded());
}

// Five digits is the least width, not a limit: 42 is padded to 00042, while 123456 keeps its six
// digits and is not cut.
TEST(KeyValueFile, CountersArePaddedToFiveDigits) {
    const std::pair<int, const char*> cases[] = {{0, "00000"}, {1, "00001"}, {42, "00042"}, {99999, "99999"}, {123456, "123456"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(format_counter(number), text);
}

TEST(ResourceFiles, ExistenceTests) {
    const auto root = test_support::current_home().root();
    write_file(root / "data/images/menu.png", "x");
    write_file(root / "a.b/c.txt", "x");
    const std::string base = root.string() + "/";
    // The path asked for, then the expected answers of file_exists and wildcard_file_exists in
    // that order.
    struct Case {
        std::string path;
        bool exists;
        bool wildcard;
    };
    // Upper case and backslashes still find the file. The wildcard test accepts another extension
    // only when the path has none: "menu" finds menu.png, but "menu.jpg" does not.
    const Case cases[] = {
        {base + "data/images/menu.png", true, true},
        {base + "data/images/menu", false, true},   // any extension
        {base + "DATA\\Images\\MENU.PNG", true, true},
        {base + "data/images/menu.jpg", false, false},
        {base + "data/images", false, false},       // a folder is no file
        {base + "a.b/c", false, true},              // the "." before the last "/" is no extension
        {base + "nothing", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file_exists(c.path), c.exists) << c.path;
        EXPECT_EQ(wildcard_file_exists(c.path), c.wildcard) << c.path;
    }
}

}  // namespace
