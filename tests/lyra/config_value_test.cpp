// Typed configuration values over a store: defaults written for missing keys (and reported),
// present keys kept, cached values, bool text forms, and conversion failures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "lyra/config_value.hpp"

namespace {
using namespace tolva::lyra;

// The last '@' separates section and attribute, and the '/' just before it is dropped: "odd@x/@y"
// gives "odd@x" and "y", where a split at the first '@' would cut the section to "odd". Without a
// section part, as in "@top" or "plain", the section is empty and the rest is the attribute.
TEST(ConfigStore, KeysSplitAtTheLastAt) {
    struct Case {
        const char* key;
        const char* section;
        const char* attribute;
    };
    const Case cases[] = {
        {"app/@dt", "app", "dt"},
        {"sequence/@slowing_at_end__k", "sequence", "slowing_at_end__k"},
        {"a/b/@c", "a/b", "c"},
        {"odd@x/@y", "odd@x", "y"},
        {"@top", "", "top"},
        {"plain", "", "plain"},
    };
    for (const Case& c : cases) {
        const ConfigKey k = split_config_key(c.key);
        EXPECT_EQ(k.section, c.section) << c.key;
        EXPECT_EQ(k.attribute, c.attribute) << c.key;
    }
}

// Adding a key twice keeps both entries in the section, but lookups stop at the first, so the "2"
// is stored and never found. Code that wants to change a value has to use the config_set functions
// instead.
TEST(ConfigStore, FindsFirstEntryAndAddNeverReplaces) {
    ConfigStore store;
    EXPECT_FALSE(store.exists("s/@a"));
    store.add("s/@a", "1");
    store.add("s/@a", "2");
    store.add("t/@a", "3");
    ASSERT_TRUE(store.exists("s/@a"));
    EXPECT_EQ(store.find("s/@a")->text(), "1");
    EXPECT_EQ(store.sections().at("s").size(), 2u);
    EXPECT_FALSE(store.exists("s/@A"));  // names are case-sensitive
    EXPECT_FALSE(store.exists("u/@a"));
}

TEST(ConfigStore, TypedGetAndSet) {
    ConfigStore store;
    EXPECT_EQ(config_get_int(store, "x/@i", 7), 7);  // absent: the default
    config_set_int(store, "x/@i", -3);
    config_set_uint(store, "x/@u", 9u);
    config_set_float(store, "x/@f", 0.01f);
    config_set_string(store, "x/@s", "text");
    EXPECT_EQ(config_get_int(store, "x/@i", 7), -3);
    EXPECT_EQ(config_get_uint(store, "x/@u", 0u), 9u);
    EXPECT_EQ(store.find("x/@f")->text(), "0.00999999978");
    // The default passed here differs from the stored value, so a lookup that missed the key would
    // show.
    EXPECT_EQ(config_get_float(store, "x/@f", 0.0f), 0.01f);
    EXPECT_EQ(config_get_string(store, "x/@s", ""), "text");
    config_set_int(store, "x/@i", 12);
    // The four entries are i, u, f and s.
    EXPECT_EQ(store.sections().at("x").size(), 4u);  // replaced in place, not added
    EXPECT_EQ(config_get_int(store, "x/@i", 0), 12);
    config_set_string(store, "x/@i", "twelve");
    // The default covers an absent key only. A key that is present with a text that does not
    // convert throws, even when a default is given.
    EXPECT_THROW(config_get_int(store, "x/@i", 0), std::domain_error);
}

// Setting an absent key writes the word form, while setting an existing one writes a digit: true
// gives "true" at first, then false gives "0" and true gives "1". Both forms read back, but
// anything that compares file texts has to expect either.
TEST(ConfigStore, BoolTextDependsOnWhetherTheKeyExisted) {
    ConfigStore store;
    config_set_bool(store, "b/@flag", true);
    EXPECT_EQ(store.find("b/@flag")->text(), "true");
    config_set_bool(store, "b/@flag", false);
    EXPECT_EQ(store.find("b/@flag")->text(), "0");
    EXPECT_FALSE(config_get_bool(store, "b/@flag", true));
    config_set_bool(store, "b/@flag", true);
    EXPECT_EQ(store.find("b/@flag")->text(), "1");
    EXPECT_TRUE(config_get_bool(store, "b/@flag", false));
}

// Each value registers with the store when constructed. read_all_values then goes through the
// registered values, adds the default text for a missing key, caches the converted result in
// value, and returns true if something was added.
TEST(ConfigValue, ReadOnlyValuesWriteMissingDefaultsAndCache) {
    ConfigStore store;
    store.add("app/@mouse_hover_time", "250");
    ConfigValueReadOnly<float> dt("app/@dt", 0.01f, store);
    ConfigValueReadOnly<bool> editor("app/@use_visual_property_holders", false, store);
    ConfigValueReadOnly<int> hover("app/@mouse_hover_time", -1, store);
    ConfigValueReadOnly<unsigned int> count("game/@count", 3u, store);
    ConfigValueReadOnly<std::string> lang("app/@lang", std::string("en"), store);

    // The default is not visible before the read: code that uses value too early gets 0 here, not
    // 0.01.
    EXPECT_EQ(dt.value, 0.0f);  // nothing is read until the store is
    EXPECT_TRUE(store.read_all_values());
    EXPECT_EQ(dt.value, 0.01f);
    EXPECT_FALSE(editor.value);
    EXPECT_EQ(hover.value, 250);  // present in the store: kept
    EXPECT_EQ(count.value, 3u);
    EXPECT_EQ(lang.get(), "en");
    EXPECT_EQ(store.find("app/@dt")->text(), "0.00999999978");
    EXPECT_EQ(store.find("app/@use_visual_property_holders")->text(), "false");
    EXPECT_EQ(store.find("app/@mouse_hover_time")->text(), "250");

    // Missing keys are appended in registration order after the keys already there.
    const auto& app = store.sections().at("app");
    // Four and not five, because game/@count went to a section of its own.
    ASSERT_EQ(app.size(), 4u);
    EXPECT_EQ(app[0].first, "mouse_hover_time");
    EXPECT_EQ(app[1].first, "dt");
    EXPECT_EQ(app[2].first, "use_visual_property_holders");
    EXPECT_EQ(app[3].first, "lang");

    // A second read finds every key: nothing is reported as written.
    EXPECT_FALSE(store.read_all_values());
    EXPECT_FALSE(hover.read());
}

// A read-only value passes the conversion error on to its caller and does not fall back to its
// default, unlike the user values tested further down.
TEST(ConfigValue, ReadOfABadTextThrowsAndLeavesTheStoreAlone) {
    ConfigStore store;
    store.add("x/@n", "many");
    ConfigValueReadOnly<int> n("x/@n", 1, store);
    EXPECT_THROW(n.read(), std::domain_error);
    EXPECT_EQ(store.find("x/@n")->text(), "many");  // the store is not changed
}

// Destruction has to take a value off the store's list, or the next read_all_values would work on
// a dead object. The store is declared first so that it outlives the values registered with it.
TEST(ConfigValue, ValuesLeaveTheirStoreWhenDestroyed) {
    ConfigStore store;
    {
        ConfigValueReadOnly<int> temporary("x/@t", 1, store);
    }
    ConfigValueReadOnly<int> kept("x/@k", 2, store);
    EXPECT_TRUE(store.read_all_values());
    EXPECT_FALSE(store.exists("x/@t"));
    EXPECT_EQ(kept.value, 2);
}

// The read returns true because of the missing volume alone. set() changes the store at once, as
// the lookup after it shows.
TEST(ConfigValue, UserValuesWriteDefaultsOnlyForMissingKeys) {
    ConfigStore store;
    store.add("screen/@full_screen", "0");
    UserConfigValue<bool> full("screen/@full_screen", true, store);
    UserConfigValue<int> volume("sound/@volume", 80, store);
    EXPECT_TRUE(store.read_all_values());
    EXPECT_EQ(store.find("screen/@full_screen")->text(), "0");  // untouched
    EXPECT_EQ(store.find("sound/@volume")->text(), "80");
    EXPECT_FALSE(full.get());
    volume.set(55);
    EXPECT_EQ(config_get_int(store, "sound/@volume", 0), 55);
}

TEST(ConfigValue, UserValuesThatDoNotConvertTakeTheirDefaultInTheStore) {
    struct Case {
        const char* text;
        const char* bool_text;  // what the bool setting holds after the read
        const char* int_text;   // and the int one
    };
    // A text that does not convert is replaced by the default. For the bool that is "1" and not
    // "true", because the key already exists and an existing key gets the digit form. "0" suits
    // both types and stays, while "true" suits the bool and is replaced by "80" for the int.
    const Case cases[] = {
        {"maybe", "1", "80"},
        {"", "1", "80"},
        {"1.5", "1", "80"},
        {"0", "0", "0"},
        {"true", "true", "80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row needs a fresh store: add never replaces, so a shared one would keep finding the
        // first row's text.
        ConfigStore store;
        store.add("screen/@full_screen", c.text);
        store.add("sound/@volume", c.text);
        UserConfigValue<bool> full("screen/@full_screen", true, store);
        UserConfigValue<int> volume("sound/@volume", 80, store);
        store.read_all_values();
        EXPECT_EQ(store.find("screen/@full_screen")->text(), c.bool_text);
        EXPECT_EQ(store.find("sound/@volume")->text(), c.int_text);
        EXPECT_NO_THROW(full.get());
        EXPECT_NO_THROW(volume.get());
    }
}

// Without a store argument, a read-only value registers with app_config() and a user value with
// user_config(). Both stores are shared by the whole test program.
TEST(ConfigValue, GlobalStoresAreDistinctAndValuesRegisterWithTheirs) {
    ASSERT_NE(&app_config(), &user_config());
    ConfigValueReadOnly<int> tunable("test_only/@tunable", 5);
    UserConfigValue<int> setting("test_only/@setting", 6);
    app_config().read_all_values();
    user_config().read_all_values();
    EXPECT_EQ(tunable.value, 5);
    EXPECT_TRUE(app_config().exists("test_only/@tunable"));
    EXPECT_FALSE(app_config().exists("test_only/@setting"));
    EXPECT_TRUE(user_config().exists("test_only/@setting"));
    // Emptied so that later tests do not find these keys in the shared stores.
    app_config().clear();
    user_config().clear();
}

}  // namespace

#include "lyra/app_settings.hpp"

namespace {

TEST(ConfigValue, ShellTunablesHaveTheirKeysAndDefaults) {
    using namespace tolva::lyra;
    EXPECT_EQ(g_app_dt.key, "app/@dt");
    EXPECT_EQ(g_app_dt.default_value, 0.01f);
    EXPECT_EQ(g_app_use_visual_property_holders.key, "app/@use_visual_property_holders");
    EXPECT_FALSE(g_app_use_visual_property_holders.default_value);
    EXPECT_EQ(g_app_mouse_hover_time.key, "app/@mouse_hover_time");
    EXPECT_EQ(g_app_mouse_hover_time.default_value, -1);
    // Clearing drops the entries but not the registrations, so the read that follows writes and
    // caches the defaults again. Without it, texts left by an earlier test could be read instead.
    app_config().clear();
    app_config().read_all_values();
    EXPECT_EQ(g_app_dt.value, 0.01f);
    EXPECT_EQ(app_config().find("app/@dt")->text(), "0.00999999978");
    app_config().clear();
}

}  // namespace
