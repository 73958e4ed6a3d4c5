// Conversions of configuration texts: tables of texts that read, texts that fail (with their
// messages), and the texts that values are written as.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "base/logging/log.hpp"
#include "lyra/config_attribute.hpp"
#include "test_support/temp_home.hpp"

namespace {
using tolva::lyra::ConfigAttribute;

// Runs one conversion and returns the text of the std::domain_error it throws, so the tables below
// can check type and message in one comparison. A conversion that succeeds where it should fail
// gives "(no failure)", which matches none of the expected messages, so the row fails. An
// exception of another type is not caught here and ends the test as a failure.
std::string failure_of(const std::function<void()>& convert) {
    try {
        convert();
    } catch (const std::domain_error& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(ConfigAttribute, IntegersReadOnlyWholeNumbers) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Rows that must fail leave the value as {}; it is not compared. 2147483647 is the largest
    // 32-bit int, so the row after it checks that one more is refused rather than wrapped to a
    // negative number.
    const Case cases[] = {
        {"0", true, 0},         {"42", true, 42},      {"-17", true, -17},
        {"+5", true, 5},        {"2147483647", true, 2147483647},
        {"2147483648", false, {}},  {" 1", false, {}},         {"1 ", false, {}},
        {"1.0", false, {}},         {"0x10", false, {}},       {"", false, {}},
        {"12abc", false, {}},       {"abc", false, {}},
    };
    for (const Case& c : cases) {
        // All rows share the same assertions, so the trace is what names the failing text in the
        // report.
        SCOPED_TRACE(c.text);
        const ConfigAttribute a(c.text);
        if (c.ok) {
            EXPECT_EQ(a.as_int(), c.value);
        } else {
            EXPECT_EQ(failure_of([&] { (void)a.as_int(); }), "Cannot convert value to Int");
        }
    }
}

TEST(ConfigAttribute, UnsignedRefusesNegativeAndOverflow) {
    struct Case {
        const char* text;
        bool ok;
        unsigned value;
    };
    // "-1" must not wrap to 4294967295, and "-0" is refused although its value would fit: the sign
    // itself is not accepted. 4294967296 is one past the largest 32-bit unsigned value.
    const Case cases[] = {
        {"0", true, 0u}, {"4294967295", true, 4294967295u}, {"4294967296", false, {}},
        {"-1", false, {}},   {"-0", false, {}},                     {" 3", false, {}}, {"3.5", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConfigAttribute a(c.text);
        if (c.ok) {
            EXPECT_EQ(a.as_uint(), c.value);
        } else {
            EXPECT_EQ(failure_of([&] { (void)a.as_uint(); }), "Cannot convert value to UInt");
        }
    }
}

TEST(ConfigAttribute, FloatsReadWholeTexts) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // "1e99" is far above the largest float (about 3.4e38) and must fail instead of reading as
    // infinity. "0,5" must fail as a whole rather than stop at the comma and give 0.
    const Case cases[] = {
        {"0.5", true, 0.5f}, {"75", true, 75.0f}, {"-1.25", true, -1.25f}, {"1e3", true, 1000.0f},
        {"0.00999999978", true, 0.01f},           {".5", true, 0.5f},
        {"0,5", false, {}},      {" 1", false, {}},       {"1f", false, {}},           {"", false, {}}, {"1e99", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConfigAttribute a(c.text);
        if (c.ok) {
            // The comparison is exact on purpose: "0.00999999978" has to give the very float that
            // 0.01f is, not one near it.
            EXPECT_EQ(a.as_float(), c.value);
        } else {
            EXPECT_EQ(failure_of([&] { (void)a.as_float(); }), "Cannot convert value to float");
        }
    }
}

// Four texts are accepted, matched by case and without trimming. "2" fails, so a number other than
// 0 does not simply count as true.
TEST(ConfigAttribute, BoolsAreExactWords) {
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    const Case cases[] = {
        {"true", true, true}, {"1", true, true},  {"false", true, false}, {"0", true, false},
        {"TRUE", false, {}},      {"True", false, {}},    {"yes", false, {}},         {"", false, {}},
        {" true", false, {}},     {"2", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConfigAttribute a(c.text);
        if (c.ok) {
            EXPECT_EQ(a.as_bool(), c.value);
        } else {
            EXPECT_EQ(failure_of([&] { (void)a.as_bool(); }), "Cannot convert value to bool");
        }
    }
}

TEST(ConfigAttribute, FailuresAreLoggedByTheRaisePointWithTheirFunction) {
    struct Case {
        std::function<void(const ConfigAttribute&)> convert;
        const char* function;
        const char* message;
    };
    // The rows call as_int and its siblings, yet the log must name the conversion operators, so
    // the error has to be raised under the operator's name.
    const Case cases[] = {
        {[](const ConfigAttribute& a) { (void)a.as_int(); }, "tolva::lyra::ConfigAttribute::operator int :",
         "Cannot convert value to Int"},
        {[](const ConfigAttribute& a) { (void)a.as_uint(); }, "tolva::lyra::ConfigAttribute::operator unsigned int :",
         "Cannot convert value to UInt"},
        {[](const ConfigAttribute& a) { (void)a.as_float(); }, "tolva::lyra::ConfigAttribute::operator float :",
         "Cannot convert value to float"},
        {[](const ConfigAttribute& a) { (void)a.as_bool(); }, "tolva::lyra::ConfigAttribute::operator bool :",
         "Cannot convert value to bool"},
    };
    // The log makes its file at its first entry; this test may be the first to write one.
    tolva::log_info.write("conversions that fail follow").apply(tolva::log_endl);
    // Asked for after the entry above, because the reads below need a file that exists.
    const std::string log_path = tolva::log_file_path();
    ASSERT_FALSE(log_path.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The size is taken anew for each row, so the text cut off below holds just what this
        // conversion logged. Without it, an "[exception]" entry from an earlier row would satisfy
        // the checks. This relies on the log only growing and on entries reaching the file before
        // the exception is caught.
        const std::size_t before = test_support::read_file(log_path).size();
        // "-x" fits all four rows: it is neither a number nor one of the bool words.
        EXPECT_THROW(c.convert(ConfigAttribute("-x")), std::domain_error);
        const std::string added = test_support::read_file(log_path).substr(before);
        EXPECT_NE(added.find("[exception] error: class std::domain_error"), std::string::npos) << added;
        EXPECT_NE(added.find(c.function), std::string::npos) << added;
        EXPECT_NE(added.find(c.message), std::string::npos) << added;
    }
}

TEST(ConfigAttribute, ValuesAreWrittenInTheirTextForms) {
    struct Case {
        std::function<void(ConfigAttribute&)> assign;
        const char* text;
    };
    // Floats are written with up to nine significant digits and no trailing zeros, so 0.5f stays
    // "0.5" while 0.01f shows its stored value. 4000000000u is above the int range and would come
    // out negative if it went through int. Quotes and markup stay as they are, since c_str() gives
    // the plain value. The literal "plain" guards against a pointer being taken as a bool and
    // written as "true".
    const Case cases[] = {
        {[](ConfigAttribute& a) { a = 0.01f; }, "0.00999999978"},
        {[](ConfigAttribute& a) { a = 0.5f; }, "0.5"},
        {[](ConfigAttribute& a) { a = 75.0f; }, "75"},
        {[](ConfigAttribute& a) { a = -2.5f; }, "-2.5"},
        {[](ConfigAttribute& a) { a = 1e-5f; }, "9.99999975e-06"},
        {[](ConfigAttribute& a) { a = 1e20f; }, "1.00000002e+20"},
        {[](ConfigAttribute& a) { a = -7; }, "-7"},
        {[](ConfigAttribute& a) { a = 4000000000u; }, "4000000000"},
        {[](ConfigAttribute& a) { a = true; }, "true"},
        {[](ConfigAttribute& a) { a = false; }, "false"},
        {[](ConfigAttribute& a) { a = std::string("a \"b\" & <c>"); }, "a \"b\" & <c>"},
        {[](ConfigAttribute& a) { a = "plain"; }, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from "old" shows an assignment that appends or does nothing.
        ConfigAttribute a("old");
        c.assign(a);
        EXPECT_STREQ(a.c_str(), c.text);
    }
}

// Nine significant digits are enough to tell any two floats apart, so writing and reading must
// return the identical value. The samples include the largest finite float and the smallest
// subnormal one, where a reader that treats underflow as an error would refuse its own text.
TEST(ConfigAttribute, EveryFloatTextReadsBackAsTheSameFloat) {
    const float samples[] = {0.01f, 0.1f, 1.0f / 3.0f, 130.0f, 0.78125f, 3.14159265f, 1e-30f,
                             std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
    for (float f : samples) {
        ConfigAttribute a;
        a = f;
        EXPECT_EQ(a.as_float(), f) << a.c_str();
    }
}

}  // namespace
