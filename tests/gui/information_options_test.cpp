// A command line with a word no option spells: the line that names it on the terminal, the box the
// program shows where a display is, none for a screensaver, and nothing at all for a line of known
// options.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/information_options.hpp"

namespace {

std::string ReadBack(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
}

TEST(UnknownCommandLineWord, IsNamedOnTheTerminalAndInABoxUnlessTheRunIsAScreensaver) {
    const struct {
        std::vector<const char*> argv;
        std::optional<int> exit_code;
        const char* line;
        const char* box_text;  // null: no box
    } cases[] = {
        {{"zarvok", "-play", "-recnum=2"}, std::nullopt, "", nullptr},
        {{"zarvok", "--bogus"},
         1,
         "zarvok: unknown option '--bogus' (zarvok --help lists the options)\n",
         "Invalid command line parameter: --bogus"},
        {{"zarvok", "-record", "my demo"},
         1,
         "zarvok: unknown argument 'my demo' (zarvok --help lists the options)\n",
         "Invalid command line parameter: my demo"},
        {{"zarvok", "-screensaver", "-x"},
         1,
         "zarvok: unknown option '-x' (zarvok --help lists the options)\n",
         nullptr},
    };
    for (const auto& c : cases) {
        std::FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        std::vector<platform::MessageBoxRequest> shown;
        const std::optional<int> code = tolva::orx::refuse_unknown_word(
            static_cast<int>(c.argv.size()), c.argv.data(), err,
            [&shown](const platform::MessageBoxRequest& request) { shown.push_back(request); });
        const std::string what = c.argv.back();
        EXPECT_EQ(code, c.exit_code) << what;
        EXPECT_EQ(ReadBack(err), c.line) << what;
        std::fclose(err);
        if (c.box_text == nullptr) {
            EXPECT_TRUE(shown.empty()) << what;
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << what;
        EXPECT_EQ(shown[0].text, c.box_text);
        EXPECT_EQ(shown[0].title, "Zarvok");
        EXPECT_EQ(shown[0].icon, platform::MessageIcon::Error);
        EXPECT_EQ(shown[0].buttons, platform::MessageButtons::Ok);
    }
}

}  // namespace
