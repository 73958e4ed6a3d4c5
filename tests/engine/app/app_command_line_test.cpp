// The command line: splitting into name=value words, the program name, the engine's options, the
// numbered demo files, and the localised message and exit for an unknown option.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "app_fixture.hpp"
#include "engine/support/paths.hpp"
#include "platform/paths.hpp"
#include "platform/registry_store.hpp"
#include "test_support/temp_home.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using Options = std::vector<std::pair<std::string, std::string>>;

// Keeps the words in the order they are handed over instead of acting on them. That lets the
// splitting be tested apart from the options' effects, with words such as "5" that are no options.
class OptionRecorder : public TestApp {
public:
    void ApplyCommandLineOption(const std::string& name, const std::string& value) override {
        options.emplace_back(name, value);
    }
    Options options;
};

// Quotes may enclose the value or the whole word. Either way they are removed and the blank
// between them does not split the word.
TEST(CommandLine, SplitsIntoNameAndValueWords) {
    const struct {
        const char* text;
        Options options;
    } cases[] = {
        {"-recnum=5 -play", {{"-recnum", "5"}, {"-play", ""}}},
        // A value after a blank is a word of its own.
        {"-recnum 5", {{"-recnum", ""}, {"5", ""}}},
        {"-changedir=\"/My Games/zarvok\" -record", {{"-changedir", "/My Games/zarvok"}, {"-record", ""}}},
        {"\"-changedir=/a b\"", {{"-changedir", "/a b"}}},
        // Only the first '=' separates.
        {"-demofile=a=b.dmo", {{"-demofile", "a=b.dmo"}}},
        {"  -play  ", {{"-play", ""}}},
        // A word without a name is dropped whole; its value does not reach the next word.
        {"=x -play", {{"-play", ""}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // The recorder adds to its list, so a shared one would carry the words of earlier cases
        // along.
        OptionRecorder app;
        app.SplitCommandLine(c.text);
        EXPECT_EQ(app.options, c.options) << c.text;
    }
}

// A quoted program name ends at its closing quote, an unquoted one at the first blank. When the
// quote is never closed the name takes the whole line, so the "-play" in it is not an option.
TEST(CommandLine, SkipsTheProgramName) {
    const struct {
        const char* line;
        Options options;
    } cases[] = {
        {"\"/usr/games/my zarvok\" -play", {{"-play", ""}}},
        {"zarvok -record -screensaver", {{"-record", ""}, {"-screensaver", ""}}},
        {"zarvok", {}},
        {"\"unterminated -play", {}},
    };
    for (const auto& c : cases) {
        OptionRecorder app;
        app.SetCommandLine(c.line);
        app.ParseCommandLine();
        // The flag is expected even where the line holds nothing but the program name.
        EXPECT_TRUE(app.mCommandLineParsed);
        EXPECT_EQ(app.options, c.options) << c.line;
    }
}

// The program's own path holds a blank: joined without quotes, its "games/zarvok" would come back
// as the first option. The value "/a b" checks the same for an argument. Parsing drops the first
// word, so two of the three come back.
TEST(CommandLine, JoinedArgumentsSplitBackIntoTheSameWords) {
    const char* const argv[] = {"/opt/my games/zarvok", "-changedir=/a b", "-play"};
    OptionRecorder app;
    app.SetCommandLine(Lyra::LyraAppBase::JoinCommandLine(3, argv));
    app.ParseCommandLine();
    EXPECT_EQ(app.options, (Options{{"-changedir", "/a b"}, {"-play", ""}}));
}

// The options act in the order of the line, and each clears the other's flag, so the later one
// wins.
TEST(CommandLine, PlayAndRecordCancelEachOther) {
    const struct {
        const char* words;
        bool playing;
        bool recording;
    } cases[] = {
        {"-play", true, false},
        {"-record", false, true},
        {"-play -record", false, true},
        {"-record -play", true, false},
    };
    for (const auto& c : cases) {
        TestApp app;
        app.SplitCommandLine(c.words);
        EXPECT_EQ(app.mPlayingDemo, c.playing) << c.words;
        EXPECT_EQ(app.mRecordingDemo, c.recording) << c.words;
    }
}

TEST(CommandLine, FolderDemoFileAndScreensaverOptions) {
    TestApp app;
    // A demo name without a folder is placed below this one: "run.dmo" becomes
    // "/data/all-users/run.dmo". The absolute name further down is left as given.
    Lyra::SetAppDataFolder("/data/all-users/");
    app.SplitCommandLine("-changedir=/games/zarvok -screensaver -demofile=run.dmo");
    EXPECT_EQ(app.mStartFolder, "/games/zarvok");
    EXPECT_TRUE(app.mIsScreenSaver);
    EXPECT_EQ(app.mDemoFileName, "/data/all-users/run.dmo");
    // A second split on the same application replaces the name set by the first.
    app.SplitCommandLine("-demofile=/elsewhere/run.dmo");
    EXPECT_EQ(app.mDemoFileName, "/elsewhere/run.dmo");
    // The folder is not a member of `app`, so it would outlive this test and change the demo names
    // in later ones.
    Lyra::SetAppDataFolder("");
}

// Gives the application a prefix inside a temporary folder, so that number 3 is the file
// "lyraapp3.dmo" there. Tests lay out the numbers they need and then apply one option directly,
// without splitting a line.
class NumberedDemos : public ::testing::Test {
protected:
    NumberedDemos() : folder(test_support::current_home().tmp() / "demos") {
        fs::create_directories(folder);
        app.mDemoPrefix = (folder / "lyraapp").string();
    }
    void Make(const std::string& name) { test_support::write_file(folder / name, "demo"); }
    // Both ends are included, and a range such as 1 to 0 makes no file, which the cases without
    // demos use.
    void MakeNumbered(int from, int to) {
        for (int number = from; number <= to; ++number) Make("lyraapp" + std::to_string(number) + ".dmo");
    }
    bool Exists(int number) const { return fs::exists(folder / ("lyraapp" + std::to_string(number) + ".dmo")); }
    std::string Named(int number) const { return (folder / ("lyraapp" + std::to_string(number) + ".dmo")).string(); }

    fs::path folder;
    TestApp app;
};

TEST_F(NumberedDemos, RecnumDeletesTheOldestAndNumbersTheNext) {
    MakeNumbered(1, 5);
    // Files that are not numbered demos of the prefix count for nothing.
    Make("lyraappx.dmo");
    // Counted by its number, this file would make the next demo number 10 instead of 6.
    Make("lyraapp9.txt");
    Make("other7.dmo");
    // With demos 1 to 5 and a count of 3, one demo is due to go and the next is numbered 5 + 1 =
    // 6. The option just notes the old file; DeleteRetiredDemo is the step that removes it.
    app.ApplyCommandLineOption("-recnum", "3");
    EXPECT_TRUE(Exists(1)) << "deleted only once the start goes on";
    app.DeleteRetiredDemo();
    EXPECT_FALSE(Exists(1));
    // A single demo goes at a time, even though four are still more than the count of 3.
    for (int number = 2; number <= 5; ++number) EXPECT_TRUE(Exists(number)) << number;
    EXPECT_EQ(app.mDemoFileName, Named(6));
    // Naming the next file does not by itself start a recording.
    EXPECT_FALSE(app.mRecordingDemo);
}

TEST_F(NumberedDemos, RecnumKeepsFiveWhenNotToldAndDeletesNothingBelowTheCount) {
    MakeNumbered(1, 5);
    // Seven is more than the five demos there, so nothing is due to be deleted.
    app.ApplyCommandLineOption("-recnum", "7");
    app.DeleteRetiredDemo();
    EXPECT_TRUE(Exists(1));
    EXPECT_EQ(app.mDemoFileName, Named(6));
    // A count of "0" does not clear the folder: it acts like a usable count that five demos
    // already reach, and the oldest one goes.
    app.ApplyCommandLineOption("-recnum", "0");
    app.DeleteRetiredDemo();
    EXPECT_FALSE(Exists(1));
}

// The number is the newest + 1 - value: with 5 as the newest, "3" gives 5 + 1 - 3 = 3. "0" and an
// empty value count as 1 and give the newest.
TEST_F(NumberedDemos, PlaynumCountsBackFromTheNewest) {
    MakeNumbered(2, 5);
    const struct {
        const char* value;
        int number;
    } cases[] = {{"1", 5}, {"0", 5}, {"3", 3}, {"", 5}};
    for (const auto& c : cases) {
        // Both flags start out opposite to what is expected, so every case shows that the option
        // itself sets them.
        app.mPlayingDemo = false;
        app.mRecordingDemo = true;
        app.ApplyCommandLineOption("-playnum", c.value);
        EXPECT_EQ(app.mDemoFileName, Named(c.number)) << c.value;
        EXPECT_TRUE(app.mPlayingDemo);
        EXPECT_FALSE(app.mRecordingDemo);
    }
}

TEST_F(NumberedDemos, PlaynumPastTheFirstNamesNoDemoUntilAFileIsNamed) {
    // The folder holds no demos yet. The option does not fail at once but leaves its message in
    // mNoSuchDemo, which a later option can still clear.
    app.ApplyCommandLineOption("-playnum", "2");
    EXPECT_NE(app.mNoSuchDemo, "");
    app.ApplyCommandLineOption("-demofile", "run.dmo");
    EXPECT_EQ(app.mNoSuchDemo, "") << "a file named after it is played";
    MakeNumbered(1, 1);
    // The demo was made after the first -playnum, so this also shows that the folder is looked
    // through again each time the option is applied.
    app.ApplyCommandLineOption("-playnum", "1");
    EXPECT_EQ(app.mNoSuchDemo, "");
    EXPECT_EQ(app.mDemoFileName, Named(1));
}

// The message quotes the option as it was typed, whatever number it counts back with.
TEST_F(NumberedDemos, NoSuchDemoQuotesTheOptionAsTyped) {
    // The typed value is quoted, while the ordinal comes from the number it is read as: "0", "two"
    // and an empty value all ask for the 1st. An empty value is shown without the '='. "12" checks
    // that the ending is "12th", not "12nd". With two demos, "3" would need number 2 + 1 - 3 = 0,
    // which is before the first.
    const struct {
        int demos;  // numbered 1 to this
        const char* value;
        const char* shown;
    } cases[] = {
        {2, "3", "There is no such demo: -playnum=3 asks for the 3rd newest numbered demo, and the newest is number 2."},
        {2, "12", "There is no such demo: -playnum=12 asks for the 12th newest numbered demo, and the newest is number 2."},
        {0, "0", "There is no such demo: -playnum=0 asks for the 1st newest numbered demo, and there are none."},
        {0, "", "There is no such demo: -playnum asks for the 1st newest numbered demo, and there are none."},
        {0, "two", "There is no such demo: -playnum=two asks for the 1st newest numbered demo, and there are none."},
    };
    for (const auto& c : cases) {
        // MakeNumbered just adds files, so the demos of the case before have to go first.
        fs::remove_all(folder);
        fs::create_directories(folder);
        MakeNumbered(1, c.demos);
        app.ApplyCommandLineOption("-playnum", c.value);
        // The first line alone is compared, so text after it may change freely. A message of one
        // line is compared whole, as the search then gives npos.
        EXPECT_EQ(app.mNoSuchDemo.substr(0, app.mNoSuchDemo.find('\n')), c.shown) << c.value;
    }
}

// These tests run the start itself and look at how it ends. An exit arrives here as an
// ExitRequested exception, so the test process goes on and can check the message boxes and files
// left behind.
class CommandLineErrors : public AppTest {
protected:
    // A fresh application on the same desktop, for one more start.
    void Restart() {
        app.reset();
        auto windows = std::make_unique<FakeTimeDesktop>(clock);
        // `desktop` is a plain pointer to what `windows` owns, so it must be taken before the move
        // below empties `windows`.
        desktop = windows.get();
        app = std::make_unique<TestApp>();
        app->SetWindowSystem(std::move(windows));
    }
    // The exit code Init ended with, or nothing when it started.
    std::optional<int> Start(const std::string& line) {
        // The word in front stands for the program name, which parsing drops; an empty `line` is
        // thus a start without options.
        app->SetCommandLine("zarvok " + line);
        try {
            app->Init();
        } catch (const ExitRequested& exit) {
            return exit.code;
        }
        return std::nullopt;
    }
};

TEST_F(CommandLineErrors, AnUnknownOptionShowsTheLocalisedMessageAndEndsWithOne) {
    // The case without a localised text has to come first, since the application is shared and a
    // string once set stays for the cases after it.
    const struct {
        const wchar_t* localised;
        const char* text;
    } cases[] = {
        {nullptr, "Invalid command line parameter: -bogus"},
        {L"Unbekannter Parameter: ", "Unbekannter Parameter: -bogus"},
    };
    app->mTitle = L"Zarvok test";
    for (const auto& c : cases) {
        if (c.localised != nullptr) app->SetString("INVALID_COMMANDLINE_PARAM", c.localised);
        // The boxes are collected across cases; clearing them lets the count of one below speak
        // for this case alone.
        boxes.clear_shown();
        try {
            // The message names the option without its value: "-bogus", not "-bogus=1". The valid
            // "-play" before it does not prevent the exit.
            app->SplitCommandLine("-play -bogus=1");
            ADD_FAILURE() << "the process was not ended";
        } catch (const ExitRequested& exit) {
            EXPECT_EQ(exit.code, 1);
        }
        const auto shown = boxes.shown();
        // The checks below read the first box, so the test must stop here when there is none.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].title, "Zarvok test") << "the application's title";
        EXPECT_EQ(shown[0].icon, platform::MessageIcon::Error);
    }
}

TEST_F(CommandLineErrors, ADemoThatCannotBePlayedEndsStartUpWithItsError) {
    app->SetCommandLine("zarvok -play");
    EXPECT_THROW(app->Init(), ExitRequested);
    // A list of exactly one code shows that the exit was asked for once, not again while the start
    // was being given up.
    EXPECT_EQ(app->exitCodes, std::vector<int>{1});
    EXPECT_FALSE(app->mPlayingDemo);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find(".dmo"), std::string::npos);
}

// The whole command line is judged, and the demo to play read, before the oldest numbered demo
// goes: a start that ends on either deletes none.
TEST_F(CommandLineErrors, AStartThatFailsDeletesNoNumberedDemo) {
    const fs::path folder = test_support::current_home().tmp() / "numbered";
    // Demos 1 to 3 and a count of 2 make number 1 due in every row. The first row fails on a
    // misspelt option, the second on demo 3, whose content is no demo, and the third on a missing
    // file; the last one starts, so its number 1 goes.
    const struct {
        const char* line;
        std::optional<int> exit;
        bool keepsTheOldest;
    } cases[] = {
        {"-recnum=2 -recrod", 1, true},
        {"-recnum=2 -playnum=1", 1, true},  // the demos here are no demos
        {"-recnum=2 -play -demofile=missing.dmo", 1, true},
        {"-recnum=2", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // An application that has started or failed cannot show a first start again, and the new
        // one needs its prefix set anew below.
        Restart();
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (int number = 1; number <= 3; ++number) {
            test_support::write_file(folder / ("lyraapp" + std::to_string(number) + ".dmo"), "not a demo");
        }
        app->mDemoPrefix = (folder / "lyraapp").string();
        EXPECT_EQ(Start(c.line), c.exit) << c.line;
        EXPECT_EQ(fs::exists(folder / "lyraapp1.dmo"), c.keepsTheOldest) << c.line;
        // Number 2 stays even in the row that starts, as one start removes one demo at most.
        EXPECT_TRUE(fs::exists(folder / "lyraapp2.dmo")) << c.line;
    }
}

// A playback that cannot start ends before the settings are read: a damaged settings file, which
// a read keeps aside, stays where it is.
TEST_F(CommandLineErrors, APlaybackWithoutItsDemoReadsNoSettings) {
    const std::string settings = platform::default_registry_path();
    // The ".bad" file tells whether the settings were read, because reading damaged ones puts them
    // aside under that name. The row without options proves that the probe works: that start does
    // read them.
    const struct {
        const char* line;
        bool readsTheSettings;
    } cases[] = {
        {"-play -demofile=missing.dmo", false},
        {"-playnum=1", false},
        {"", true},
    };
    for (const auto& c : cases) {
        Restart();
        app->mRegKey = "Tolvarin\\ZarvokTest";
        // A file left by an earlier case or test would pass for a read in this one. Removing a
        // file that is not there is no error.
        fs::remove(settings + ".bad");
        test_support::write_file(settings, "[damaged");
        // The exit code is left unused, as the cases differ in whether the start succeeds and the
        // file alone is judged.
        Start(c.line);
        EXPECT_EQ(fs::exists(settings + ".bad"), c.readsTheSettings) << c.line;
    }
}

}  // namespace
}  // namespace app_test
