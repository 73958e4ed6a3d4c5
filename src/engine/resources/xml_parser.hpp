// A pull parser for the engine's XML files, read through the archive file system or from bytes
// already in memory: each call yields the next start tag (with its attributes), end tag, text or
// processing instruction, while the parser checks that end tags match and keeps the path of open
// elements. Comments are dropped.
// It reads its own small subset of XML: no DTD, CDATA, namespaces or numeric references.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <stack>
#include <string>

struct PakFile;

namespace Lyra {

// The names of open elements joined by "/". Copies share the levels they have in common, so every
// element can carry the path at its own depth for the cost of a reference count, where copying the
// text would cost the whole path per element and the square of the depth per file. Only GetText
// walks the whole path.
class XMLSection {
public:
    std::wstring GetText() const;
    bool IsEmpty() const { return !mInnermost; }
    // The text after the last "/" (all of it when there is none).
    const std::wstring& GetInnermost() const;

    // Appends "/" and the name, or makes the name the whole text when it was empty.
    void Enter(const std::wstring& name);
    // Cuts the text at its last "/" (to nothing when there is none). It must not be empty.
    void Leave();

private:
    // One "/"-separated part of the text. A name holding "/" enters as several, so that an end tag
    // closes exactly what a cut at the last "/" of the text would leave open.
    struct Level;
    std::shared_ptr<Level> mInnermost;  // null exactly when the text is empty
};

struct XMLElement {
    enum class Type { None = 0, StartTag = 1, EndTag = 2, Text = 3, Instruction = 4, Comment = 5 };

    Type mType = Type::None;
    // The open elements joined by "/" when this element began: a start tag's parent path, an end
    // tag's path that still ends with it, a text's enclosing path.
    XMLSection mSection;
    // Tag name, text, or an instruction's target, entity-decoded.
    std::wstring mValue;
    // The rest of an instruction after its target, as read.
    std::wstring mInstruction;
    // A start tag's attributes, names and values entity-decoded; a repeated name keeps its last value.
    std::map<std::wstring, std::wstring> mAttributes;
};

class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens the file and picks the character reader from its byte-order mark: FF FE or FE FF
    // UTF-16, EF BB BF UTF-8, otherwise one byte per character (so a single-byte code page
    // reaches the reader byte for byte).
    bool OpenFile(const std::string& name);
    // Parses a copy of the bytes exactly as OpenFile parses a file's bytes (same reader choice,
    // same elements, same errors); `name` only stands for them in GetFilePath. Either call
    // replaces whatever input was open before.
    void OpenBuffer(std::string bytes, const std::string& name);
    // True when an element was read into *element; false at the end and on failure.
    bool NextElement(XMLElement* element);

    bool HasFailed() const { return mHasFailed; }
    std::wstring GetErrorText() const { return mErrorText; }
    int GetLineNumber() const { return mLineNumber; }
    std::string GetFilePath() const { return mFilePath; }

protected:
    enum class CharReader { Byte, Utf8, Utf16 };

    // Which reader OpenFile or OpenBuffer chose.
    CharReader GetCharReader() const { return mCharReader; }

    void Fail(const std::wstring& text);
    void ResetState();
    static void AddAttribute(XMLElement* element, const std::wstring& name, const std::wstring& value);

    // Each gives false when no character was produced; error then tells malformed input from the
    // end of the file.
    bool ReadByteChar(wchar_t& c, bool& error);
    bool ReadUtf8Char(wchar_t& c, bool& error);
    bool ReadUtf16Char(wchar_t& c, bool& error);

private:
    void CloseInput();
    // Everything an open does once its input is in place: the reader from the leading bytes, the
    // name, and a fresh parse state.
    void BeginInput(const std::string& name, const unsigned char* lead, std::size_t leadLength);
    bool TakeChar(wchar_t& c);
    // All of count bytes, or false (the input then stands at its end).
    bool ReadBytes(unsigned char* bytes, std::size_t count);
    bool ReadByte(unsigned char& byte) { return ReadBytes(&byte, 1); }

    std::string mFilePath;
    std::wstring mErrorText;
    int mLineNumber = 0;
    // The input: an open file, or bytes handed over in memory while mReadsBuffer.
    PakFile* mFile = nullptr;
    std::string mBuffer;
    std::size_t mBufferPos = 0;
    bool mReadsBuffer = false;
    bool mHasFailed = false;
    std::stack<wchar_t> mPushedBack;
    XMLSection mSection;
    CharReader mCharReader = CharReader::Utf8;
    bool mFirstChar = false;
    bool mByteSwap = false;
};

}  // namespace Lyra
