// The framework's XML input over the engine's parser. The parser knows only named entities and
// one byte-order mark per input, so the file's text is first decoded and its numeric references
// resolved (xml_prepare), then handed to the parser in memory as UTF-8 behind its mark.
#include "lyra/xml_input.hpp"

#include <cstdio>
#include <utility>

#include "engine/resources/pak.hpp"
#include "engine/resources/xml_parser.hpp"
#include "lyra/xml_prepare.hpp"
#include "platform/codepage.hpp"

namespace tolva::lyra::xml {
namespace {

// Configuration and data files are small; anything near this is not one of ours.
constexpr long kLargestFile = 256L << 20;

bool read_whole_file(const std::string& path, std::string& bytes, std::string& error) {
    PakFile* file = PakOpen(path, "rb");
    if (!file) {
        error = "Unable to open file " + path;
        return false;
    }
    bool ok = PakSeek(file, 0, SEEK_END) == 0;
    const long size = ok ? PakTell(file) : -1;
    ok = ok && size >= 0 && size <= kLargestFile && PakSeek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = size == 0 || PakRead(bytes.data(), 1, static_cast<int>(size), file) == static_cast<int>(size);
    }
    PakClose(file);
    if (!ok) error = size > kLargestFile ? "File too large: " + path : "Unable to read file " + path;
    return ok;
}

// Chooses the parser's UTF-8 reader: without it the parser reads one character per byte.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

struct InputFile::Impl {
    Lyra::XMLParser parser;
    std::string raw;
    PreparedText prepared;
    std::string error;
    bool opened = false;
    bool failed = false;
    int open_elements = 0;
};

InputFile::InputFile() : impl_(std::make_unique<Impl>()) {}
InputFile::~InputFile() = default;

bool InputFile::open(const std::string& path) {
    std::string bytes;
    if (!read_whole_file(path, bytes, impl_->error)) return false;
    open_bytes(std::move(bytes), path);
    return true;
}

void InputFile::open_bytes(std::string bytes, const std::string& name) {
    Impl& s = *impl_;
    s.raw = std::move(bytes);
    s.prepared = prepare_xml_text(s.raw);
    s.parser.OpenBuffer(kUtf8Mark + std::move(s.prepared.utf8), name);  // the parser keeps the text
    s.opened = true;
}

bool InputFile::next(InputElement& element) {
    Impl& s = *impl_;
    if (!s.opened || s.failed) return false;
    Lyra::XMLElement parsed;
    // The parser's names and texts are whole code points (its readers never yield a surrogate or
    // a value beyond U+10FFFF), so the platform's shorthand converts them without loss.
    const auto hand_out = [&](bool partial) {
        element.type = static_cast<InputElement::Type>(parsed.mType);
        element.section = platform::wide_to_utf8(parsed.mSection.GetText());
        element.value = platform::wide_to_utf8(parsed.mValue);
        element.attributes.clear();
        for (const auto& [name, value] : parsed.mAttributes) {
            element.attributes.emplace_back(platform::wide_to_utf8(name), platform::wide_to_utf8(value));
        }
        element.partial = partial;
    };
    if (s.parser.NextElement(&parsed)) {
        if (parsed.mType == Lyra::XMLElement::Type::StartTag && s.open_elements == kDeepestNesting) {
            s.failed = true;
            s.error = "line " + std::to_string(s.parser.GetLineNumber()) + ": Elements nested too deeply";
            return false;
        }
        hand_out(false);
        if (parsed.mType == Lyra::XMLElement::Type::StartTag) ++s.open_elements;
        if (parsed.mType == Lyra::XMLElement::Type::EndTag) --s.open_elements;
        return true;
    }
    // The end of the input. A fault in the file's bytes cut the text the parser saw, so the
    // parser's complaint about the sudden end is a consequence; any other complaint of its came
    // first.
    const std::wstring parser_error = s.parser.GetErrorText();
    const bool cut_by_parser = s.parser.HasFailed() && parser_error == L"Unexpected End of File";
    if (s.parser.HasFailed() && !(cut_by_parser && !s.prepared.fault.empty())) {
        s.failed = true;
        s.error =
            "line " + std::to_string(s.parser.GetLineNumber()) + ": " + platform::wide_to_utf8(parser_error);
    } else if (!s.prepared.fault.empty()) {
        s.failed = true;
        s.error = "line " + std::to_string(s.prepared.fault_line) + ": " + s.prepared.fault;
    } else if (s.open_elements > 0) {
        // The parser accepts an input that stops between elements; for us that is a cut file.
        s.failed = true;
        s.error = "line " + std::to_string(s.parser.GetLineNumber()) + ": Unexpected End of File";
    }
    // The parser keeps in the element the attributes it had finished when the input stopped.
    if (s.failed && parsed.mType == Lyra::XMLElement::Type::StartTag && !parsed.mAttributes.empty()) {
        hand_out(true);
        return true;
    }
    return false;
}

bool InputFile::failed() const { return impl_->failed; }
const std::string& InputFile::error() const { return impl_->error; }
int InputFile::line() const { return impl_->parser.GetLineNumber(); }
bool InputFile::has_utf8_mark() const { return impl_->prepared.had_utf8_mark; }
const std::string& InputFile::raw_bytes() const { return impl_->raw; }

}  // namespace tolva::lyra::xml
