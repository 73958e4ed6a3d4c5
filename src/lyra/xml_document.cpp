// Reading a document tree through the framework's XML input, path lookups and edits, and the
// indented writer.
#include "lyra/xml_document.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cwctype>

#include "lyra/raise.hpp"
#include "lyra/xml_input.hpp"
#include "platform/atomic_file.hpp"
#include "platform/codepage.hpp"
#include "platform/paths.hpp"

namespace tolva::lyra::xml {
namespace {

constexpr const char* kLineEnd = "\r\n";

std::vector<std::string_view> split_segments(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            segments.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return segments;
}

NodePtr first_named(const std::vector<NodePtr>& list, std::string_view name) {
    for (const NodePtr& node : list) {
        if (node->name == name) return node;
    }
    return nullptr;
}

// Why an element the reader handed out could not be written back as it was read, or nothing.
std::string unwritable_name_in(const InputElement& element) {
    if (!is_writable_name(element.value)) return "the element name \"" + element.value + "\" cannot be stored";
    for (const auto& [name, value] : element.attributes) {
        if (!is_writable_name(name)) return "the attribute name \"" + name + "\" cannot be stored";
    }
    return {};
}

// Reads one node's content up to its end tag. The start tag has been read already. A name that
// could not be written back ends the reading (with `fault` saying where): the next save would
// lose that node, or write a file that does not load, so it is damage like a parse fault.
void read_children(InputFile& input, Node& parent, std::string& fault) {
    InputElement element;
    while (input.next(element)) {
        switch (element.type) {
            case InputElement::Type::StartTag: {
                const std::string unwritable = unwritable_name_in(element);
                if (!unwritable.empty()) {
                    fault = "line " + std::to_string(input.line()) + ": " + unwritable;
                    return;
                }
                auto child = std::make_shared<Node>();
                child->name = element.value;
                for (auto& [name, value] : element.attributes) child->attributes[name] = platform::utf8_to_wide(value);
                parent.children.push_back(child);
                read_children(input, *child, fault);
                if (!fault.empty()) return;
                break;
            }
            case InputElement::Type::Text:
                parent.text = platform::utf8_to_wide(element.value);
                break;
            case InputElement::Type::EndTag:
                return;
            default:
                break;
        }
    }
}

// Element text is read with its white space folded: runs become one space and both ends are
// trimmed. A space that this would drop is written as a reference, which the reader keeps, so
// saved text reads back as it was.
std::string text_with_kept_spaces(const std::string& escaped) {
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const bool dropped_by_reader =
            escaped[i] == ' ' && (i == 0 || i + 1 == escaped.size() || escaped[i - 1] == ' ');
        if (dropped_by_reader) out += "&#32;";
        else out += escaped[i];
    }
    return out;
}

// What stands in for a character that no file carries back to the reader.
constexpr wchar_t kReplacementCharacter = 0xFFFD;

// Characters the reader refuses wherever they stand: NUL (in a UTF-8 file), the two
// noncharacters and the surrogates (in the parser), and values beyond the last code point.
bool is_never_readable(wchar_t c) {
    const auto code = static_cast<std::uint32_t>(c);
    return code == 0 || code == 0xFFFE || code == 0xFFFF || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF;
}

// An attribute value as the reader takes it back: between its quotes anything else is read as it
// stands. Sets `replaced` when a character had to be replaced.
std::string value_as_written(const std::wstring& value, FileEncoding encoding, bool& replaced) {
    std::wstring kept = value;
    for (wchar_t& c : kept) {
        if (is_never_readable(c)) {
            c = kReplacementCharacter;
            replaced = true;
        }
    }
    return file_text(platform::wide_to_utf8(kept), encoding);
}

// Element text as the reader takes it back. Only spaces and line feeds among the white space
// characters read back as themselves: the reader folds tabs, carriage returns, vertical tabs and
// form feeds however they are written (a reference to one arrives as the character itself, and
// no entity stands for it), so each is written as the space it would read back as. The other
// control characters the reader refuses in text; they are replaced like those it refuses
// everywhere. What a save wrote then loads as a document that writes the same bytes again.
std::string text_as_written(const std::wstring& text, FileEncoding encoding, bool& replaced) {
    std::wstring kept = text;
    for (wchar_t& c : kept) {
        if (c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f') {
            c = L' ';
        } else if ((c >= 0 && c < L' ' && c != L'\n') || is_never_readable(c)) {
            c = kReplacementCharacter;
            replaced = true;
        }
    }
    return encode_for_file(text_with_kept_spaces(escape_markup(platform::wide_to_utf8(kept))), encoding);
}

void log_replaced_characters(const Node& node) {
    log_error_("XML document: the element \"" + node.name +
               "\" holds characters that no file can carry back; they are written as U+FFFD");
}

// Whether the node can be written at that depth (0 for the top level): its name must read back,
// and the reader must take it that deep.
bool can_write(const Node& node, int depth) { return depth < kDeepestNesting && is_writable_name(node.name); }

// can_write, and a node that cannot be written is logged: it is left out, with what it holds,
// and the file then still loads, without it.
bool can_write_else_log(const Node& node, int depth) {
    if (can_write(node, depth)) return true;
    if (depth >= kDeepestNesting) {
        log_error_("XML document: the element \"" + node.name + "\" is nested too deeply to be read; it is left out");
    } else {
        log_error_("XML document: the element name \"" + node.name + "\" cannot be written; the element is left out");
    }
    return false;
}

void write_node(std::string& out, const Node& node, int depth, FileEncoding encoding) {
    const std::string indent(2 * depth, ' ');
    const std::string name = encode_for_file(node.name, encoding);
    out += indent + "<" + name;
    bool has_attributes = false;
    bool replaced = false;
    for (const auto& [attribute, value] : node.attributes) {
        if (!is_writable_name(attribute)) {
            log_error_("XML document: the attribute name \"" + attribute + "\" of the element \"" + node.name +
                       "\" cannot be written; the attribute is left out");
            continue;
        }
        if (!has_attributes) out += kLineEnd;
        has_attributes = true;
        out += indent + "  " + encode_for_file(attribute, encoding) + "=\"" +
               value_as_written(value, encoding, replaced) + "\"" + kLineEnd;
    }
    if (has_attributes) out += indent;
    if (replaced) log_replaced_characters(node);
    // Children left out must not leave an open and an end tag around nothing, which would read
    // back as an empty node and be written shorter the next time.
    const bool empty = node.text.empty() && std::none_of(node.children.begin(), node.children.end(),
                                                         [&](const NodePtr& child) { return can_write(*child, depth + 1); });
    if (empty) out += "/";
    out += ">";
    for (const NodePtr& child : node.children) {
        if (!can_write_else_log(*child, depth + 1)) continue;
        out += kLineEnd;
        write_node(out, *child, depth + 1, encoding);
    }
    if (empty) return;
    if (!node.text.empty()) {
        out += kLineEnd;
        bool replaced_in_text = false;
        out += indent + "  " + text_as_written(node.text, encoding, replaced_in_text);
        if (replaced_in_text) log_replaced_characters(node);
    }
    out += kLineEnd;
    out += indent + "</" + name + ">";
}

}  // namespace

const Attribute* Node::find_attribute(const std::string& attribute_name) const {
    const auto found = attributes.find(attribute_name);
    return found == attributes.end() ? nullptr : &*found;
}

void Node::erase_attribute(const std::string& attribute_name) { attributes.erase(attribute_name); }

int value_as_int(const std::wstring& value) {
    std::size_t i = 0;
    while (i < value.size() && std::iswspace(static_cast<wint_t>(value[i]))) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == L'+' || value[i] == L'-')) negative = value[i++] == L'-';
    long long result = 0;
    for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i) {
        // Saturate rather than overflow on absurdly long digit runs.
        if (result < 1LL << 40) result = result * 10 + (value[i] - L'0');
    }
    if (negative) result = -result;
    if (result > INT32_MAX) return INT32_MAX;
    if (result < INT32_MIN) return INT32_MIN;
    return static_cast<int>(result);
}

float value_as_float(const std::wstring& value) {
    // Only the decimal form is taken: the C library would also read hexadecimal, infinity and
    // NaN texts, which no data file means and which would carry into positions and sizes.
    std::string number;
    std::size_t i = 0;
    const auto digits = [&] {
        std::size_t count = 0;
        for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i, ++count) number += char(value[i]);
        return count;
    };
    while (i < value.size() && std::iswspace(static_cast<wint_t>(value[i]))) ++i;
    if (i < value.size() && (value[i] == L'+' || value[i] == L'-')) {
        if (value[i] == L'-') number += '-';
        ++i;
    }
    std::size_t mantissa = digits();
    if (i < value.size() && value[i] == L'.') {
        number += '.';
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0.0f;
    if (i < value.size() && (value[i] == L'e' || value[i] == L'E')) {
        std::size_t exponent_at = i + 1;
        if (exponent_at < value.size() && (value[exponent_at] == L'+' || value[exponent_at] == L'-')) ++exponent_at;
        if (exponent_at < value.size() && value[exponent_at] >= L'0' && value[exponent_at] <= L'9') {
            number += 'e';
            if (value[i + 1] == L'-') number += '-';
            i = exponent_at;
            digits();
        }
    }
    float result = 0.0f;
    // Out of the float range: 0, as for a text without a number.
    const std::from_chars_result parsed = std::from_chars(number.data(), number.data() + number.size(), result);
    return parsed.ec == std::errc() ? result : 0.0f;
}

bool value_as_bool(const std::wstring& value) { return value == L"true"; }

Document::Document(const std::string& path) {
    if (!path.empty()) load(path);
}

bool Document::load(const std::string& path) {
    nodes.clear();
    encoding = FileEncoding::Windows1251;
    last_error_.clear();
    if (path.empty()) {
        last_error_ = "No file name given";
        return false;
    }
    InputFile input;
    if (!input.open(path)) {
        last_error_ = input.error();
        return false;
    }
    encoding = input.has_utf8_mark() ? FileEncoding::Utf8 : FileEncoding::Windows1251;
    // The top level is read like a node's content; a stray end tag there ends the reading, as
    // the parser would already have refused it.
    Node top;
    std::string fault;
    read_children(input, top, fault);
    nodes = std::move(top.children);
    // A start tag cut short by a fault in the input is handed out before it; that fault came first.
    if (input.failed()) fault = input.error();
    if (!fault.empty()) {
        last_error_ = path + ": " + fault;
        return false;
    }
    return true;
}

std::string Document::to_text() const {
    std::string out;
    if (encoding == FileEncoding::Utf8) out += "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    else out += "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    out += kLineEnd;
    out += kLineEnd;
    for (const NodePtr& node : nodes) {
        if (can_write_else_log(*node, 0)) write_node(out, *node, 0, encoding);
    }
    return out;
}

bool Document::save(const std::string& path) const {
    const std::string resolved = platform::resolve_path(path);
    const std::size_t slash = resolved.rfind('/');
    if (slash != std::string::npos && slash > 0) platform::create_folders(resolved.substr(0, slash));
    std::string error;
    if (!platform::replace_file(path, to_text(), &error)) {
        last_error_ = "Cannot write " + path + ": " + error;
        return false;
    }
    last_error_.clear();
    return true;
}

NodePtr find_node(const Document& document, std::string_view path) {
    const std::vector<NodePtr>* level = &document.nodes;
    NodePtr node;
    for (std::string_view segment : split_segments(path)) {
        if (segment.empty()) return nullptr;
        node = first_named(*level, segment);
        if (!node) return nullptr;
        level = &node->children;
    }
    return node;
}

bool get_attribute(const Document& document, std::string_view node_path, const std::string& name,
                   std::wstring& value) {
    const NodePtr node = find_node(document, node_path);
    if (!node) return false;
    const Attribute* found = node->find_attribute(name);
    if (!found) return false;
    value = found->second;
    return true;
}

NodePtr create_node(Document& document, std::string_view path) {
    const std::vector<std::string_view> segments = split_segments(path);
    std::vector<NodePtr>* level = &document.nodes;
    NodePtr node;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].empty()) continue;
        NodePtr next = i + 1 == segments.size() ? nullptr : first_named(*level, segments[i]);
        if (!next) {
            next = std::make_shared<Node>();
            next->name = std::string(segments[i]);
            level->push_back(next);
        }
        node = next;
        level = &node->children;
    }
    return node;
}

NodePtr add_attribute(Document& document, std::string_view node_path, const std::string& name,
                      const std::wstring& value) {
    NodePtr node = find_node(document, node_path);
    if (!node) node = create_node(document, node_path);
    if (node) node->attributes.emplace(name, value);
    return node;
}

void remove_attribute(Document& document, std::string_view node_path, const std::string& name) {
    if (const NodePtr node = find_node(document, node_path)) node->erase_attribute(name);
}

NodePtr add_child(const NodePtr& node, const std::string& name) {
    auto child = std::make_shared<Node>();
    child->name = name;
    node->children.push_back(child);
    return child;
}

}  // namespace tolva::lyra::xml
