// The XML property files: numbered repeats, the first of two groups of one path, the writer's
// layout, moving properties between the two managers, and that files are written only while
// developer editing is on, only below the per-user folder, keeping the previous copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/lyra_app_base.hpp"
#include "lyra/property_files.hpp"
#include "platform/message_box.hpp"
#include "platform/paths.hpp"
#include "test_support/temp_home.hpp"

namespace {
using namespace tolva::lyra;
using test_support::read_file;
using test_support::write_file;

// Gives each test a property manager registry of its own, set as the one the free functions use,
// and removes it afterwards. Editing is switched off again at the end because it is a global
// setting that would otherwise reach the next test.
class PropertyFiles : public ::testing::Test {
protected:
    void SetUp() override { set_property_registry(&registry); }
    void TearDown() override {
        registry.clear();
        // The global pointer must be cleared here, as the registry it points to is a member and is
        // destroyed soon after.
        set_property_registry(nullptr);
        set_property_editing(false);
    }
    // Writes a property file into a "game" folder below the temporary home, which stands for the
    // game's installed data. The name may hold folders of its own.
    std::string Data(const std::string& name, const std::string& text) {
        const std::string path = (test_support::current_home().root() / "game" / name).string();
        write_file(path, text);
        return path;
    }
    // Gives different texts for a missing group and a missing property, so a failed comparison
    // says which of the two it was. It asks for the node's own property.
    std::string Value(LyraPropertyManager& manager, const std::string& group, const std::string& name) {
        tolva::properties::PropertyNode* node = manager.find_node(group);
        if (node == nullptr) return "(no group)";
        tolva::properties::Property* property = node->find_own(name);
        return property != nullptr ? property->value() : "(no property)";
    }
    PropertyManagerRegistry registry;
};

TEST_F(PropertyFiles, LoadingNumbersRepeatsAndKeepsTheFirstGroup) {
    const std::string file = Data("properties.xml",
                                  "<menu>\n"
                                  "  <list><item. v=\"1\"/><item. v=\"2\"/><item. v=\"3\"/></list>\n"
                                  "  <other><item. v=\"x\"/></other>\n"
                                  "  <main position=\"1; 2\"/><main position=\"9; 9\" extra=\"e\"/>\n"
                                  "  <wrapper><inner a=\"b\">text is ignored</inner></wrapper>\n"
                                  "</menu>\n");
    LyraPropertyManager manager;
    // Setting the file also loads it, so the values can be read straight away.
    manager.set_file(file);
    EXPECT_EQ(Value(manager, "menu/list/item.00001", "v"), "1");
    EXPECT_EQ(Value(manager, "menu/list/item.00003", "v"), "3");
    EXPECT_EQ(Value(manager, "menu/other/item.00001", "v"), "x");
    // Of two groups with one path the first is kept whole: the second neither changes the position
    // nor adds its extra property.
    EXPECT_EQ(Value(manager, "menu/main", "position"), "1; 2");
    EXPECT_EQ(Value(manager, "menu/main", "extra"), "(no property)");
    // A group without attributes gets no node, yet its name stays in the path of its child. The
    // root's name is part of the paths here too.
    EXPECT_EQ(manager.find_node("menu/wrapper"), nullptr);
    EXPECT_EQ(Value(manager, "menu/wrapper/inner", "a"), "b");
    // Filling the manager from a file does not count as an edit; otherwise just loading it would
    // lead to a save.
    EXPECT_FALSE(manager.modified());
}

TEST_F(PropertyFiles, TheWritersLayout) {
    LyraPropertyManager manager;
    // Added out of order on purpose: b before a, and z before m. The expected text has both groups
    // and properties sorted by name.
    manager.create_node("b/x")->add(std::make_shared<tolva::properties::Property>("p", "1; 2"));
    auto* item1 = manager.create_node("a/item.00001");
    item1->add(std::make_shared<tolva::properties::Property>("z", "q\"<&"));
    // The text is UTF-8 and the file is windows-1251. The second letter exists there and becomes
    // the byte E9; the accented e does not, so it is written as the character reference 233.
    item1->add(std::make_shared<tolva::properties::Property>("m", "Caf\xC3\xA9 \xD0\xB9"));
    manager.create_node("a/item.00002")->add(std::make_shared<tolva::properties::Property>("n", "2"));
    manager.create_node("c");  // no properties: not written
    // The numbers of the items are not written: both appear as "item." and get their numbers back
    // from their order on loading. Lines end in CR LF, and nothing follows the last closing tag.
    EXPECT_EQ(manager.to_text(),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n"
              "<a>\r\n"
              "  <item.\r\n"
              "    m=\"Caf&#233; \xE9\"\r\n"
              "    z=\"q&quot;&lt;&amp;\"\r\n"
              "  />\r\n"
              "  <item.\r\n"
              "    n=\"2\"\r\n"
              "  />\r\n"
              "</a>\r\n\r\n"
              "<b>\r\n"
              "  <x\r\n"
              "    p=\"1; 2\"\r\n"
              "  />\r\n"
              "</b>");
}

TEST_F(PropertyFiles, SavedOnlyWhileEditingAndOnlyBelowThePerUserFolder) {
    const std::string file = Data("data/properties.xml", "<menu><main position=\"1; 2\"/></menu>");
    const std::string original = read_file(file);
    const std::string edited = edited_property_file(file);
    // A reverse search limited to position 0 tests whether the path starts with the home folder.
    // Together with the check for ".." it shows that the copy cannot land outside that folder.
    EXPECT_EQ(edited.rfind(test_support::current_home().root().string(), 0), 0u) << edited;
    EXPECT_EQ(edited.find(".."), std::string::npos);
    {
        LyraPropertyManager manager;
        manager.set_file(file);
        manager.find_node("menu/main")->find_own("position")->set_value("3; 4");
        // With editing off, the three ways of saving are tried in turn and none may create the
        // file, even though there is a real change to save.
        manager.save_edits();
        manager.save_if_modified();
        EXPECT_FALSE(manager.save(file));
        EXPECT_FALSE(std::filesystem::exists(edited));
    }
    // Checked once more outside the block, after the manager has been destroyed with its change
    // still unsaved.
    EXPECT_FALSE(std::filesystem::exists(edited));  // nor when the manager goes
    set_property_editing(true);
    {
        LyraPropertyManager manager;
        manager.set_file(file);
        manager.find_node("menu/main")->find_own("position")->set_value("3; 4");
        manager.save_edits();
        EXPECT_FALSE(manager.modified());
    }
    EXPECT_EQ(read_file(file), original);  // the data folder is never written
    LyraPropertyManager reloaded;
    // The manager is given the path of the data file both times; finding the edited copy is its
    // own task. That is how a saved change comes back on the next start.
    reloaded.set_file(file);  // the edited copy wins over the data file
    EXPECT_EQ(Value(reloaded, "menu/main", "position"), "3; 4");

    // Saving again keeps the previous copy, also when the copy was read-only.
    std::filesystem::permissions(edited, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    // The copy on disk holds "3; 4" and is read-only at this point. The save must still succeed,
    // leaving "5; 6" in the copy and moving "3; 4" to the .bak file.
    reloaded.find_node("menu/main")->find_own("position")->set_value("5; 6");
    ASSERT_TRUE(reloaded.save(file));
    EXPECT_NE(read_file(edited).find("5; 6"), std::string::npos);
    EXPECT_NE(read_file(edited + ".bak").find("3; 4"), std::string::npos);
}

// An edited layout is the player's data, kept with it; a copy an earlier version kept with the
// settings still loads, until the next save puts the new copy in its place.
TEST_F(PropertyFiles, EditsLiveInThePerUserDataFolderAndEarlierCopiesStillLoad) {
    const std::string file = Data("data/properties.xml", "<menu><main position=\"1; 2\"/></menu>");
    const std::string edited = edited_property_file(file);
    const std::string data = platform::user_data_folder();
    // The test must end here if this fails, as the next line cuts the data folder's length off the
    // front of the path to get the part below it.
    ASSERT_EQ(edited.rfind(data, 0), 0u) << edited;
    // Same path below the settings folder, where the earlier copy is looked for.
    const std::string earlier = platform::user_config_folder() + edited.substr(data.size());
    write_file(earlier, "<menu><main position=\"7; 8\"/></menu>");
    {
        LyraPropertyManager manager;
        manager.set_file(file);
        // "7; 8" is in neither of the other places, so reading it proves that the earlier copy was
        // used and that it wins over the data file's "1; 2".
        EXPECT_EQ(Value(manager, "menu/main", "position"), "7; 8");
    }
    set_property_editing(true);
    {
        LyraPropertyManager manager;
        manager.set_file(file);
        manager.find_node("menu/main")->find_own("position")->set_value("3; 4");
        manager.save_edits();
    }
    EXPECT_NE(read_file(edited).find("3; 4"), std::string::npos);
    LyraPropertyManager reloaded;
    reloaded.set_file(file);
    // Both copies could now be asked for the value; the newly saved one must win over the earlier
    // "7; 8".
    EXPECT_EQ(Value(reloaded, "menu/main", "position"), "3; 4");
}

TEST_F(PropertyFiles, AFailedSaveIsShownAndKeepsThePreviousCopy) {
    set_property_editing(true);
    const std::string file = Data("data/blocked.xml", "<menu><a v=\"1\"/></menu>");
    // A folder where the copy should go makes the save fail.
    std::filesystem::create_directories(edited_property_file(file));
    platform::HeadlessMessageBoxes boxes;
    // The empty sink swallows the text of each box, while the boxes are still recorded for the
    // checks below.
    boxes.set_sink([](const std::string&) {});
    platform::set_message_box_backend(&boxes);
    Lyra::LyraAppBase app;
    app.mTitle = L"Zarvok test";
    LyraPropertyManager manager;
    manager.set_file(file);
    EXPECT_FALSE(manager.save(file));
    // The back end is a local object, so it is taken out of use before it goes, and before the
    // ASSERT that may leave the test early.
    platform::set_message_box_backend(nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Zarvok test") << "the application's title, as over its other boxes";
    EXPECT_EQ(boxes.shown()[0].text, "Properties was not saved: " + edited_property_file(file));
    // The failed save must leave what stood at the target as it was, here the folder that blocked
    // it.
    EXPECT_TRUE(std::filesystem::is_directory(edited_property_file(file)));
}

// What "save all" and the developer's save do: a save that was refused (editing off) or that
// failed keeps the modified mark, so the edits are not taken for saved.
TEST_F(PropertyFiles, OnlyASaveThatWorkedClearsTheModifiedMark) {
    platform::HeadlessMessageBoxes boxes;
    boxes.set_sink([](const std::string&) {});
    platform::set_message_box_backend(&boxes);
    // In each row: whether editing is on, whether a folder blocks the target, and whether the
    // modified mark should be cleared. Only the last row has editing on and a free target.
    const struct {
        const char* name;
        bool editing;
        bool blocked;
        bool cleared;
    } cases[] = {{"refused", false, false, false}, {"failed", true, true, false}, {"saved", true, false, true}};
    for (const auto& c : cases) {
        set_property_editing(c.editing);
        const std::string file = Data(std::string("data/") + c.name + ".xml", "<menu><a v=\"1\"/></menu>");
        if (c.blocked) std::filesystem::create_directories(edited_property_file(file));
        LyraPropertyManager manager;
        manager.set_file(file);
        manager.find_node("menu/a")->find_own("v")->set_value("2");
        manager.save_if_modified();
        EXPECT_EQ(manager.modified(), !c.cleared) << c.name;
        // Asks for a regular file and not just for existence, since in the blocked case a folder
        // stands at that path.
        EXPECT_EQ(std::filesystem::is_regular_file(edited_property_file(file)), c.cleared) << c.name;
        set_property_editing(false);  // the failed one must not try again as it goes
    }
    platform::set_message_box_backend(nullptr);
}

TEST_F(PropertyFiles, SaveAndLoadKeepEveryGroup) {
    set_property_editing(true);
    // The file has two top-level elements, and one value with escaped angle brackets that must
    // come through writing and reading unharmed.
    const std::string file = Data("props.xml",
                                  "<menu>\n<list><item. v=\"1\"/><item. v=\"2\"/></list>\n"
                                  "<main position=\"1; 2\" color=\"1; 2; 3; 255\" name=\"&lt;x&gt;\"/></menu>\n"
                                  "<second a=\"1\"/>\n");
    LyraPropertyManager first;
    first.set_file(file);
    // save() writes the file although nothing was changed; skipping a manager without changes is
    // left to save_if_modified().
    ASSERT_TRUE(first.save(file));
    LyraPropertyManager second;
    second.set_file(file);
    // The counts are compared first because the loop walks only the first manager's groups and
    // would not notice extra ones in the second.
    ASSERT_EQ(second.nodes().size(), first.nodes().size());
    for (const auto& [path, node] : first.nodes())
        for (const auto& property : node->properties())
            EXPECT_EQ(Value(second, path, property->name()), property->value()) << path;
    EXPECT_EQ(second.to_text(), first.to_text());
}

// Both files hold menu/a with a "keep" of different value, and only the language file has menu/b.
// This covers a move onto an existing property as well as one that must create its group.
TEST_F(PropertyFiles, MovingAPropertyBetweenTheManagers) {
    Data("common.xml", "<menu><a keep=\"common\"/></menu>");
    Data("lang.xml", "<menu><a keep=\"lang\" only=\"1\"/><b gone=\"2\"/></menu>");
    const auto root = test_support::current_home().root() / "game";
    register_property_manager(registry, kCommonPropertyManagerId, (root / "common.xml").string());
    register_property_manager(registry, kLangPropertyManagerId, (root / "lang.xml").string());
    LyraPropertyManager& common = *common_property_manager();
    LyraPropertyManager& lang = *lang_property_manager();
    // The flag means common when true and language when false; the last argument of move_property
    // names the target in the same way.
    EXPECT_EQ(property_manager(true), &common);
    EXPECT_EQ(property_manager(false), &lang);

    // The property leaves the source even though its value is not taken over, so afterwards it
    // exists in one manager only.
    move_property("menu/a", "keep", true);  // the target's own value stays
    EXPECT_EQ(Value(common, "menu/a", "keep"), "common");
    EXPECT_EQ(Value(lang, "menu/a", "keep"), "(no property)");
    move_property("menu/b", "gone", true);  // the emptied group goes from the source
    EXPECT_EQ(lang.find_node("menu/b"), nullptr);
    EXPECT_EQ(Value(common, "menu/b", "gone"), "2");
    // The written text is checked too, so that the emptied group does not return with the next
    // save.
    EXPECT_EQ(lang.to_text().find("<b"), std::string::npos);
    // The group exists in neither manager, and asking for the move must not create an empty one in
    // the target.
    move_property("menu/none", "x", false);  // nothing to move
    EXPECT_EQ(lang.find_node("menu/none"), nullptr);
}

// Code that runs before the registry is set, or after it is gone, gets null pointers from the
// lookups and has to test for them; moving a property then does nothing.
TEST_F(PropertyFiles, WithoutARegistryThereAreNoManagers) {
    set_property_registry(nullptr);
    EXPECT_EQ(common_property_manager(), nullptr);
    EXPECT_EQ(find_property_manager(kLangPropertyManagerId), nullptr);
    move_property("a", "b", true);  // harmless
}

}  // namespace
