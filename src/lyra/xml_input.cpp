// The framework's XML input over the engine's parser. The parser reads a file by name and knows
// only named entities, so the file's text is first decoded and its numeric references resolved
// (xml_prepare), written as UTF-8 with a byte-order mark to a private temporary file, and parsed
// from there; the temporary name is removed as soon as the parser holds the file open.
#include "lyra/xml_input.hpp"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/resources/pak.hpp"
#include "engine/resources/xml_parser.hpp"
#include "lyra/xml_prepare.hpp"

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

std::string to_utf8(const std::wstring& wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        auto c = static_cast<std::uint32_t>(wide[i]);
        // A character beyond the 16-bit range may arrive as a surrogate pair.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            const auto low = static_cast<std::uint32_t>(wide[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Creates a new file that no one else has (exclusive creation) and fills it.
bool write_private_file(const std::string& bytes, std::string& path, std::string& error) {
    static std::atomic<unsigned> sequence{0};
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
        error = "No temporary folder: " + ec.message();
        return false;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = "zarvok-xml-" + std::to_string(random()) + "-" + std::to_string(sequence++) + ".xml";
        path = (folder / name).string();
        std::FILE* file = std::fopen(path.c_str(), "wbx");
        if (!file) continue;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        const bool closed = std::fclose(file) == 0;
        if (written && closed) return true;
        std::remove(path.c_str());
        error = "Cannot write a temporary file in " + folder.string();
        return false;
    }
    error = "Cannot create a temporary file in " + folder.string();
    return false;
}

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
    Impl& s = *impl_;
    if (!read_whole_file(path, s.raw, s.error)) return false;
    s.prepared = prepare_xml_text(s.raw);
    std::string temporary;
    if (!write_private_file("\xEF\xBB\xBF" + s.prepared.utf8, temporary, s.error)) return false;
    const bool parsing = s.parser.OpenFile(temporary);
    std::remove(temporary.c_str());
    if (!parsing) {
        s.error = "Unable to parse file " + path + ": " + to_utf8(s.parser.GetErrorText());
        return false;
    }
    s.opened = true;
    return true;
}

bool InputFile::next(InputElement& element) {
    Impl& s = *impl_;
    if (!s.opened || s.failed) return false;
    Lyra::XMLElement parsed;
    const auto hand_out = [&](bool partial) {
        element.type = static_cast<InputElement::Type>(parsed.mType);
        element.section = to_utf8(parsed.mSection);
        element.value = to_utf8(parsed.mValue);
        element.attributes.clear();
        for (const auto& [name, value] : parsed.mAttributes) element.attributes.emplace_back(to_utf8(name), to_utf8(value));
        element.partial = partial;
    };
    if (s.parser.NextElement(&parsed)) {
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
        s.error = "line " + std::to_string(s.parser.GetLineNumber()) + ": " + to_utf8(parser_error);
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
bool InputFile::has_utf8_mark() const { return impl_->prepared.had_utf8_mark; }
const std::string& InputFile::raw_bytes() const { return impl_->raw; }

}  // namespace tolva::lyra::xml
