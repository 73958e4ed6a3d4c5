// Reading an XML file for the framework: the engine's pull parser does the parsing, this front
// first brings the file's text into one form (declared code page or byte-order mark decoded,
// numeric character references resolved), and hands out names and texts as UTF-8.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tolva::lyra::xml {

// Our files nest a handful of levels. Deeper input is damaged or hostile: the tree reader
// recurses per level and every element carries the path of its ancestors, so without a bound a
// small file could overflow the stack or take minutes. A start tag inside this many open
// elements is a fault; the writers know it too, since what they write must read back.
constexpr int kDeepestNesting = 256;

struct InputElement {
    enum class Type { None = 0, StartTag = 1, EndTag = 2, Text = 3, Instruction = 4, Comment = 5 };

    Type type = Type::None;
    // Names of the enclosing open elements joined by "/" (for an end tag: still ending with the
    // element being closed).
    std::string section;
    // Tag name, text or instruction target.
    std::string value;
    // Ascending by name; names unique.
    std::vector<std::pair<std::string, std::string>> attributes;
    // A start tag cut short by a fault: it carries only the attributes read completely before
    // it, so that nothing before the fault is lost. The input ends after it.
    bool partial = false;
};

class InputFile {
public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens the file through the archive-aware file layer. False (error() says why) when it
    // cannot be opened or read.
    bool open(const std::string& path);
    // Takes bytes read elsewhere as the file's; `name` stands for the file in the parser's errors.
    void open_bytes(std::string bytes, const std::string& name);

    // The next element; false at the end of the input or at the first fault (then failed()).
    // A start tag that a fault cut short is still handed out (marked partial) when it holds
    // complete attributes; failed() is then already true.
    // An input that ends while elements are still open is a fault too: the file was cut.
    bool next(InputElement& element);

    bool failed() const;
    // The fault with its line: "line 12: Unexpected End of File".
    const std::string& error() const;
    // The line the input has reached (that of the last element's end), for a reader that finds
    // fault with what an element holds.
    int line() const;
    // Whether the file began with the UTF-8 byte-order mark.
    bool has_utf8_mark() const;
    // The file's bytes as read.
    const std::string& raw_bytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tolva::lyra::xml
