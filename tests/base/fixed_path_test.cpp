// Path buffers (in place up to the classic limit, growing past it), path splitting and joining,
// the program's and temporary folders, case folding and the wide/8-bit conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <locale>
#include <string>

#include "base/files/fixed_path.hpp"
#include "base/files/text_convert.hpp"

namespace {

using tolva::CharRange;
using tolva::FixedPath;

// Edits, splits and joins path text, then checks the folders reported for the running program and
// the conversions between wide and 8-bit text. Most tests work on memory alone; the program's
// paths also depend on the name of the test executable and on the environment. Splitting and
// joining meet in the same parts, folder, name and extension, with the dot kept in the extension
// and the separator supplied by the join.
TEST(FixedPath, EditsInPlace) {
    FixedPath path("game/data");
    path.append('/').append("level.xml");
    EXPECT_EQ(path.view(), "game/data/level.xml");
    EXPECT_EQ(path.find_last_of("/\\"), 9);
    EXPECT_EQ(path.find_last_of("#"), -1);
    // Takes out "/data", the five characters from index 4. Below, a count beyond the end is cut to
    // what is there, and a start beyond the end changes nothing.
    path.erase(4, 5);
    EXPECT_EQ(path.view(), "game/level.xml");
    path.erase(4, 1000);
    EXPECT_STREQ(path.c_str(), "game");
    path.erase(10, 1);
    EXPECT_EQ(path.view(), "game");
    // Source and target overlap, so the text must not be cleared or overwritten before it has been
    // copied.
    path.assign(CharRange(path.begin() + 1, path.end()));  // a range inside the path itself
    EXPECT_EQ(path.view(), "ame");
    path.clear();
    EXPECT_TRUE(path.empty());
    EXPECT_STREQ(path.c_str(), "");
    EXPECT_FALSE(path.is_on_heap());
}

TEST(FixedPath, LongPathsGrowInsteadOfBeingCut) {
    const std::string long_folder(300, 'a');
    FixedPath path(std::string(259, 'b'));
    EXPECT_FALSE(path.is_on_heap());
    // The 260th character still fits in the object; the 261st moves the text to the heap.
    path.append('c');
    EXPECT_FALSE(path.is_on_heap());  // exactly the classic limit
    path.append('d');
    EXPECT_TRUE(path.is_on_heap());
    EXPECT_EQ(path.view(), std::string(259, 'b') + "cd");

    FixedPath joined;
    tolva::join_path(joined, CharRange(long_folder), CharRange("name"), CharRange(".ext"));
    EXPECT_EQ(joined.view(), long_folder + "/name.ext");
    // The C string stops at its first null, so equal lengths show that the terminator sits exactly
    // at the end.
    EXPECT_EQ(std::string(joined.c_str()).size(), joined.length());
    FixedPath copy = joined;
    EXPECT_EQ(copy.view(), joined.view());
}

TEST(SplitPath, FolderNameExtension) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // The extension starts at the last dot after the last separator, so "app.log.ini" keeps
    // "app.log" as its name and the dot in "a.b/c" is ignored. The separator belongs to no part,
    // which leaves "/x" with an empty folder.
    const Case cases[] = {
        {"C:\\game\\app.log.ini", "C:\\game", "app.log", ".ini"},
        {"data/levels/l1.xml", "data/levels", "l1", ".xml"},
        {"readme", "", "readme", ""},
        {"folder/", "folder", "", ""},
        {"folder\\sub\\", "folder\\sub", "", ""},
        {".profile", "", "", ".profile"},
        {"a.b/c", "a.b", "c", ""},
        {"/x", "", "x", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const tolva::SplitPath parts = tolva::split_path(CharRange(std::string_view(c.path)));
        EXPECT_EQ(parts.folder.view(), c.folder) << c.path;
        EXPECT_EQ(parts.name.view(), c.name) << c.path;
        EXPECT_EQ(parts.extension.view(), c.extension) << c.path;
    }
}

TEST(JoinPath, AddsASeparatorOnlyWhenNeeded) {
    struct Case {
        const char* folder;
        const char* name;
        const char* extension;
        const char* joined;
    };
    // An empty folder adds no separator, a final slash of either kind is kept as it is, and
    // otherwise '/' is put in.
    const Case cases[] = {
        {"", "app", ".log", "app.log"},
        {"C:\\game\\", "app", ".log", "C:\\game\\app.log"},
        {"game/", "app", "", "game/app"},
        {"game", "app", ".log", "game/app.log"},
    };
    for (const Case& c : cases) {
        // Starts with other text to show that the join replaces the content and does not append to
        // it.
        FixedPath path("old text");
        tolva::join_path(path, CharRange(std::string_view(c.folder)), CharRange(std::string_view(c.name)),
                         CharRange(std::string_view(c.extension)));
        EXPECT_EQ(path.view(), c.joined);
    }
}

TEST(ProgramPaths, ModuleAndTemporaryFolders) {
    FixedPath module;
    EXPECT_GT(tolva::module_file_path(module), 0u);
    // Holds only while the test executable is called base_tests.
    EXPECT_EQ(tolva::split_path(module.range()).name.view(), "base_tests");
    FixedPath temp;
    EXPECT_GT(tolva::temp_directory(temp), 0u);
    // TMPDIR must be set. The folder comes back with its final slash, ready for a file name.
    EXPECT_EQ(temp.view(), std::string(std::getenv("TMPDIR")) + "/");
    FixedPath current;
    EXPECT_GT(tolva::current_directory(current), 0u);
}

TEST(TextConvert, LowerWithALocale) {
    std::string text = "Data/Levels-XML";
    tolva::to_lower(text, std::locale::classic());
    EXPECT_EQ(text, "data/levels-xml");
    // Being const, this string selects the overload that returns a lowered copy; the one above
    // changes its argument in place.
    const std::string kept = "ABC";
    EXPECT_EQ(tolva::to_lower(kept, std::locale::classic()), "abc");
    EXPECT_EQ(kept, "ABC");
}

TEST(TextConvert, WideAndNarrow) {
    struct Case {
        std::wstring wide;
        std::string narrow;
        unsigned code_page;
    };
    // Page 65001 is UTF-8 and 1251 is Windows Cyrillic. Each row is converted both ways, and the
    // returned counts are in units of the target text, without a terminator.
    const Case cases[] = {
        {L"plain", "plain", 0},
        {L"\u00e9t\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442 \U0001F600", "\xC3\xA9t\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80", 65001},
        {L"\u041f\u0440\u0438\u0432\u0435\u0442", "\xCF\xF0\xE8\xE2\xE5\xF2", 1251},
    };
    for (const Case& c : cases) {
        std::string narrow;
        EXPECT_EQ(tolva::wide_to_ansi(c.wide.data(), c.wide.size(), narrow, c.code_page),
                  static_cast<int>(c.narrow.size()));
        EXPECT_EQ(narrow, c.narrow);
        std::wstring wide;
        EXPECT_EQ(tolva::ansi_to_wide(c.narrow.data(), c.narrow.size(), wide, c.code_page),
                  static_cast<int>(c.wide.size()));
        EXPECT_EQ(wide, c.wide);
    }
}

TEST(TextConvert, FailuresLeaveTheOutputAlone) {
    std::string narrow = "unchanged";
    // A lone surrogate is no character and has no valid UTF-8 form.
    const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800)};
    EXPECT_EQ(tolva::wide_to_ansi(surrogate, 2, narrow), -1);
    // Empty input also gives -1, so callers cannot tell it from a failed conversion by the result.
    EXPECT_EQ(tolva::wide_to_ansi(L"", 0, narrow), -1);
    EXPECT_EQ(tolva::wide_to_ansi(L"\u4e2d", 1, narrow, 1251), -1);  // not in windows-1251
    EXPECT_EQ(tolva::wide_to_ansi(L"x", 1, narrow, 437), -1);       // a page not converted here
    EXPECT_EQ(narrow, "unchanged");

    std::wstring wide = L"unchanged";
    // In order: a sequence cut short, an overlong zero, an encoded surrogate, a value above
    // U+10FFFF and a stray continuation byte.
    for (const std::string bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"})
        EXPECT_EQ(tolva::ansi_to_wide(bad.data(), bad.size(), wide), -1) << bad.size();
    EXPECT_EQ(wide, L"unchanged");
    // The short forms return an empty string on failure in place of -1.
    EXPECT_EQ(tolva::narrow(L"\xD800"), "");
    EXPECT_EQ(tolva::widen("\xFF"), L"");
    EXPECT_EQ(tolva::widen("ok"), L"ok");
}

}  // namespace
