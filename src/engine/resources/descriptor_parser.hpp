// The descriptor-file parser: splits a text file of commands (";"-ended, "#" comment lines,
// quoted texts, parenthesised lists; one byte per character or UTF-16 with a byte-order mark) into
// value trees, hands each command to a subclass, and keeps the table of defined names with the
// conversions command handlers read their parameters with. Files come through the archive file
// system; the values are those of descriptor_values.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/resources/descriptor_values.hpp"

namespace Lyra {

class DescParserW {
public:
    // Bits of mCommandEndFlags.
    enum { END_AT_SEMICOLON = 1, END_AT_UNINDENTED_LINE = 2 };
    // Lists nest at most this deep; deeper text is refused instead of exhausting the stack.
    static constexpr int kMaxListDepth = 64;
    // Values made of other values grow with every line that doubles them; one resolved value, and
    // all defined values together, hold at most this many tokens and lists (a real font's longest
    // list, its image map, has about five per character).
    static constexpr std::size_t kMaxValueTokens = 16384;
    static constexpr std::size_t kMaxDefineTableTokens = 131072;

    DescParserW() = default;
    DescParserW(const DescParserW&) = delete;
    DescParserW& operator=(const DescParserW&) = delete;

    // ---- virtual operations, in their table order ----
    // Records the text as the last error; always false. Every failure below comes through here.
    virtual bool Error(const std::wstring& text);
    // The value bound to the upper-cased name, or null.
    virtual DataElement* LookupDefine(const std::wstring& name);
    // One command: its first element is the command-name token. False stops the file.
    virtual bool HandleCommand(ListDataElement* command) = 0;
    // Frees the define table but not its values, which belong to the subclass.
    virtual ~DescParserW();

    // True when the whole file was read and every command succeeded; false without a message when
    // the file cannot be opened.
    bool LoadDescriptor(const std::string& path);
    // The same over a file's bytes already in memory.
    bool LoadDescriptorBytes(const std::uint8_t* data, std::size_t size);
    // One command's text: tokenized, then handed to HandleCommand; an empty command succeeds.
    bool ParseLine(const std::wstring& text);
    // Appends the tokens and lists of text from position on to list; stops after the ")" that
    // closes the list when inList.
    bool Tokenize(const std::wstring& text, ListDataElement* list, bool inList, std::size_t& position);

    // ---- conversions for command handlers ----
    // Starts with a digit, a sign or a quote.
    static bool IsLiteral(const std::wstring& token);
    // Without the enclosing quote characters q; a run of n q's between them stands for n - 1.
    static std::wstring Unquote(const std::wstring& token);
    // Copies source into destination with quoted tokens unquoted, literals kept and names replaced
    // by copies of their values; an unbound name fails, and so does a result of more than
    // kMaxValueTokens tokens and lists.
    bool ResolveValues(const ListDataElement& source, ListDataElement& destination);
    // The tokens and lists a value holds, itself included (0 for null).
    static std::size_t CountTokens(const DataElement* element);
    bool ToString(const DataElement* element, std::wstring& out);
    bool ToStringVector(const DataElement* element, std::vector<std::wstring>& out);
    bool ToList(const DataElement* element, ListDataElement& out);
    bool ToIntVector(const DataElement* element, std::vector<int>& out);
    bool ToDoubleVector(const DataElement* element, std::vector<double>& out);
    // A token's text; a list as "(" + items joined by ", " + ")".
    static std::wstring ElementToText(const DataElement* element);

    int mCommandEndFlags = END_AT_SEMICOLON;
    std::wstring mError;
    // 1-based line of the current command's first character; 0 outside a load.
    int mCurrentLineNum = 0;
    std::wstring mCurrentLine;
    // Upper-case names to values the subclass owns.
    std::map<std::wstring, DataElement*> mDefines;

private:
    bool ParseCommands(const std::wstring& text);
    bool ResolveInto(const ListDataElement& source, ListDataElement& destination, std::size_t& tokens);
    int mListDepth = 0;
};

}  // namespace Lyra
