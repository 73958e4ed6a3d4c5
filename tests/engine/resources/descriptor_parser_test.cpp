// The descriptor parser: files split into commands (quotes, comments, line numbers, encodings),
// commands into value trees, its error messages, and the conversions over defined names; and the
// value trees' deep copies.
#include "engine/resources/descriptor_parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support/temp_home.hpp"

namespace {

using Lyra::DataElement;
using Lyra::DescParserW;
using Lyra::ListDataElement;
using Lyra::SingleDataElementW;

// Keeps each command as text with the line it began on.
class Recorder : public DescParserW {
public:
    // Frees the values still held in mDefines, so anything passed to Bind must come from new and
    // must not be deleted elsewhere.
    ~Recorder() override {
        for (auto& [name, value] : mDefines) delete value;
    }
    // The tree is turned into text at once, so no pointer to the command is kept after the call.
    // The line number has to be read here too, since the parser resets it when the load ends.
    bool HandleCommand(ListDataElement* command) override {
        mCommands.emplace_back(ElementToText(command), mCurrentLineNum);
        return true;
    }
    // The length is passed along with the pointer, so the zero bytes of UTF-16 text do not end the
    // input early.
    bool Load(const std::string& text) {
        return LoadDescriptorBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    // Takes ownership of the value. Names are bound in upper case: the lookups below write
    // "numbers" and "One" and still find NUMBERS and ONE.
    void Bind(const std::wstring& name, DataElement* value) { mDefines[name] = value; }

    std::vector<std::pair<std::wstring, int>> mCommands;
};

using Commands = std::vector<std::pair<std::wstring, int>>;

// Builds a flat list of tokens on the heap. The caller, or the list or map it is put into, owns
// the result.
ListDataElement* List(std::initializer_list<const wchar_t*> tokens) {
    auto* list = new ListDataElement();
    for (const wchar_t* token : tokens) list->mElements.push_back(new SingleDataElementW(token));
    return list;
}

TEST(DescParser, SplitsFilesIntoCommandsWithTheLineEachBeganOn) {
    // A # starts a comment at the beginning of a line or after a finished command, but inside a
    // command it is ordinary text, as in "A #kept". Empty commands are dropped without a call, a
    // last command needs no semicolon, and a backslash makes the following comma part of the
    // token.
    const struct {
        const char* text;
        Commands commands;
    } cases[] = {
        {"Define Name 'a;b' ; Other 1", {{L"(Define, Name, 'a;b')", 1}, {L"(Other, 1)", 1}}},
        {"# heading\nCmd (1,\n   2)\n;Next", {{L"(Cmd, (1, 2))", 2}, {L"(Next)", 4}}},
        {"A 1; # a note after the end\nB 2;", {{L"(A, 1)", 1}, {L"(B, 2)", 2}}},
        {"A #kept;", {{L"(A, #kept)", 1}}},
        {"A 1;\r\n\r\n  B 2;\r\n", {{L"(A, 1)", 1}, {L"(B, 2)", 3}}},
        {"Cmd (1, (2, 3)) x", {{L"(Cmd, (1, (2, 3)), x)", 1}}},
        {"Cmd \"two words\" \"(;)\"", {{L"(Cmd, \"two words\", \"(;)\")", 1}}},
        {"Cmd a\\,b", {{L"(Cmd, a,b)", 1}}},
        {";;  ,, ;", {}},
        {"Cmd ()", {{L"(Cmd, ())", 1}}},
    };
    for (const auto& c : cases) {
        // A fresh parser for each case keeps commands and errors of one text from reaching the
        // next.
        Recorder parser;
        EXPECT_TRUE(parser.Load(c.text)) << c.text;
        EXPECT_EQ(parser.mCommands, c.commands) << c.text;
        // After a load the line counter and the pending text are back at their starting values.
        EXPECT_EQ(parser.mCurrentLineNum, 0);
        EXPECT_TRUE(parser.mCurrentLine.empty());
    }
    // Each command ends at the "(" line's command, not before a comment line inside it.
    Recorder parser;
    EXPECT_TRUE(parser.Load("Cmd (1,\n# between\n 2);"));
    EXPECT_EQ(parser.mCommands, (Commands{{L"(Cmd, (1, 2))", 1}}));
}

TEST(DescParser, ReportsEachSyntaxErrorAndStopsTheFile) {
    const struct {
        // A std::string rather than a literal, because the nesting case is put together at run
        // time from 200 opening and 200 closing brackets.
        std::string text;
        const wchar_t* error;
    } cases[] = {
        {"Cmd ((1)", L"Unterminated List"},
        {"Cmd a(b)", L"Unexpected List Start"},
        {"Cmd a)", L"Unexpected List End"},
        {"Cmd 'abc", L"Unterminated Single Quotes"},
        {"Cmd \"abc", L"Unterminated Double Quotes"},
        {"(a) b", L"Missing Command"},
        {"Cmd " + std::string(200, '(') + std::string(200, ')'), L"Lists Nested Too Deeply"},
    };
    for (const auto& c : cases) {
        Recorder parser;
        // A well-formed command is appended after the faulty one. That mCommands stays empty shows
        // that parsing stopped at the error instead of going on with the next command.
        EXPECT_FALSE(parser.Load(c.text + "; After 1;")) << c.text;
        EXPECT_EQ(parser.mError, c.error) << c.text;
        EXPECT_TRUE(parser.mCommands.empty()) << c.text;
    }
}

TEST(DescParser, ReadsUtf16InBothByteOrdersAndSingleBytesAsTheirCodes) {
    const std::wstring text = L"Cmd \x0416 1;";
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    // Two bytes per character are enough because each code here is below 0x10000: 0x0416 becomes
    // 16 04 in the little-endian text and 04 16 in the big-endian one. The mark at the front tells
    // the parser which order to use.
    for (const wchar_t c : text) {
        little += static_cast<char>(c & 0xFF);
        little += static_cast<char>(c >> 8);
        big += static_cast<char>(c >> 8);
        big += static_cast<char>(c & 0xFF);
    }
    Recorder fromLittle;
    Recorder fromBig;
    ASSERT_TRUE(fromLittle.Load(little));
    ASSERT_TRUE(fromBig.Load(big));
    EXPECT_EQ(fromLittle.mCommands, (Commands{{L"(Cmd, \x0416, 1)", 1}}));
    EXPECT_EQ(fromBig.mCommands, fromLittle.mCommands);

    Recorder bytes;
    // Without a byte order mark each byte stands for its own code, so E9 becomes U+00E9 and is not
    // taken as the start of a UTF-8 sequence.
    ASSERT_TRUE(bytes.Load("Cmd \xE9;"));
    EXPECT_EQ(bytes.mCommands, (Commands{{L"(Cmd, \x00E9)", 1}}));
}

TEST(DescParser, UnquotesTokensKeepingOneOfEachDoubledQuote) {
    // In 'a''' the first quote opens, the next two give one quote and the last closes, leaving a'.
    // A single quote in the middle, as in 'a'b', is simply dropped.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"'it''s'", L"it's"}, {L"\"abc\"", L"abc"}, {L"abc", L"abc"}, {L"''", L""},
        {L"'a\"b'", L"a\"b"},   {L"'a'''", L"a'"},     {L"'a'b'", L"ab"}};
    for (const auto& [token, text] : cases) EXPECT_EQ(DescParserW::Unquote(token), text) << token;
    // The first character decides in these cases: a digit, a sign or either kind of quote makes a
    // literal, while a letter, an underscore or an empty text does not.
    for (const wchar_t* literal : {L"5", L"-x", L"+1", L"'q'", L"\"q\""}) EXPECT_TRUE(DescParserW::IsLiteral(literal));
    for (const wchar_t* name : {L"x5", L"", L"_"}) EXPECT_FALSE(DescParserW::IsLiteral(name));
}

TEST(DescParser, ConvertsParametersThroughDefinedNames) {
    Recorder parser;
    parser.Bind(L"NUMBERS", List({L"1", L"0x1F", L"-3"}));
    parser.Bind(L"ONE", new SingleDataElementW(L"'one'"));
    std::vector<int> ints;
    const SingleDataElementW numbersName(L"numbers");
    EXPECT_TRUE(parser.ToIntVector(&numbersName, ints));
    // 0x1F is read as hexadecimal, giving 31.
    EXPECT_EQ(ints, (std::vector<int>{1, 31, -3}));

    ListDataElement written;
    written.mElements.push_back(new SingleDataElementW(L"7"));
    written.mElements.push_back(new SingleDataElementW(L"x"));
    // The 7 converts, but x is neither a literal nor a defined name, so the whole conversion fails
    // and the message names the token.
    EXPECT_FALSE(parser.ToIntVector(&written, ints));
    EXPECT_EQ(parser.mError, L"Unable to Dereference \"x\"");

    ListDataElement resolved;
    ListDataElement source;
    source.mElements.push_back(new SingleDataElementW(L"One"));
    source.mElements.push_back(new SingleDataElementW(L"'q'"));
    source.mElements.push_back(new SingleDataElementW(L"2"));
    ASSERT_TRUE(parser.ResolveValues(source, resolved));
    // The defined name One is replaced by its stored value with the quotes kept, whereas the
    // quoted literal 'q' loses its quotes.
    EXPECT_EQ(DescParserW::ElementToText(&resolved), L"('one', q, 2)");

    std::wstring text;
    const SingleDataElementW oneName(L"one");
    EXPECT_TRUE(parser.ToString(&oneName, text));
    EXPECT_EQ(text, L"one");
    // NUMBERS resolves to a list, which cannot serve as a single text.
    EXPECT_FALSE(parser.ToString(&numbersName, text));
    std::vector<std::wstring> texts;
    // The failures above left a message behind. It has to be cleared first, or the check that
    // ToStringVector fails silently would see the old one.
    parser.mError.clear();
    EXPECT_FALSE(parser.ToStringVector(&oneName, texts));
    EXPECT_TRUE(parser.mError.empty());

    std::vector<double> reals;
    ListDataElement realList;
    for (const wchar_t* r : {L"1.5", L"-2", L"0.25"}) realList.mElements.push_back(new SingleDataElementW(r));
    EXPECT_TRUE(parser.ToDoubleVector(&realList, reals));
    // These values are exact in binary, so comparing with == is sound.
    EXPECT_EQ(reals, (std::vector<double>{1.5, -2.0, 0.25}));
}

TEST(DescParser, AFileThatCannotBeOpenedFailsWithoutAMessage) {
    Recorder parser;
    // A missing file is told apart from a syntax error by the empty mError: both return false, but
    // only the syntax error leaves a message.
    EXPECT_FALSE(parser.LoadDescriptor((test_support::current_home().root() / "absent.txt").string()));
    EXPECT_TRUE(parser.mError.empty());
    const auto path = test_support::current_home().root() / "font.txt";
    test_support::write_file(path, "A 1;\nB 2;");
    EXPECT_TRUE(parser.LoadDescriptor(path.string()));
    EXPECT_EQ(parser.mCommands, (Commands{{L"(A, 1)", 1}, {L"(B, 2)", 2}}));
}

TEST(DescriptorValues, CopiesAreDeepAndAssignmentReplacesWhatWasHeld) {
    ListDataElement source;
    source.mElements.push_back(List({L"a", L"b"}));
    source.mElements.push_back(new SingleDataElementW(L"c"));
    std::unique_ptr<DataElement> copy(source.Duplicate());
    // The source is changed after the copy was made. A copy that shared its children would now
    // show z in place of a.
    static_cast<SingleDataElementW*>(static_cast<ListDataElement*>(source.mElements[0])->mElements[0])->mText = L"z";
    EXPECT_EQ(DescParserW::ElementToText(copy.get()), L"((a, b), c)");

    ListDataElement target;
    // The target starts with other contents of a different length, so leftovers of the old list
    // would show in the text.
    target.mElements.push_back(List({L"old", L"older", L"oldest"}));
    target = source;
    EXPECT_EQ(DescParserW::ElementToText(&target), L"((z, b), c)");
    // Assigning a list to itself, or to a list it holds, leaves whole trees.
    target = target;
    EXPECT_EQ(DescParserW::ElementToText(&target), L"((z, b), c)");
    // The right-hand side is part of the tree being replaced, so it has to be copied before the
    // target's old elements are freed.
    target = *static_cast<ListDataElement*>(target.mElements[0]);
    EXPECT_EQ(DescParserW::ElementToText(&target), L"(z, b)");
}

}  // namespace
