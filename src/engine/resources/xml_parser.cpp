// The XML pull parser: character readers for single bytes, UTF-8 and UTF-16, and the one-element
// state machine. A "/" makes a tag self-closing only when it stands unquoted directly before ">",
// so a "/" inside a quoted value (a path, a URL) is always part of the value.
#include "engine/resources/xml_parser.hpp"

#include <algorithm>
#include <utility>

#include "engine/support/strings.hpp"
#include "engine/resources/pak.hpp"

namespace Lyra {

namespace {

// What stands in for a character this build cannot hold as one code point.
constexpr wchar_t kReplacementChar = 0xFFFD;
// The top of the Unicode range. Four-byte and five-byte UTF-8 forms and misplaced UTF-16
// surrogates can compute values above it.
constexpr unsigned kMaxCodePoint = 0x10FFFF;

// The range from tab to carriage return also takes in newline, vertical tab and form feed. Unlike
// iswspace, the result does not depend on the locale.
bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Where the last character of a start tag went, so that a closing "/" can be taken back out.
enum class SlashTarget { None, Name, Key, Value };

// Scratch state for a single element. NextElement makes a new one for each element, so no quote or
// half-read attribute carries over.
struct ElementState {
    bool inQuote = false;
    // Whitespace was passed but not yet acted on. The next character decides whether it becomes
    // one space, separates attributes or means nothing; at the end of an element it is simply
    // dropped.
    bool pendingSpace = false;
    // Lets an empty quoted value count as finished: in a="" b the value is still empty when b
    // arrives.
    bool closingQuoteSeen = false;
    bool inAttributes = false;
    // Set once the "=" of the current attribute has been passed; until then characters go to key.
    bool inAttributeValue = false;
    std::wstring key;
    std::wstring value;
    SlashTarget slash = SlashTarget::None;
};

// Entities are decoded in the name and the value. A repeated name overwrites the earlier value,
// and both buffers are emptied for the next attribute.
void CommitAttribute(XMLElement* element, ElementState& state) {
    element->mAttributes[DecodeXmlEntities(state.key)] = DecodeXmlEntities(state.value);
    state.key.clear();
    state.value.clear();
}

// Puts one character where it belongs: the text or tag name, an attribute key or an attribute
// value. The first character outside a tag turns the element into Text.
void AddChar(XMLElement* element, ElementState& state, wchar_t c) {
    using Type = XMLElement::Type;
    if (element->mType == Type::None) element->mType = Type::Text;
    if (element->mType != Type::StartTag) {
        // A run of whitespace becomes one space, written only when more text follows, so " Hello
        // world " ends up as "Hello world".
        if (state.pendingSpace) {
            element->mValue += L' ';
            state.pendingSpace = false;
        }
        element->mValue += c;
        return;
    }
    if (state.pendingSpace) {
        // Whitespace alone does not end an attribute, since a = "x" is one attribute. A new one
        // starts after the tag name, after a key not followed by "=", or after a value that has
        // content or a closed quote. So "nopal ddsurface" gives two attributes with empty values.
        const bool startsNewAttribute =
            !state.inAttributes || (!state.inAttributeValue && c != L'=') ||
            (state.inAttributeValue && (!state.value.empty() || state.closingQuoteSeen));
        if (startsNewAttribute) {
            if (state.inAttributes) CommitAttribute(element, state);
            else state.inAttributes = true;
            state.inAttributeValue = false;
        }
        state.pendingSpace = false;
    }
    SlashTarget target;
    if (!state.inAttributes) {
        element->mValue += c;
        target = SlashTarget::Name;
    } else if (c == L'=' && !state.inQuote) {
        state.inAttributeValue = true;
        // The previous attribute's quote must not count here: in a="x" b= "y" the space after the
        // second "=" would otherwise end b before its value and make y a new key.
        state.closingQuoteSeen = false;
        return;
    } else if (state.inAttributeValue) {
        state.value += c;
        target = SlashTarget::Value;
    } else {
        state.key += c;
        target = SlashTarget::Key;
    }
    // A quoted "/" is not noted. In <a /> the slash starts a new key, so the target is Key; in <a
    // b="x"/> it lands at the end of the value.
    if (c == L'/' && !state.inQuote) state.slash = target;
}

}  // namespace

// One name of the section path, linked to the level around it. Sections share these levels, so
// copying a section into an element copies one pointer, and the copy stays valid after the parser
// has moved on.
struct XMLSection::Level {
    // The members must stay declared in the order outer, name, textLength, because the length is
    // worked out from the two already initialised. For "a/bc" the lengths are 1 and 1 + 1 + 2 = 4.
    Level(std::shared_ptr<Level> outerLevel, std::wstring levelName)
        : outer(std::move(outerLevel)),
          name(std::move(levelName)),
          textLength((outer ? outer->textLength + 1 : 0) + name.size()) {}
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Frees the outer levels that only this one holds one after another: left to their own
    // destructors they would free each other recursively, one stack frame per level of nesting.
    ~Level() {
        // The walk stops at a level that something else still holds, which will free it later.
        // Each level dropped on the way has already lost its outer, so its own destructor finds
        // nothing to walk.
        std::shared_ptr<Level> next = std::move(outer);
        while (next && next.use_count() == 1) next = std::move(next->outer);
    }

    std::shared_ptr<Level> outer;
    const std::wstring name;
    const std::size_t textLength;  // of the whole text up to and with this level
};

// Starts with a string of slashes and copies each name in so that it ends at its level's
// textLength. For "a/bc", bc goes to position 2 and a to 0, and position 1 keeps its slash.
std::wstring XMLSection::GetText() const {
    if (!mInnermost) return {};
    std::wstring text(mInnermost->textLength, L'/');
    for (const Level* level = mInnermost.get(); level; level = level->outer.get()) {
        std::copy(level->name.begin(), level->name.end(),
                  text.begin() + static_cast<std::ptrdiff_t>(level->textLength - level->name.size()));
    }
    return text;
}

// The reference is good only while that level lives, so use it before calling Leave. With no level
// open it refers to a lasting empty string.
const std::wstring& XMLSection::GetInnermost() const {
    static const std::wstring kNone;
    return mInnermost ? mInnermost->name : kNone;
}

// A name containing "/" adds one level per part: "x/y" adds x and then y, and one Leave takes off
// only y.
void XMLSection::Enter(const std::wstring& name) {
    if (!mInnermost && name.empty()) return;  // an empty name joined to nothing leaves nothing
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find(L'/', start);
        const std::size_t end = slash == std::wstring::npos ? name.size() : slash;
        mInnermost = std::make_shared<Level>(std::move(mInnermost), name.substr(start, end - start));
        if (slash == std::wstring::npos) return;
        start = slash + 1;
    }
}

// Needs an open level, since it reads through mInnermost; NextElement checks IsEmpty first.
void XMLSection::Leave() {
    // Copied, not moved out: an element returned earlier may share this level and still needs its
    // outer names.
    std::shared_ptr<Level> outer = mInnermost->outer;
    mInnermost = std::move(outer);
    // Cutting "/x" leaves the empty text, which must read as empty, not as one empty name.
    if (mInnermost && mInnermost->textLength == 0) mInnermost.reset();
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() { CloseInput(); }

// Can be called with nothing open. Both kinds of input are dropped, so a reopened parser never
// mixes a file with an old buffer.
void XMLParser::CloseInput() {
    if (mFile) PakClose(mFile);
    mFile = nullptr;
    mBuffer.clear();
    mBuffer.shrink_to_fit();
    mBufferPos = 0;
    mReadsBuffer = false;
    mPushedBack = {};  // characters taken back from a closed input must not reach the next one
}

// Only records the failure; the caller has to stop by returning false. A later text replaces an
// earlier one, unlike in ResourceManager::Fail.
void XMLParser::Fail(const std::wstring& text) {
    mHasFailed = true;
    mErrorText = text;
}

// Readies the parser for the first character of a new input. mFirstChar makes the UTF-8 and UTF-16
// readers look for a byte-order mark again.
void XMLParser::ResetState() {
    mSection = {};
    mLineNumber = 1;
    mHasFailed = false;
    mErrorText.clear();
    mFirstChar = true;
    mByteSwap = false;
    mPushedBack = {};
}

// Stores name and value as given, without the entity decoding that CommitAttribute does, and
// replaces a value of the same name.
void XMLParser::AddAttribute(XMLElement* element, const std::wstring& name, const std::wstring& value) {
    element->mAttributes[name] = value;
}

void XMLParser::BeginInput(const std::string& name, const unsigned char* lead, std::size_t leadLength) {
    // The length tests come first so that no byte past the end of a very short input is looked at.
    // Input without a mark goes to the byte reader.
    const bool utf16Mark =
        leadLength >= 2 && ((lead[0] == 0xFF && lead[1] == 0xFE) || (lead[0] == 0xFE && lead[1] == 0xFF));
    const bool utf8Mark = leadLength >= 3 && lead[0] == 0xEF && lead[1] == 0xBB && lead[2] == 0xBF;
    mCharReader = utf16Mark ? CharReader::Utf16 : utf8Mark ? CharReader::Utf8 : CharReader::Byte;
    mFilePath = name;
    ResetState();
}

bool XMLParser::OpenFile(const std::string& name) {
    CloseInput();  // a second open replaces the first input rather than leaking it
    mFile = PakOpen(name, "r");
    if (!mFile) {
        // Zero means that no line was reached, and ResourceManager::Fail then leaves the line out
        // of its message.
        mLineNumber = 0;
        Fail(L"Unable to open file " + ToWString(name));
        return false;
    }
    // The leading bytes choose the reader and are then read again by it from the start, since the
    // UTF-8 and UTF-16 readers take the mark themselves.
    unsigned char lead[3] = {};
    const int leadLength = PakRead(lead, 1, 3, mFile);
    PakSeek(mFile, 0, SEEK_SET);
    // A file shorter than three bytes passes its real count, and a negative result counts as none.
    BeginInput(name, lead, leadLength > 0 ? static_cast<std::size_t>(leadLength) : 0);
    return true;
}

void XMLParser::OpenBuffer(std::string bytes, const std::string& name) {
    CloseInput();
    mBuffer = std::move(bytes);
    mReadsBuffer = true;
    // Taken after the move, because the bytes now belong to mBuffer.
    const auto* lead = reinterpret_cast<const unsigned char*>(mBuffer.data());
    BeginInput(name, lead, std::min<std::size_t>(mBuffer.size(), 3));
}

// All or nothing: true means that count bytes were delivered.
bool XMLParser::ReadBytes(unsigned char* bytes, std::size_t count) {
    if (mFile) return PakRead(bytes, static_cast<int>(count), 1, mFile) == 1;
    // Comparing with what is left, not adding to the position, cannot overflow, as mBufferPos
    // never goes past the size.
    if (count > mBuffer.size() - mBufferPos) {
        mBufferPos = mBuffer.size();  // as a file read past its end, a short read consumes the rest
        return false;
    }
    mBuffer.copy(reinterpret_cast<char*>(bytes), count, mBufferPos);
    mBufferPos += count;
    return true;
}

bool XMLParser::ReadByteChar(wchar_t& c, bool& error) {
    error = false;
    unsigned char byte;
    if (!ReadByte(byte)) return false;
    // Each byte becomes the character of the same number, 0 to 255, so this reader never reports
    // an error.
    c = static_cast<wchar_t>(byte);
    return true;
}

bool XMLParser::ReadUtf16Char(wchar_t& c, bool& error) {
    error = false;  // malformed UTF-16 ends the input like the end of the file
    const auto readUnit = [this](unsigned& unit) {
        unsigned char bytes[2];
        if (!ReadBytes(bytes, 2)) return false;
        // The low byte comes first unless the mark showed the opposite order.
        unit = mByteSwap ? (bytes[0] << 8 | bytes[1]) : (bytes[1] << 8 | bytes[0]);
        return true;
    };
    unsigned unit;
    if (!readUnit(unit)) return false;
    if (mFirstChar) {
        mFirstChar = false;
        // The mark is read with the low byte first: bytes FF FE give 0xFEFF and keep that order,
        // while FE FF give 0xFFFE and turn swapping on. The mark is then replaced by the next
        // unit.
        if (unit == 0xFEFF || unit == 0xFFFE) {
            mByteSwap = unit == 0xFFFE;
            if (!readUnit(unit)) return false;
        }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        unsigned second;
        if (!readUnit(second) || second < 0xDC00 || second > 0xDFFF) return false;
        // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. If the first unit is DC00 or above, the sum is at least 0x110000 and the
        // replacement character is used.
        const unsigned codePoint = 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00);
        c = static_cast<wchar_t>(codePoint <= kMaxCodePoint ? codePoint : kReplacementChar);
        return true;
    }
    c = static_cast<wchar_t>(unit);
    return true;
}

bool XMLParser::ReadUtf8Char(wchar_t& c, bool& error) {
    for (;;) {
        // Assumed bad until proved otherwise, so the early returns below report an illegal
        // character; only a clean end of input or a finished character clears it.
        error = true;
        unsigned char lead;
        if (!ReadByte(lead)) {
            error = false;
            return false;
        }
        unsigned value;
        int length;
        if (lead < 0x80) {
            value = lead;
            length = 1;
        } else if (lead < 0xC0) {
            return false;
        } else if (lead < 0xE0) {
            value = lead & 0x1F;
            length = 2;
        } else if (lead < 0xF0) {
            value = lead & 0x0F;
            length = 3;
        } else if (lead < 0xF8) {
            value = lead & 0x07;
            length = 4;
        } else if (lead < 0xFC) {
            value = lead & 0x03;
            length = 5;
        } else {
            return false;
        }
        unsigned char second = 0;
        for (int i = 1; i < length; ++i) {
            unsigned char next;
            // Input that ends inside a sequence is an error too, unlike an end before its first
            // byte.
            if (!ReadByte(next) || next < 0x80 || next > 0xBF) return false;
            if (i == 1) second = next;
            // Each following byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            value = (value << 6) | (next & 0x3F);
        }
        // Refuses a value written with more bytes than it needs. With two bytes these are the
        // leads C0 and C1; with three, E0 followed by a byte below A0.
        const bool overlong = (length == 2 && (lead & 0x3E) == 0) ||
                              (length == 3 && (lead & 0x1F) == 0 && (second & 0x20) == 0) ||
                              (length == 4 && (lead & 0x0F) == 0 && (second & 0x30) == 0) ||
                              (length == 5 && (lead & 0x07) == 0 && (second & 0x38) == 0);
        if (overlong) return false;
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF) return false;
        const bool first = mFirstChar;
        mFirstChar = false;
        if (value == 0xFEFF && first) continue;  // the byte-order mark itself
        error = false;
        c = static_cast<wchar_t>(value <= kMaxCodePoint ? value : kReplacementChar);
        return true;
    }
}

// Characters that were pushed back come before new input, last pushed first. They are already
// decoded, so they skip the readers.
bool XMLParser::TakeChar(wchar_t& c) {
    if (!mPushedBack.empty()) {
        c = mPushedBack.top();
        mPushedBack.pop();
        return true;
    }
    // With no input open this is a plain end, not a failure.
    if (!mFile && !mReadsBuffer) return false;
    bool error = false;
    bool ok = false;
    switch (mCharReader) {
    case CharReader::Byte: ok = ReadByteChar(c, error); break;
    case CharReader::Utf8: ok = ReadUtf8Char(c, error); break;
    case CharReader::Utf16: ok = ReadUtf16Char(c, error); break;
    }
    if (!ok && error) Fail(L"Illegal Character");
    return ok;
}

// Returns one element per call. False means the end of the input or an error, and HasFailed tells
// which. The element is cleared and reused, so callers must copy what they want to keep.
bool XMLParser::NextElement(XMLElement* element) {
    using Type = XMLElement::Type;
    if (!element) return false;
    for (;;) {  // once more after each comment, which is never returned
        element->mType = Type::None;
        // Taken before the tag takes effect: a start tag carries the section around it, while an
        // end tag still carries the section it closes.
        element->mSection = mSection;
        element->mValue.clear();
        element->mAttributes.clear();
        element->mInstruction.clear();
        ElementState state;

        bool complete = false;
        while (!complete) {
            wchar_t c;
            if (!TakeChar(c)) {
                // Ending between elements is normal, and trailing whitespace leaves the type at
                // None; ending inside one is an error.
                if (element->mType != Type::None) Fail(L"Unexpected End of File");
                return false;
            }
            if (c == L'\n') ++mLineNumber;
            // The note lasts for one character only, so a "/" followed by anything but ">" no
            // longer closes the tag.
            const SlashTarget slashBefore = state.slash;
            state.slash = SlashTarget::None;

            if (element->mType == Type::Comment) {
                std::wstring& text = element->mInstruction;
                text += c;
                const std::size_t n = text.size();
                // The closing "-->" is collected with the text and then cut off. Quotes and "<"
                // have no meaning here, as this branch comes before their tests.
                if (c == L'>' && n >= 3 && text[n - 2] == L'-' && text[n - 3] == L'-') {
                    text.erase(n - 3);
                    complete = true;
                }
                continue;
            }
            if (element->mType == Type::Instruction) {
                // The name runs up to the first whitespace; that whitespace and all after it are
                // the instruction. <?xml version="1.0"?> gives the value "xml" and the rest, with
                // its leading space, in mInstruction.
                std::wstring& text = (!element->mInstruction.empty() || IsSpace(c))
                                         ? element->mInstruction
                                         : element->mValue;
                text += c;
                const std::size_t n = text.size();
                if (c == L'>' && n >= 2 && text[n - 2] == L'?') {
                    text.erase(n - 2);
                    complete = true;
                }
                continue;
            }

            if (c == L'"') {
                state.inQuote = !state.inQuote;
                // Quotes are part of plain text and are kept there, but inside a tag they only
                // delimit and are dropped.
                if (element->mType == Type::None || element->mType == Type::Text) AddChar(element, state, c);
                if (!state.inQuote) state.closingQuoteSeen = true;
            } else if (state.inQuote) {
                AddChar(element, state, c);
            } else if (c == L'<') {
                if (element->mType == Type::Text) {
                    // The "<" belongs to the next element, so it goes back for the next call to
                    // read.
                    mPushedBack.push(c);
                    complete = true;
                } else if (element->mType == Type::None) {
                    // Provisional: a following "/", "?" or "!--" changes the type.
                    element->mType = Type::StartTag;
                } else {
                    Fail(L"Unexpected '<'");
                    return false;
                }
            } else if (c == L'>') {
                if (element->mType == Type::StartTag) {
                    bool selfClosing = false;
                    std::wstring* withSlash = slashBefore == SlashTarget::Name    ? &element->mValue
                                              : slashBefore == SlashTarget::Key   ? &state.key
                                              : slashBefore == SlashTarget::Value ? &state.value
                                                                                  : nullptr;
                    // Only a "/" read last, unquoted, closes the tag.
                    if (withSlash) {
                        withSlash->pop_back();
                        selfClosing = true;
                    }
                    // Has to follow the removal of the slash, or the last key or value would be
                    // stored with it.
                    if (!state.key.empty()) CommitAttribute(element, state);
                    if (selfClosing) {
                        const std::wstring end = L"</" + element->mValue + L">";
                        // Pushed in reverse because the stack gives back the last one first. For
                        // <Image/> the next call then reads "</Image>" like any other end tag, and
                        // the section is left in the usual way.
                        for (auto it = end.rbegin(); it != end.rend(); ++it) mPushedBack.push(*it);
                    }
                    // The name is entered before its entities are decoded. End tags are compared
                    // undecoded too, so both sides match as written.
                    mSection.Enter(element->mValue);
                } else if (element->mType == Type::EndTag) {
                    if (mSection.IsEmpty()) {
                        Fail(L"Unexpected End");
                        return false;
                    }
                    const std::wstring& open = mSection.GetInnermost();
                    if (open != element->mValue) {
                        Fail(L"End '" + element->mValue + L"' Doesn't Match Start '" + open + L"'");
                        return false;
                    }
                    mSection.Leave();
                } else {
                    Fail(L"Unexpected '>'");
                    return false;
                }
                complete = true;
            } else if (c == L'/' && element->mType == Type::StartTag && element->mValue.empty()) {
                element->mType = Type::EndTag;
            } else if (c == L'?' && element->mType == Type::StartTag && element->mValue.empty()) {
                element->mType = Type::Instruction;
            } else if (IsSpace(c)) {
                if (!element->mValue.empty()) state.pendingSpace = true;
                // Whitespace after "!--" completes the mark, and what follows is gathered as a
                // comment.
                if (element->mType == Type::StartTag && element->mValue == L"!--") {
                    element->mType = Type::Comment;
                }
            } else if (c > L' ') {
                AddChar(element, state, c);
            } else {
                // Control characters other than whitespace end up here when they stand outside
                // quotes.
                Fail(L"Illegal Character");
                return false;
            }
        }

        if (!state.key.empty()) CommitAttribute(element, state);
        // Decoded only once the element is complete, so an entity that stands for "<" or ">" is
        // never taken for markup.
        element->mValue = DecodeXmlEntities(element->mValue);
        if (element->mType != Type::Comment) return true;
    }
}

}  // namespace Lyra
