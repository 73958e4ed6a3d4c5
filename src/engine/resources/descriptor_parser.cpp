// Reading descriptor files: characters into commands (quotes, comment lines, line counting),
// commands into value trees, and the parameter conversions over the define table.
#include "engine/resources/descriptor_parser.hpp"

#include <memory>

#include "engine/support/strings.hpp"
#include "engine/resources/pak.hpp"

namespace Lyra {

namespace {

// Hands HandleCommand one command at a time and stops at the first that fails. A load decodes the
// whole text, ParseCommands cuts it into commands, and ParseLine has Tokenize build a command's
// tree before the call. Tokens keep their quotes in that tree, which is how the conversions later
// tell quoted text from a name to look up. Those conversions replace names through mDefines and
// give text, numbers or lists. Failure is a false return, in some cases with a message in mError,
// which the next load clears.
bool IsSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L','; }

// The file's characters: UTF-16 after a byte-order mark (a lone last byte is dropped), otherwise
// one character per byte with the byte's value as its code.
std::wstring DecodeDescriptorBytes(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    const bool littleEndian = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    const bool bigEndian = size >= 2 && data[0] == 0xFE && data[1] == 0xFF;
    // Each pair of bytes becomes one character, so a surrogate pair stays two. After FF FE the
    // bytes 41 00 give 0x41; after FE FF the same character is 00 41. A mark with nothing behind
    // it gives empty text.
    if (littleEndian || bigEndian) {
        text.reserve((size - 2) / 2);
        for (std::size_t i = 2; i + 1 < size; i += 2) {
            const unsigned unit = littleEndian ? (data[i] | (data[i + 1] << 8)) : ((data[i] << 8) | data[i + 1]);
            text.push_back(static_cast<wchar_t>(unit));
        }
    } else {
        text.reserve(size);
        for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    }
    return text;
}

}  // namespace

DescParserW::~DescParserW() = default;

// Returns false so that a failing method can set the message and leave in one statement. A later
// message replaces an earlier one.
bool DescParserW::Error(const std::wstring& text) {
    mError = text;
    return false;
}

// Names match in any case because the lookup is in upper case, so keys must be stored in upper
// case too. The element returned is the table's own; ResolveInto duplicates it before putting it
// in another list.
DataElement* DescParserW::LookupDefine(const std::wstring& name) {
    const auto found = mDefines.find(WStringToUpper(name));
    return found != mDefines.end() ? found->second : nullptr;
}

// A file that can't be opened gives false with mError left empty. An empty file holds no commands
// and succeeds.
bool DescParserW::LoadDescriptor(const std::string& path) {
    mCurrentLineNum = 0;
    mError.clear();
    PakFile* file = PakOpen(path, "rb");
    if (file == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    for (;;) {
        const int got = PakRead(chunk, 1, static_cast<int>(sizeof chunk), file);
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    PakClose(file);
    return LoadDescriptorBytes(bytes.data(), bytes.size());
}

bool DescParserW::LoadDescriptorBytes(const std::uint8_t* data, std::size_t size) {
    mCurrentLineNum = 0;
    mError.clear();
    const bool ok = ParseCommands(DecodeDescriptorBytes(data, size));
    // The command text and its line number hold only while commands are being handled; after the
    // load they are reset, on failure too, while mError stays for the caller.
    mCurrentLine.clear();
    mCurrentLineNum = 0;
    return ok;
}

// One round of the outer loop gathers one command into mCurrentLine. Carriage returns, blank
// lines, comment lines and the indentation of lines are dropped here; other newlines stay in the
// command, where Tokenize takes them as separators outside quotes.
bool DescParserW::ParseCommands(const std::wstring& text) {
    const std::size_t size = text.size();
    std::size_t i = 0;
    int linesCounted = 0;
    while (i < size) {
        mCurrentLine.clear();
        bool atLineStart = true;
        bool indented = false;
        bool inComment = false;
        bool singleQuoted = false;
        bool doubleQuoted = false;
        bool pendingBackslash = false;
        while (i < size) {
            const wchar_t c = text[i];
            if (c == L'\r') {
                ++i;
                continue;
            }
            if (inComment) {
                ++i;
                if (c == L'\n') {
                    ++linesCounted;
                    inComment = false;
                    atLineStart = true;
                    indented = false;
                }
                continue;
            }
            // Indentation must be known before the line's first real character is judged, since
            // that character decides whether the line continues the command or starts another. The
            // start of a command counts as a line start as well, so a # right after a closing
            // semicolon still opens a comment.
            if (atLineStart) {
                if (c == L' ' || c == L'\t') {
                    indented = true;
                    ++i;
                    continue;
                }
                if (c == L'\n') {
                    ++linesCounted;
                    indented = false;
                    ++i;
                    continue;
                }
                atLineStart = false;
                // The character stays for the next command, which starts with it.
                if ((mCommandEndFlags & END_AT_UNINDENTED_LINE) != 0 && !indented && !mCurrentLine.empty()) break;
                // Tested after the unindented-line break, so with that flag an unindented comment
                // first ends the command before it and is then skipped in the next round. An
                // indented one leaves the command open.
                if (c == L'#') {
                    inComment = true;
                    ++i;
                    continue;
                }
            }
            ++i;
            // Within quotes a backslash is held back one step so that the next character can
            // neither close the quotes nor end the command. Both are then stored, because Tokenize
            // does the actual unescaping.
            if (c == L'\\' && (singleQuoted || doubleQuoted) && !pendingBackslash) {
                pendingBackslash = true;
                continue;
            }
            if (!pendingBackslash) {
                if (c == L'\'' && !doubleQuoted) {
                    singleQuoted = !singleQuoted;
                } else if (c == L'"' && !singleQuoted) {
                    doubleQuoted = !doubleQuoted;
                } else if (c == L';' && !singleQuoted && !doubleQuoted && (mCommandEndFlags & END_AT_SEMICOLON) != 0) {
                    break;
                }
            }
            if (pendingBackslash) {
                mCurrentLine.push_back(L'\\');
                pendingBackslash = false;
            }
            if (mCurrentLine.empty()) mCurrentLineNum = linesCounted + 1;
            mCurrentLine.push_back(c);
            if (c == L'\n') {
                ++linesCounted;
                atLineStart = true;
                indented = false;
            }
        }
        if (!mCurrentLine.empty()) {
            if (!ParseLine(mCurrentLine)) return false;
            mCurrentLine.clear();
        }
    }
    return true;
}

bool DescParserW::ParseLine(const std::wstring& text) {
    ListDataElement command;
    std::size_t position = 0;
    mListDepth = 0;
    if (!Tokenize(text, &command, false, position)) return false;
    // Text of separators alone, such as a single comma, yields no elements and passes as nothing
    // to do.
    if (command.mElements.empty()) return true;
    if (command.mElements.front()->mIsList) return Error(L"Missing Command");
    return HandleCommand(&command);
}

// Calls itself for each nested list. The shared position lets the outer call go on just behind the
// closing bracket the inner one consumed. Brackets, commas and blanks within quotes are plain
// text.
bool DescParserW::Tokenize(const std::wstring& text, ListDataElement* list, bool inList, std::size_t& position) {
    bool singleQuoted = false;
    bool doubleQuoted = false;
    bool escaped = false;
    SingleDataElementW* token = nullptr;
    const auto append = [&](wchar_t c) {
        if (token == nullptr) {
            // A null token means the next character starts a new one. It goes into the list at
            // once, so an error return leaves no token outside the tree.
            token = new SingleDataElementW();
            list->mElements.push_back(token);
        }
        token->mText.push_back(c);
    };
    while (position < text.size()) {
        const wchar_t c = text[position++];
        if (escaped) {
            escaped = false;
            append(c);
        } else if (c == L'\\') {
            escaped = true;
        } else if (c == L'\'' && !doubleQuoted) {
            singleQuoted = !singleQuoted;
            append(c);
        } else if (c == L'"' && !singleQuoted) {
            doubleQuoted = !doubleQuoted;
            append(c);
        } else if (singleQuoted || doubleQuoted) {
            append(c);
        } else if (c == L')') {
            if (inList) return true;
            return Error(L"Unexpected List End");
        } else if (c == L'(') {
            // A list must be set off from the text before it: a(b) is an error, while a (b) gives
            // a token and a list.
            if (token != nullptr) return Error(L"Unexpected List Start");
            // Bounds the recursion, so deeply nested input ends in an error instead of exhausting
            // the stack.
            if (mListDepth >= kMaxListDepth) return Error(L"Lists Nested Too Deeply");
            auto* sublist = new ListDataElement();
            list->mElements.push_back(sublist);
            ++mListDepth;
            const bool ok = Tokenize(text, sublist, true, position);
            --mListDepth;
            if (!ok) return false;
        } else if (IsSeparator(c)) {
            token = nullptr;
        } else {
            append(c);
        }
    }
    if (singleQuoted) return Error(L"Unterminated Single Quotes");
    if (doubleQuoted) return Error(L"Unterminated Double Quotes");
    if (inList) return Error(L"Unterminated List");
    return true;
}

// Looks at the first character only, so -x counts as a literal just as -1 does, and neither is
// looked up by ResolveInto.
bool DescParserW::IsLiteral(const std::wstring& token) {
    if (token.empty()) return false;
    const wchar_t c = token.front();
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'\'' || c == L'"';
}

std::wstring DescParserW::Unquote(const std::wstring& token) {
    if (token.empty() || (token.front() != L'\'' && token.front() != L'"')) return token;
    const wchar_t quote = token.front();
    // The enclosing quotes go first, so that a doubled quote next to them still stands for one
    // and a pair of quotes alone is the empty text.
    std::size_t end = token.size();
    if (end > 1 && token.back() == quote) --end;
    std::wstring result;
    result.reserve(end);
    for (std::size_t i = 1; i < end;) {
        if (token[i] != quote) {
            result.push_back(token[i++]);
            continue;
        }
        std::size_t run = 0;
        while (i < end && token[i] == quote) {
            ++run;
            ++i;
        }
        // A run of n quotes gives n - 1. For the token "a""b" the outer quotes are gone by now,
        // and the inner pair leaves one: a"b. Quotes of the other kind are copied as they are.
        result.append(run - 1, quote);
    }
    return result;
}

bool DescParserW::ResolveValues(const ListDataElement& source, ListDataElement& destination) {
    // Starts at 1 for the outer list itself, to agree with CountTokens: (1, (2, 3)) comes to 5
    // either way, two lists and three items.
    std::size_t tokens = 1;
    return ResolveInto(source, destination, tokens);
}

bool DescParserW::ResolveInto(const ListDataElement& source, ListDataElement& destination, std::size_t& tokens) {
    // The destination is emptied before the source is read, so the two must be different lists.
    // After a failure it holds the items resolved so far.
    destination.Clear();
    for (const DataElement* element : source.mElements) {
        if (element == nullptr) continue;
        const DataElement* value = element;
        if (!element->mIsList) {
            const std::wstring& text = static_cast<const SingleDataElementW*>(element)->mText;
            if (!text.empty() && text.front() != L'\'' && text.front() != L'"' && !IsLiteral(text)) {
                value = LookupDefine(text);
                if (value == nullptr) return Error(L"Unable to Dereference \"" + text + L"\"");
            }
        }
        // Counted before the copy is made, so that an oversized value is never built; a list of the
        // command's own counts itself here and its items as they are resolved.
        const bool ownList = value == element && element->mIsList;
        tokens += ownList ? 1 : CountTokens(value);
        // Without this limit, defines that each hold the previous one twice would double in size
        // at every step. The count runs across nested lists, as they share it.
        if (tokens > kMaxValueTokens) return Error(L"Value Too Large");
        if (value != element) {
            // The define's value is copied as it stands; names inside it are not looked up again.
            destination.mElements.push_back(value->Duplicate());
        } else if (element->mIsList) {
            auto* sublist = new ListDataElement();
            destination.mElements.push_back(sublist);
            if (!ResolveInto(static_cast<const ListDataElement&>(*element), *sublist, tokens)) return false;
        } else {
            const std::wstring& text = static_cast<const SingleDataElementW*>(element)->mText;
            const bool quoted = text.empty() || text.front() == L'\'' || text.front() == L'"';
            destination.mElements.push_back(quoted ? new SingleDataElementW(Unquote(text)) : element->Duplicate());
        }
    }
    return true;
}

std::size_t DescParserW::CountTokens(const DataElement* element) {
    if (element == nullptr) return 0;
    if (!element->mIsList) return 1;
    std::size_t count = 1;
    for (const DataElement* item : static_cast<const ListDataElement*>(element)->mElements) count += CountTokens(item);
    return count;
}

// Unlike ResolveInto, an unknown name is no error here and stands for its own text. Quoted text is
// looked up with its quotes on, so "red" does not match a define called RED.
bool DescParserW::ToString(const DataElement* element, std::wstring& out) {
    out.clear();
    if (element == nullptr || element->mIsList) return false;
    const std::wstring& text = static_cast<const SingleDataElementW*>(element)->mText;
    if (const DataElement* value = LookupDefine(text)) {
        if (value->mIsList) return false;
        out = Unquote(static_cast<const SingleDataElementW*>(value)->mText);
        return true;
    }
    out = Unquote(text);
    return true;
}

// Takes a list written in place or the name of a define that holds one. The result must be flat:
// an item that is itself a list fails the call and empties out.
bool DescParserW::ToStringVector(const DataElement* element, std::vector<std::wstring>& out) {
    out.clear();
    if (element == nullptr) return false;
    ListDataElement resolved;
    const ListDataElement* items = nullptr;
    if (element->mIsList) {
        if (!ResolveValues(static_cast<const ListDataElement&>(*element), resolved)) return false;
        items = &resolved;
    } else {
        const std::wstring& name = static_cast<const SingleDataElementW*>(element)->mText;
        const DataElement* value = LookupDefine(name);
        if (value == nullptr) return Error(L"Unable to Dereference \"" + name + L"\"");
        if (!value->mIsList) return false;
        items = static_cast<const ListDataElement*>(value);
    }
    for (const DataElement* item : items->mElements) {
        if (item == nullptr || item->mIsList) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElementW*>(item)->mText);
    }
    return true;
}

// A single token works only as the name of a define holding a list; otherwise the call fails
// without setting a message and leaves out untouched.
bool DescParserW::ToList(const DataElement* element, ListDataElement& out) {
    if (element == nullptr) return false;
    if (element->mIsList) return ResolveValues(static_cast<const ListDataElement&>(*element), out);
    const DataElement* value = LookupDefine(static_cast<const SingleDataElementW*>(element)->mText);
    if (value == nullptr || !value->mIsList) return false;
    out = static_cast<const ListDataElement&>(*value);
    return true;
}

bool DescParserW::ToIntVector(const DataElement* element, std::vector<int>& out) {
    out.clear();
    std::vector<std::wstring> texts;
    if (!ToStringVector(element, texts)) return false;
    for (const std::wstring& text : texts) {
        int value = 0;
        // The first text that is no number ends the call, with the numbers before it still in out,
        // so out counts only when the result is true.
        if (!WStringToInt(text, value)) return false;
        out.push_back(value);
    }
    return true;
}

bool DescParserW::ToDoubleVector(const DataElement* element, std::vector<double>& out) {
    out.clear();
    std::vector<std::wstring> texts;
    if (!ToStringVector(element, texts)) return false;
    for (const std::wstring& text : texts) {
        double value = 0.0;
        // Fails in the same way as ToIntVector, keeping the values converted before the bad one.
        if (!WStringToDouble(text, value)) return false;
        out.push_back(value);
    }
    return true;
}

// Writes the tree back in list form, for instance (a, (b, c)), with token text as stored,
// including quotes it still has. An empty list gives () and a null item leaves its place empty.
std::wstring DescParserW::ElementToText(const DataElement* element) {
    if (element == nullptr) return std::wstring();
    if (!element->mIsList) return static_cast<const SingleDataElementW*>(element)->mText;
    std::wstring text = L"(";
    bool first = true;
    for (const DataElement* item : static_cast<const ListDataElement*>(element)->mElements) {
        if (!first) text += L", ";
        first = false;
        text += ElementToText(item);
    }
    return text + L")";
}

}  // namespace Lyra
