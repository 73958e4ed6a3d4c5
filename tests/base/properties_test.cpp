// The property core: binding with defaults and updaters, inheritance and change propagation along
// links, re-linking, value parsing, removed nodes, and the manager's file, which a failed load
// keeps for inspection instead of deleting and a failed save leaves as it was.
#include "base/objects/properties.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "test_support/temp_home.hpp"

namespace {

using namespace tolva::properties;

// Writes each notification down as "owner.property=value", so a test can compare the order, the
// origin and the new text in one go. A property without an owner gets "?" for the owner's name.
struct Recorder : PropertyManagerEvents {
    std::vector<std::string> changes;
    void property_changed(Property& property) override {
        changes.push_back((property.owner() ? property.owner()->name() : "?") + "." + property.name() + "=" +
                          property.value());
    }
};

// The updater keeps a reference to the vector, not a copy, so the vector must still exist whenever
// a change can run the updater.
std::shared_ptr<PropertyValueUpdaterBase> text_into(std::vector<std::string>& seen) {
    return make_updater<std::string>([&seen](const std::string& value) { seen.push_back(value); });
}

TEST(Properties, FreshPropertyTakesItsDefaultAndTheUpdaterHearsItAtOnce) {
    PropertyManager manager;
    PropertyHolder first(manager, "button");
    std::vector<std::string> seen;
    EXPECT_EQ(first.property("position", "10; 20", text_into(seen)), "10; 20");
    // Exactly one call: binding the updater delivers the value it finds, without waiting for a
    // change.
    EXPECT_EQ(seen, (std::vector<std::string>{"10; 20"}));
    PropertyHolder second(manager, "button");
    EXPECT_EQ(second.property("position", "99; 99"), "10; 20");  // the stored value, not its default
    EXPECT_TRUE(manager.modified());
}

TEST(Properties, ChangeRunsUpdatersThenInheritorsThenListeners) {
    PropertyManager manager;
    Recorder recorder;
    manager.add_listener(recorder);
    PropertyHolder base(manager, "base");
    PropertyHolder derived(manager, "derived");
    std::vector<std::string> base_seen, derived_seen;
    base.property("color", "1; 2; 3", text_into(base_seen));
    derived.property("parent", "base");
    // The value of the link property is the name of the target node. From here on, a search in
    // derived goes on into base, which is why the next check finds a color.
    ASSERT_NE(derived.link("parent", "base"), nullptr);
    EXPECT_NE(derived.node()->find("color"), nullptr);
    // The updater is still bound, to the inherited color, so derived_seen hears later changes made
    // in base.
    derived.property("color", "ignored", text_into(derived_seen));  // inherited, so no own property
    EXPECT_EQ(derived.node()->find_own("color"), nullptr);

    // Binding has already put the initial text into both vectors; they are emptied so that only
    // the effects of set_value are counted.
    base_seen.clear();
    derived_seen.clear();
    Property* color = base.node()->find_own("color");
    color->set_value("1; 2; 3");  // same text: nothing happens
    EXPECT_TRUE(base_seen.empty());
    EXPECT_TRUE(recorder.changes.empty());
    color->set_value("4; 5; 6");
    EXPECT_EQ(base_seen, (std::vector<std::string>{"4; 5; 6"}));
    EXPECT_EQ(derived_seen, (std::vector<std::string>{"4; 5; 6"}));
    // The one change reaches the listener twice, and both entries name base: the property belongs
    // to base, even though derived sees it too.
    EXPECT_EQ(recorder.changes, (std::vector<std::string>{"base.color=4; 5; 6", "base.color=4; 5; 6"}));
    // The recorder was declared after the manager and is destroyed before it, so it is taken off
    // the list while both still exist.
    manager.remove_listener(recorder);
}

TEST(Properties, RelinkingReplaysTheNewTargetsValues) {
    PropertyManager manager;
    PropertyHolder red(manager, "red");
    PropertyHolder blue(manager, "blue");
    PropertyHolder user(manager, "user");
    red.property("color", "255; 0; 0");
    blue.property("color", "0; 0; 255");
    user.link("style", "red");
    std::vector<std::string> seen;
    // The user node has no color of its own, so the empty default is not used and the updater
    // first hears red's value through the link.
    user.property("color", "", text_into(seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"255; 0; 0"}));
    // The link is itself a property whose text names the target. Changing that text moves the
    // link, and the updater bound to the inherited color is called with blue's value although no
    // color was set.
    user.node()->find_own("style")->set_value("blue");
    EXPECT_EQ(seen, (std::vector<std::string>{"255; 0; 0", "0; 0; 255"}));
    EXPECT_EQ(user.node()->find("color")->value(), "0; 0; 255");
}

TEST(Properties, LinkCyclesEndSearchesAndPropagation) {
    PropertyManager manager;
    PropertyHolder a(manager, "a");
    PropertyHolder b(manager, "b");
    // The two links form a ring, a to b and back to a. A search for a name that neither node has
    // must stop after seeing both, and a change must not travel round again.
    a.link("next", "b");
    b.link("next", "a");
    EXPECT_EQ(a.node()->find("missing"), nullptr);
    std::vector<std::string> seen;
    a.property("size", "1; 1", text_into(seen));
    a.node()->find_own("size")->set_value("2; 2");
    // Each value appears once: the default at binding and the new text after the change. A change
    // coming back round the ring would add a second "2; 2".
    EXPECT_EQ(seen, (std::vector<std::string>{"1; 1", "2; 2"}));
}

TEST(Properties, ValueParsing) {
    struct Case {
        const char* text;
        bool point_ok;
        bool color_ok;
        Lyra::Color color;
    };
    // A point takes exactly two numbers and a color three or four, so no text here is good for
    // both. With three numbers alpha becomes 255, as "255; 0; 0" shows.
    const Case cases[] = {
        {"10; 20", true, false, {}},
        {"10", false, false, {}},
        {"1; 2; 3", false, true, Lyra::Color(1, 2, 3)},
        {"255; 0; 0", false, true, Lyra::Color(255, 0, 0, 255)},
        {"255; 0; 0; 128", false, true, Lyra::Color(255, 0, 0, 128)},
        {"", false, false, {}},
    };
    for (const Case& c : cases) {
        // Starting from -1; -1 lets the loop see that a refused text leaves the point untouched,
        // with no half-parsed first number as "10" might give.
        tolva::math::Point2<int> point{-1, -1};
        EXPECT_EQ(parse_property_value(c.text, point), c.point_ok) << c.text;
        if (!c.point_ok) {
            EXPECT_EQ(point, (tolva::math::Point2<int>{-1, -1})) << c.text;
        }
        // The 7s differ from every expected channel, so a channel the parser forgot to write would
        // show, above all the alpha that a three-number text does not name.
        Lyra::Color color(7, 7, 7, 7);
        EXPECT_EQ(parse_property_value(c.text, color), c.color_ok) << c.text;
        if (c.color_ok) {
            EXPECT_EQ(color.mRed, c.color.mRed) << c.text;
            EXPECT_EQ(color.mGreen, c.color.mGreen) << c.text;
            EXPECT_EQ(color.mBlue, c.color.mBlue) << c.text;
            EXPECT_EQ(color.mAlpha, c.color.mAlpha) << c.text;
        }
    }
    // Semicolons and commas both separate numbers, and spaces around them are skipped.
    EXPECT_EQ(parse_property_integers(" 3 ;4,  5"), (std::vector<int>{3, 4, 5}));
}

TEST(Properties, RemovedNodeLeavesHoldersAnsweringDefaults) {
    PropertyManager manager;
    PropertyHolder holder(manager, "gone");
    holder.property("text", "stored");
    manager.remove_node("gone");
    // The holder outlives its node and must notice the removal. Asking it for a property
    // afterwards gives back the caller's default and, as the last check shows, does not create the
    // node again.
    EXPECT_EQ(holder.node(), nullptr);
    EXPECT_EQ(holder.property("text", "default"), "default");
    EXPECT_EQ(holder.property_float("scale", 1.5f), 1.5f);
    EXPECT_EQ(manager.find_node("gone"), nullptr);
}

TEST(Properties, HoldersOutlivingTheirManagerOrHavingNoneAnswerDefaults) {
    PropertyHolder detached;
    EXPECT_EQ(detached.property("text", "default"), "default");
    // A null manager is allowed and behaves like no manager at all: the holder simply has no node.
    PropertyHolder none(nullptr, "group");
    EXPECT_EQ(none.node(), nullptr);
    // Both objects live on the heap so that the test can destroy the manager first, the reverse of
    // the usual order.
    auto manager = std::make_unique<PropertyManager>();
    auto holder = std::make_unique<PropertyHolder>(manager.get(), "group");
    EXPECT_EQ(holder->property("text", "stored"), "stored");
    manager.reset();
    // Under the sanitizers a holder that reached back into its gone manager fails here.
    EXPECT_EQ(holder->property("text", "default"), "default");
    // The holder's destructor is part of the test: it too runs after the manager is gone and must
    // not touch it.
    holder.reset();
}

TEST(Properties, FileRoundTripAndADamagedFileIsKeptWhenLoadingFails) {
    const std::string path = (test_support::current_home().tmp() / "layout" / "props.dat").string();
    {
        PropertyManager manager;
        PropertyHolder holder(manager, "menu");
        holder.property("position", "5; 6");
        holder.property("size", "7; 8");
        EXPECT_TRUE(manager.save(path));
    }
    PropertyManager loaded;
    // Setting the file also loads it, so the node is there without a separate call to load.
    loaded.set_file(path);
    ASSERT_NE(loaded.find_node("menu"), nullptr);
    const auto& properties = loaded.find_node("menu")->properties();
    ASSERT_EQ(properties.size(), 2u);
    // Properties come back in the order they were added, position before size.
    EXPECT_EQ(properties.front()->name(), "position");
    EXPECT_EQ(properties.back()->value(), "7; 8");
    // Loading fills the manager without counting as a change, unlike the fresh defaults that
    // marked it modified in the first test.
    EXPECT_FALSE(loaded.modified());

    const std::string before = test_support::read_file(path);
    test_support::write_file(path, before.substr(0, before.size() - 3));  // damaged
    PropertyManager damaged;
    EXPECT_FALSE(damaged.load(path));
    // A failed load must not leave the nodes it had read before the damage; the manager ends up
    // empty.
    EXPECT_TRUE(damaged.nodes().empty());
    EXPECT_EQ(test_support::read_file(path).size(), before.size() - 3);  // kept, not deleted
}

TEST(Properties, ASaveCutShortLeavesThePreviousFileWhole) {
    const std::filesystem::path folder = test_support::current_home().tmp() / "layout";
    const std::string path = (folder / "props.dat").string();
    {
        PropertyManager first;
        PropertyHolder holder(first, "menu");
        holder.property("position", "1; 2");
        ASSERT_TRUE(first.save(path));
    }
    const std::string before = test_support::read_file(path);

    // A child whose files may not grow past 256 bytes saves a set far larger than that: the
    // writing fails part way, as on a full disk.
    const pid_t child = fork();
    if (child == 0) {
        // Going past the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write call fails with an error instead, and save can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{256, 256};
        setrlimit(RLIMIT_FSIZE, &limit);
        PropertyManager second;
        PropertyHolder holder(second, "menu");
        holder.property("position", std::string(4000, '7'));
        // The status is turned round: 0 means that save returned false, as it should. _exit skips
        // destructors and exit handlers, so the child does not run the cleanup that belongs to the
        // test process it was copied from.
        _exit(second.save(path) ? 1 : 0);
    }
    // On Linux -1 does not read as a normal exit, so a status that waitpid never filled in fails
    // the WIFEXITED check.
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut save reported failure";
    EXPECT_EQ(test_support::read_file(path), before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    // Listing the whole folder also catches leftovers whose names the test does not know.
    EXPECT_EQ(left, std::vector<std::string>{"props.dat"}) << "no temporary file stays behind";
}

}  // namespace
