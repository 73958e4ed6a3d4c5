// The engine's text helpers, case by case: conversions, parsers, grouping, formatting, search and
// entity decoding.
#include "engine/support/ratio.hpp"
#include "engine/support/strings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the text helpers over tables that pin down their exact behaviour, odd inputs included, so
// that a rewrite with a standard library call would show where it differs. The number parsers
// report success and write their value through a reference, and the tests check both. The narrow
// and wide integer parsers share one table, converted on the way by ToWString. Ratio, a small
// numeric type, is checked at the end.
struct IntCase {
    const char* text;
    bool ok;
    int value;
};

TEST(EngineStrings, StringToIntFollowsItsGrammarExactly) {
    // The grammar is an optional minus and decimal digits, or 0x and hex digits without a sign.
    // Digits may be missing, so "-" and "0x" succeed with 0. Large values wrap to 32 bits:
    // 4294967297 is 2^32 + 1 and gives 1, and 0xFFFFFFFF gives -1.
    const IntCase cases[] = {
        {"123", true, 123},       {"-42", true, -42},     {"0x1F", true, 31},
        {"0X1f", true, 31},       {"-0x10", false, 0},    {"12a", false, 0},
        {"", false, 0},           {"-", true, 0},         {"+5", false, 0},
        {" 5", false, 0},         {"5 ", false, 0},       {"x10", false, 0},
        {"1x0", false, 0},        {"0x", true, 0},        {"0xFFFFFFFF", true, -1},
        {"4294967297", true, 1},  {"007", true, 7},       {"0x-1", false, 0},
    };
    for (const IntCase& c : cases) {
        // A start value that no row expects shows that a failed parse writes 0 instead of leaving
        // the variable alone.
        int value = 12345;
        EXPECT_EQ(Lyra::StringToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        int wideValue = 12345;
        EXPECT_EQ(Lyra::WStringToInt(Lyra::ToWString(c.text), wideValue), c.ok) << c.text;
        EXPECT_EQ(wideValue, c.value) << c.text;
    }
}

// Digits may be missing on either side of the point, but a second point, an exponent, a plus sign
// or a space fails the parse and gives 0.
TEST(EngineStrings, WStringToDoubleFollowsItsGrammarExactly) {
    const struct {
        const wchar_t* text;
        bool ok;
        double value;
    } cases[] = {
        {L"3.25", true, 3.25}, {L"-0.5", true, -0.5}, {L".5", true, 0.5},  {L"7", true, 7.0},
        {L"1e3", false, 0},    {L"1.2.3", false, 0},  {L"", false, 0},     {L"+1", false, 0},
        {L" 1", false, 0},     {L"2.", true, 2.0},    {L"-12.125", true, -12.125},
    };
    for (const auto& c : cases) {
        double value = 99;
        EXPECT_EQ(Lyra::WStringToDouble(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// Groups are counted from the right, so 100000 gets no leading comma. A negative number gives an
// empty text.
TEST(EngineStrings, CommaSeparateGroupsThousands) {
    const struct {
        int value;
        const wchar_t* text;
    } cases[] = {{0, L"0"},           {999, L"999"},           {1000, L"1,000"},
                 {1234567, L"1,234,567"}, {100000, L"100,000"}, {-5, L""},
                 {2147483647, L"2,147,483,647"}};
    for (const auto& c : cases) EXPECT_EQ(Lyra::CommaSeparate(c.value), c.text) << c.value;
}

TEST(EngineStrings, NarrowAndWideConvertByteForByte) {
    const std::string bytes = "A\xE9\xFF";
    const std::wstring wide = Lyra::ToWString(bytes);
    ASSERT_EQ(wide.size(), 3u);
    // Where char is signed, a plain conversion would sign-extend 0xE9 into a different character;
    // the byte has to be widened as unsigned.
    EXPECT_EQ(wide[1], wchar_t{0xE9});
    EXPECT_EQ(wide[2], wchar_t{0xFF});
    EXPECT_EQ(Lyra::WStringToString(wide), bytes);
    // One character beyond a byte empties the whole result.
    EXPECT_EQ(Lyra::ToString(L"ab\u0416cd"), "");
    EXPECT_EQ(Lyra::StringToWString(""), L"");
}

TEST(EngineStrings, CaseAndTrim) {
    // Bytes outside ASCII stay as they are: 0xC9 would be a capital letter in Latin-1, yet it is
    // not lowered.
    EXPECT_EQ(Lyra::StringToLower("AbC-\xC9"), "abc-\xC9");
    EXPECT_EQ(Lyra::WStringToUpper(L"abc-1"), L"ABC-1");
    EXPECT_EQ(Lyra::WStringCopy(L"same"), L"same");
    const struct {
        const char* in;
        const char* out;
    } trims[] = {{" \t\r\n x y \v\f\n", "x y"}, {"   ", ""}, {"", ""}, {"x", "x"}, {" a\tb", "a\tb"}};
    for (const auto& c : trims) EXPECT_EQ(Lyra::Trim(c.in), c.out) << c.in;
}

TEST(EngineStrings, FormatStringHandlesAnyLength) {
    EXPECT_EQ(Lyra::FormatString("%d-%s", 7, "x"), "7-x");
    // The lengths step across 160 and 320 one character at a time and then go far beyond, so a
    // result cut short or a miscounted terminator at those sizes would show.
    for (int length : {0, 159, 160, 161, 320, 321, 5000, 1000000}) {
        const std::string text = Lyra::FormatString("%s", std::string(length, 'q').c_str());
        EXPECT_EQ(text.size(), static_cast<std::size_t>(length));
        EXPECT_EQ(text.find_first_not_of('q'), std::string::npos);
    }
    // An argument after the long one must still be read correctly. The text is 300 + 3 characters
    // long, so from index 298 there are two letters left and then "|42".
    const std::string tail = Lyra::FormatString("%s|%d", std::string(300, 'a').c_str(), 42);
    EXPECT_EQ(tail.substr(298), "aa|42");
}

TEST(EngineStrings, FormatWStringHandlesAnyLength) {
    EXPECT_EQ(Lyra::FormatWString(L"%d:%ls", 5, L"w"), L"5:w");
    for (int length : {160, 161, 700, 100000}) {
        const std::wstring text = Lyra::FormatWString(L"%ls", std::wstring(length, L'z').c_str());
        EXPECT_EQ(text, std::wstring(length, L'z'));
    }
}

// An empty pattern is found at 0, except in an empty text, which gives -1. "AAB" in "aaab" needs
// the search to restart one character after a partial match.
TEST(EngineStrings, FindNoCase) {
    const struct {
        const char* text;
        const char* pattern;
        int index;
    } cases[] = {{"xxabcx", "ABC", 2}, {"abc", "", 0},      {"", "a", -1},      {"", "", -1},
                 {"abc", "abcd", -1},  {"aaab", "AAB", 1},  {"Hello", "lo", 3}, {"abc", "x", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Lyra::FindNoCase(c.text, c.pattern), c.index) << c.text << " / " << c.pattern;
    }
}

// An '&' with a later ';' is replaced together with everything between them, and an unknown name
// leaves just "&". Without a ';' the text stays unchanged. Names are case-sensitive, and output is
// not decoded again: "&amp;lt;" ends as "&lt;".
TEST(EngineStrings, DecodeXmlEntities) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"a &lt; b", L"a < b"},      {L"&amp;&amp;", L"&&"},       {L"&nbsp;", L" "},
        {L"&foo;x", L"&x"},           {L"a & b", L"a & b"},         {L"&LT;", L"&"},
        {L"&gt;&quot;&apos;", L">\"'"}, {L"x&cr;y", L"x\ny"},       {L"&lt", L"&lt"},
        {L"& lt; and more;", L"& and more;"}, {L"&;", L"&"},        {L"&amp;lt;", L"&lt;"},
        {L"a&", L"a&"},               {L"&&&x", L"&&&x"},           {L"&lt;&&", L"<&&"},
        {L"&&&;x", L"&x"},  // the first '&' takes everything up to the ';' as its name
        {L"&#65;&#x41;&#99999999999;", L"&&&"},  // numeric references are unknown names
    };
    for (const auto& c : cases) EXPECT_EQ(Lyra::DecodeXmlEntities(c.in), c.out) << c.in;
}

TEST(EngineRatio, SetReducesByGreatestCommonDivisor) {
    // 1280 and 1024 share the divisor 256, giving 5 / 4. A zero denominator is accepted: the
    // divisor of 7 and 0 is 7, giving 1 / 0.
    const struct {
        int a, b, numerator, denominator;
    } cases[] = {{1280, 1024, 5, 4}, {800, 600, 4, 3}, {7, 0, 1, 0}, {6, 3, 2, 1}, {5, 7, 5, 7}};
    for (const auto& c : cases) {
        Lyra::Ratio ratio;
        ratio.Set(c.a, c.b);
        EXPECT_EQ(ratio.mNumerator, c.numerator) << c.a << "/" << c.b;
        EXPECT_EQ(ratio.mDenominator, c.denominator) << c.a << "/" << c.b;
    }
    Lyra::Ratio fresh;
    EXPECT_EQ(fresh.mNumerator, 1);
    EXPECT_EQ(fresh.mDenominator, 1);
    // Both values zero have a greatest common divisor of 0, which cannot be divided by; the ratio
    // is expected to be 1 / 1.
    fresh.Set(0, 0);
    EXPECT_EQ(fresh.mNumerator, 1);
    EXPECT_EQ(fresh.mDenominator, 1);
}

}  // namespace
