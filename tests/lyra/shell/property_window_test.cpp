// The property window bridge against the tests' own window module: binding and unbinding, the
// calls the game makes, the callbacks the window makes, the managers' events; and the bridge
// without a module, or with one only a relative path would find.
#include "lyra/shell/property_window.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "../log_text.hpp"
#include "test_support/temp_home.hpp"

namespace {

using tolva::lyra::PropertyManagerMap;
using tolva::lyra::PropertyWndCallback;
using tolva::properties::Property;
using tolva::properties::PropertyHolder;
using tolva::properties::PropertyManager;
using Calls = std::vector<std::string>;

// Drives the bridge in-process against a real shared library and reads the outcome from g_calls.
// TestModule opens the same library and registers observe, the library reports the calls it
// receives as strings, and the tests compare those strings in order. The fixture owns two managers
// holding three groups, menu/play in both and menu/quit in the language one alone, and hands the
// bridge a function that returns their map. Window actions are triggered through the library's
// exported functions, looked up by TestModule. g_calls is cleared between steps, so an expectation
// covers only what came after the last clear.
Calls g_calls;
// The text is copied into a std::string because the pointer is good only for the length of the
// call.
void observe(const char* call) { g_calls.emplace_back(call); }

// The module as the test program sees it, opened beside the bridge (the loader shares one copy).
class TestModule {
public:
    // A failed open leaves handle_ null, so a test checks ok() before it uses call(). The observer
    // is stored inside the library, which is why registering it here also records the calls the
    // bridge makes.
    TestModule() : handle_(dlopen(ZARVOK_TEST_PROPERTY_WND, RTLD_NOW)) {
        if (handle_ != nullptr) call<void (*)(void (*)(const char*))>("property_wnd_test_observe")(&observe);
    }
    // Gives back this object's own reference only; the library stays loaded while the bridge still
    // holds one.
    ~TestModule() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    // The cast is unchecked: F must be the exact pointer type of the exported function called
    // name.
    template <class F>
    F call(const char* name) const {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }
    bool ok() const { return handle_ != nullptr; }

private:
    void* handle_;
};

// RTLD_NOLOAD yields a handle only if the library is already loaded. That handle counts as a
// reference too, so it is closed again, or the question itself would keep the module in memory.
bool module_is_loaded() {
    void* handle = dlopen(ZARVOK_TEST_PROPERTY_WND, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

class PropertyWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        common_.create_node("menu/play")->add(std::make_shared<Property>("position", "10; 20"));
        lang_.create_node("menu/play")->add(std::make_shared<Property>("text", "Play"));
        lang_.create_node("menu/quit")->add(std::make_shared<Property>("text", "Quit"));
        // Cleared last, so that modified() later reports what the test did and not this setup.
        common_.set_modified(false);
        lang_.set_modified(false);
    }
    PropertyManagerMap managers() {
        return {{tolva::lyra::kCommonPropertyManagerId, &common_}, {tolva::lyra::kLangPropertyManagerId, &lang_}};
    }
    // The function given to the bridge captures this, so the bridge must not outlive the fixture;
    // the tests keep it in a local variable.
    std::unique_ptr<PropertyWndCallback> make_bridge(const std::string& module_path) {
        return std::make_unique<PropertyWndCallback>([this] { return managers(); }, module_path);
    }

    PropertyManager common_;
    PropertyManager lang_;
};

TEST_F(PropertyWindowTest, BridgeBindsCallsAndUnbindsTheModule) {
    // Opened before the bridge so that the observer is in place for the very first set_callback.
    TestModule test_module;
    ASSERT_TRUE(test_module.ok());
    // Made before the bridge exists: show() must still report the group as bound, and no
    // holder_registered call is expected.
    auto holder = std::make_unique<PropertyHolder>(common_, "menu/play");
    auto bridge = make_bridge(ZARVOK_TEST_PROPERTY_WND);
    EXPECT_TRUE(g_calls.empty()) << "nothing is loaded before it is needed";

    bridge->show();
    EXPECT_TRUE(bridge->is_shown());
    // The common group comes first, then the two language groups. Only the first menu/play is
    // marked, because the holder was made on common_ and the language node of the same name has
    // none.
    EXPECT_EQ(g_calls, (Calls{"set_callback", "show menu/play(bound) menu/play menu/quit"}));

    g_calls.clear();
    // A full round trip: the module finds the property through its callback and asks the bridge to
    // set it, and the change comes back to the module as property_changed. The language menu/play
    // has no position, so there is one such call.
    test_module.call<void (*)(const char*, const char*, const char*)>("property_wnd_test_edit")("menu/play", "position",
                                                                                                 "30; 40");
    EXPECT_EQ(common_.find_node("menu/play")->find_own("position")->value(), "30; 40");
    EXPECT_TRUE(common_.modified());
    lang_.create_node("menu/options");
    holder.reset();
    EXPECT_EQ(g_calls, (Calls{"property_changed position=30; 40", "group_added menu/options",
                              "holder_unregistered menu/play"}));
    // The three groups from SetUp and menu/options.
    EXPECT_EQ(bridge->group_count(), 4);
    EXPECT_FALSE(bridge->is_group_bound(common_.find_node("menu/play")));

    g_calls.clear();
    bridge->show_groups_in_window(common_.find_node("menu/play"), 100, 200);
    EXPECT_EQ(g_calls, (Calls{"show_groups 100,200 menu/play menu/play"})) << "the language twin comes along";
    // The module keeps the groups it was last shown as its selection, so the pair from the call
    // above comes back, common before language.
    tolva::prop_wnd::GroupList selected;
    EXPECT_TRUE(bridge->selected_groups(selected));
    EXPECT_EQ(selected, (tolva::prop_wnd::GroupList{common_.find_node("menu/play"), lang_.find_node("menu/play")}));

    bridge->hide();
    EXPECT_FALSE(bridge->is_shown());
    EXPECT_EQ(g_calls.back(), "hide");

    g_calls.clear();
    bridge.reset();
    EXPECT_EQ(g_calls, (Calls{"set_callback null"})) << "the callback is taken back before unloading";
}

// No TestModule here: its own handle would keep the library loaded after the bridge has closed the
// other one.
TEST_F(PropertyWindowTest, ModuleUnloadsWithTheBridge) {
    {
        auto bridge = make_bridge(ZARVOK_TEST_PROPERTY_WND);
        EXPECT_TRUE(bridge->is_available());
        EXPECT_TRUE(module_is_loaded());
    }
    EXPECT_FALSE(module_is_loaded());
}

TEST_F(PropertyWindowTest, WindowCopiesRemovesAndSavesGroups) {
    TestModule test_module;
    ASSERT_TRUE(test_module.ok());
    const std::string saved = (test_support::current_home().data() / "props.dat").string();
    common_.set_file(saved);
    // set_file drops the groups the manager held, so menu/play has to be added again.
    common_.create_node("menu/play")->add(std::make_shared<Property>("position", "10; 20"));
    // Gives the prefix game/ a group in a manager; the copy to nowhere/ further down has no such
    // group and must leave nothing behind.
    common_.create_node("game/hud")->add(std::make_shared<Property>("colour", "1; 2; 3"));
    auto bridge = make_bridge(ZARVOK_TEST_PROPERTY_WND);
    ASSERT_TRUE(bridge->is_available());

    // The source prefix is replaced by the target: menu/play becomes game/play and menu/quit
    // becomes game/quit.
    test_module.call<void (*)(const char*, const char*)>("property_wnd_test_copy")("menu/", "game/");
    ASSERT_NE(common_.find_node("game/play"), nullptr);
    EXPECT_EQ(common_.find_node("game/play")->find_own("position")->value(), "10; 20");
    ASSERT_NE(lang_.find_node("game/quit"), nullptr) << "a language group is copied within its own manager";
    EXPECT_EQ(lang_.find_node("game/quit")->find_own("text")->value(), "Quit");

    test_module.call<void (*)(const char*, const char*)>("property_wnd_test_copy")("menu/", "nowhere/");
    EXPECT_EQ(common_.find_node("nowhere/play"), nullptr) << "no target manager: nothing is copied";

    // Taken after the copies, which have added groups of their own. One path then removes two
    // groups, since both managers hold a menu/play.
    const int before = bridge->group_count();
    test_module.call<void (*)(const char*)>("property_wnd_test_remove")("menu/play");
    EXPECT_EQ(common_.find_node("menu/play"), nullptr);
    EXPECT_EQ(lang_.find_node("menu/play"), nullptr);
    EXPECT_EQ(bridge->group_count(), before - 2);

    test_module.call<void (*)()>("property_wnd_test_save")();
    EXPECT_FALSE(common_.modified());
    EXPECT_TRUE(std::filesystem::exists(saved));
}

TEST_F(PropertyWindowTest, GroupsDroppedByTheirManagerLeaveTheList) {
    // The list of groups is kept by the bridge itself, so it has to be right even when no module
    // can be opened.
    auto bridge = make_bridge("/nonexistent/property_wnd.so");
    EXPECT_EQ(bridge->group_count(), 3);
    lang_.set_file((test_support::current_home().data() / "missing.dat").string());  // drops every group
    // Both language groups are gone and only the common menu/play is left.
    EXPECT_EQ(bridge->group_count(), 1);
    EXPECT_EQ(bridge->group_at(0), common_.find_node("menu/play"));
    // An index past the end gives null.
    EXPECT_EQ(bridge->group_at(5), nullptr);
}

TEST_F(PropertyWindowTest, WithoutTheModuleEverythingIsQuietAndLoggedOnce) {
    const std::string missing = (test_support::current_home().root() / "no_such_property_wnd.so").string();
    auto bridge = make_bridge(missing);
    for (int i = 0; i < 3; ++i) {
        bridge->show();
        EXPECT_FALSE(bridge->is_shown());
    }
    tolva::prop_wnd::GroupList selected;
    EXPECT_FALSE(bridge->selected_groups(selected));
    EXPECT_FALSE(bridge->is_available());
    bridge->show_groups_in_window(common_.find_node("menu/play"), 0, 0);
    // Three shows and the later calls all want the module, yet the log names it once. The file
    // name is used by this test alone, so other tests' failures do not add to the count.
    EXPECT_EQ(lyra_test::count_of(lyra_test::program_log_text(), "no_such_property_wnd.so"), 1);
}

TEST_F(PropertyWindowTest, ModuleIsNeverFoundThroughARelativePath) {
    const auto folder = test_support::current_home().root() / "cwd";
    std::filesystem::create_directories(folder);
    // A loadable module lies in the working folder under exactly the name given below, so the
    // refusal cannot come from a missing file.
    std::filesystem::copy_file(ZARVOK_TEST_PROPERTY_WND, folder / "property_wnd.so");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    auto bridge = make_bridge("property_wnd.so");
    EXPECT_FALSE(bridge->is_available());
    // The working folder belongs to the whole process and is put back; the check above is an
    // EXPECT so that a failure still reaches this line.
    std::filesystem::current_path(previous);
}

TEST(ProcessWidePropertyWindow, LoadsFromTheConfiguredFolderOnlyAndIsDestroyed) {
    tolva::lyra::set_property_window_module_folder(test_support::current_home().root().string() + "/");
    EXPECT_FALSE(tolva::lyra::is_property_window_shown());
    tolva::lyra::show_property_window();
    EXPECT_FALSE(tolva::lyra::is_property_window_shown());
    EXPECT_FALSE(tolva::lyra::is_property_window_available());
    // Destroyed before the folder changes, so the second half starts with a new window and not
    // with the one that failed to load.
    tolva::lyra::destroy_property_window();

    tolva::lyra::set_property_window_module_folder(
        std::filesystem::path(ZARVOK_TEST_PROPERTY_WND).parent_path().string() + "/");
    tolva::lyra::show_property_window();
    EXPECT_TRUE(tolva::lyra::is_property_window_shown());
    tolva::lyra::destroy_property_window();
    EXPECT_FALSE(tolva::lyra::is_property_window_shown());
    // Destroying the window must also give back the last reference to the library.
    EXPECT_FALSE(module_is_loaded());
}

}  // namespace
