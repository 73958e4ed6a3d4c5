// Identifier text: the braced upper-case form, version-4 bits, and no repeats.
#include "platform/guid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

// Fixed bytes pin down the text layout, then 200 generated identifiers are checked for their shape
// and for repeats.
TEST(Guid, FormatsBytesInTheBracedUpperCaseForm) {
    const platform::GuidBytes bytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                       0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    // The bytes print in array order with no swapping: 0x01, 0x23, 0x45, 0x67 become 01234567.
    EXPECT_EQ(platform::format_guid(bytes), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
}

TEST(Guid, NewIdentifiersAreRandomVersionFourAndDistinct) {
    // The fixed 4 is the version digit, and [89AB] is the variant, whose top two bits are 10.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string text, error;
        ASSERT_TRUE(platform::new_guid_text(text, &error)) << error;
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
