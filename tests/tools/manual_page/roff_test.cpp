// The manual page's escapes: an option's dashes must reach the reader as the ASCII dash they type,
// and no line of text may be taken for a request.
#include <gtest/gtest.h>

#include <string>

#include "manual_page/roff.hpp"

namespace {

TEST(ManualPageRoff, OptionDashesAreEscapedAndHyphensInsideWordsAreNot) {
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        {"print this help and end", "print this help and end"},
        {"play the N-th newest numbered demo", "play the N-th newest numbered demo"},
        {"add -record to it", "add \\-record to it"},
        {"--help lists the options", "\\-\\-help lists the options"},
        {"(-play) and \"-h\"", "(\\-play) and \"\\-h\""},
        {"a well-known -x-y", "a well-known \\-x-y"},
        {"5 - 3", "5 \\- 3"},
        {".hidden behind a dot", "\\&.hidden behind a dot"},
        {"'quoted", "\\&'quoted"},
        {"a mid-line . and ' stay", "a mid-line . and ' stay"},
        {"C:\\games\\zarvok", "C:\\egames\\ezarvok"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(manual_page::roff_text(c.text), c.roff) << c.text;
}

TEST(ManualPageRoff, AnOptionIsBoldWithItsValueInItalics) {
    EXPECT_EQ(manual_page::roff_option("-demofile", "PATH"), "\\fB\\-demofile\\fR=\\fIPATH\\fR");
    EXPECT_EQ(manual_page::roff_option("--help", ""), "\\fB\\-\\-help\\fR");
}

}  // namespace
