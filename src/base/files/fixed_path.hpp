// Path buffers and path splitting: tolva::FixedPath keeps paths of ordinary length in place (no
// allocation) and moves to the heap only for longer ones, so no path is ever cut or overrun.
// Also the running executable's path and the current and temporary folders.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tolva {

// A character range [first, end); the empty range is two nulls.
struct CharRange {
    const char* first = nullptr;
    const char* end = nullptr;

    CharRange() = default;
    CharRange(const char* first_, const char* end_) : first(first_), end(end_) {}
    CharRange(std::string_view text) : first(text.data()), end(text.data() + text.size()) {}

    std::size_t size() const { return static_cast<std::size_t>(end - first); }
    bool empty() const { return first == end; }
    std::string_view view() const { return first ? std::string_view(first, size()) : std::string_view(); }
    std::string str() const { return std::string(view()); }
};

class FixedPath {
public:
    // The classic path limit; texts up to it never allocate.
    static constexpr std::size_t kInlineCapacity = 260;

    FixedPath() { inline_[0] = '\0'; }
    FixedPath(std::string_view text) : FixedPath() { assign(text); }
    FixedPath(const FixedPath& other) : FixedPath() { assign(other.view()); }
    FixedPath& operator=(const FixedPath& other) {
        if (this != &other) assign(other.view());
        return *this;
    }

    void clear() { length_ = 0; }
    std::size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    // True once the text has outgrown the in-place array (it then lives on the heap).
    bool is_on_heap() const { return heap_ != nullptr; }

    FixedPath& assign(CharRange range);
    FixedPath& assign(std::string_view text) { return assign(CharRange(text)); }
    FixedPath& append(CharRange range);
    FixedPath& append(std::string_view text) { return append(CharRange(text)); }
    FixedPath& append(char c);
    // Erases count characters from pos; a count beyond the end erases to the end.
    FixedPath& erase(std::size_t pos, std::size_t count);
    // The position of the last character that belongs to the set, or -1.
    int find_last_of(std::string_view set) const;

    const char* data() const { return storage(); }
    const char* begin() const { return storage(); }
    const char* end() const { return storage() + length_; }
    char operator[](std::size_t pos) const { return storage()[pos]; }
    // The text, terminated.
    const char* c_str() const;
    std::string_view view() const { return std::string_view(storage(), length_); }
    std::string str() const { return std::string(view()); }
    CharRange range() const { return CharRange(begin(), end()); }

private:
    char* storage() { return heap_ ? heap_.get() : inline_; }
    const char* storage() const { return heap_ ? heap_.get() : inline_; }
    std::size_t capacity() const { return heap_ ? heap_capacity_ : kInlineCapacity; }
    void reserve(std::size_t length);

    char inline_[kInlineCapacity + 1];
    std::unique_ptr<char[]> heap_;
    std::size_t heap_capacity_ = 0;
    std::size_t length_ = 0;
};

struct SplitPath {
    CharRange folder;     // without the last separator
    CharRange name;
    CharRange extension;  // with its dot
};

// Splits at the last '\' or '/' into folder and name, then the name at its last '.' into name and
// extension ("C:\game\app.log.ini" -> "C:\game", "app.log", ".ini").
SplitPath split_path(CharRange path);

// folder, a '/' when the folder is not empty and ends in no separator, name, extension.
void join_path(FixedPath& path, CharRange folder, CharRange name, CharRange extension);

// The running executable's full path; its length, or 0 (and an empty path) when it cannot be had.
std::size_t module_file_path(FixedPath& path);

// A path's short form. There are no short names here, so this is the path itself as 8-bit text.
void short_path(FixedPath& path, const wchar_t* wide_path);

// The current folder and the temporary folder; the length, or 0 on failure.
std::size_t current_directory(FixedPath& path);
std::size_t temp_directory(FixedPath& path);

}  // namespace tolva
