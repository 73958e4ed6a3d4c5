// Live-tweak values: a re-read takes the literals of the marked sites of a changed source file,
// in the order string, integer, floating-point number; comments and strings hide parentheses; a
// file with a parse error or a missing file leaves the values as they were; and a re-read without
// changes only warns.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.hpp"
#include "engine/app/mod_val.hpp"
#include "test_support/temp_home.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;

class ModValues : public AppTest {
protected:
    ModValues() {
        Lyra::ResetModValForTests();
        source = test_support::current_home().tmp() / "tweaks.cpp";
        fs::create_directories(source.parent_path());
    }
    // Writes the file with a write time later than any before, so that it counts as changed.
    void WriteSource(const std::string& text) {
        test_support::write_file(source, text);
        static int bump = 0;
        fs::last_write_time(source, fs::file_time_type::clock::now() + std::chrono::hours(1) + std::chrono::seconds(++bump * 2));
    }
    Lyra::ModValRecord* Site(int line, int number = 0) {
        return Lyra::RegisterModValSite(source.string().c_str(), line, number);
    }
    fs::path source;
};

TEST_F(ModValues, AChangedFileGivesItsSitesTheirNewLiterals) {
    Lyra::ModValConstants()["kLives"] = 3;
    const struct {
        int line;
        int number;
        int asInt;
        double asDouble;
        const char* asString;
    } sites[] = {
        {2, 0, 5, 0.0, ""},        // M(5)
        {3, 0, 31, 0.0, ""},       // M(0x1F)
        {4, 0, 0, -2.5, ""},       // M(-2.5f)
        {5, 0, 0, 0.0, "a (b)\n"}, // a string with a parenthesis and an escape
        {6, 1, 1, 0.0, ""},        // M1(1) and M2(2) on one line
        {6, 2, 2, 0.0, ""},
        {8, 0, 3, 0.0, ""},        // a named constant
    };
    for (const auto& s : sites) Site(s.line, s.number);
    // Sites on the lines whose M(...) stands in a comment or a string: those are not taken.
    Site(1);
    Site(7);
    WriteSource("// M(99) in a comment is no site\n"
                "int a = M(5);\n"
                "int b = M(0x1F);\n"
                "float c = M(-2.5f);\n"
                "const char* d = M(\"a (b)\\n\"); /* M(7) */\n"
                "int e = M1(1) + M2(2);\n"
                "const char* f = \"M(8)\";\n"
                "int g = M(kLives);\n");
    EXPECT_TRUE(Lyra::ModVal());
    for (const auto& s : sites) {
        const Lyra::ModValRecord* record = Site(s.line, s.number);
        EXPECT_TRUE(record->mValid) << s.line;
        EXPECT_EQ(record->mInt, s.asInt) << s.line;
        EXPECT_EQ(record->mDouble, s.asDouble) << s.line;
        EXPECT_EQ(record->mString, s.asString) << s.line;
    }
    EXPECT_FALSE(Site(1)->mValid);
    EXPECT_FALSE(Site(7)->mValid);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(Lyra::ModValRead(Site(2), 1), 5);
    EXPECT_STREQ(Lyra::ModValRead(Site(5), "compiled"), "a (b)\n");

    // Unchanged: read again, only a warning naming the file.
    EXPECT_FALSE(Lyra::ModVal());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "MODVAL WARNING!");
    EXPECT_EQ(boxes.shown()[0].text, "WARNING: No file changes detected.  Files parsed: \n  " + source.string());
}

TEST_F(ModValues, AFileThatDoesNotParseOrIsMissingKeepsItsValues) {
    Site(1);
    Site(2);
    WriteSource("int a = M(10);\nint b = M(20);\n");
    ASSERT_TRUE(Lyra::ModVal());

    WriteSource("int a = M(11);\nint b = M(abc);\n");
    EXPECT_FALSE(Lyra::ModVal());
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().text, "ERROR in " + source.string() + " on line 2.  Parsing Error.");
    EXPECT_EQ(Site(1)->mInt, 10) << "nothing of a file that failed is taken";
    EXPECT_EQ(Site(2)->mInt, 20);

    WriteSource("int a = M(12);\n/* never closed\n");
    EXPECT_FALSE(Lyra::ModVal());
    EXPECT_NE(boxes.shown().back().text.find("Error parsing c comment"), std::string::npos);
    EXPECT_EQ(Site(1)->mInt, 10);

    fs::remove(source);
    boxes.clear_shown();
    EXPECT_FALSE(Lyra::ModVal());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("Files parsed: \n  none"), std::string::npos) << boxes.shown()[0].text;
    EXPECT_EQ(Site(1)->mInt, 10);
}

}  // namespace
}  // namespace app_test
