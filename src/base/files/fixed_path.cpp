// Path buffer storage and growth, path splitting and joining, and the program's, current and
// temporary folders (taken from the platform layer and the standard library).
#include "base/files/fixed_path.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/files/text_convert.hpp"
#include "platform/paths.hpp"

namespace tolva {

// Stores path text in an in-place array or a heap block, and takes paths apart and puts them
// together. Methods that add text call reserve() first and then write through storage(), which
// picks whichever block is current, so a pointer taken before growth must not be used after it.
// length_ alone marks where the text ends; a terminator is written only by c_str(). split_path()
// returns ranges that point into the caller's text, while join_path() and the folder functions
// build a separate string and assign it.
void FixedPath::reserve(std::size_t length) {
    if (length <= capacity()) return;
    // Paths longer than the classic limit are real here; grow rather than cut them.
    const std::size_t new_capacity = std::max(length, capacity() * 2);
    // The extra element leaves room for c_str() to write its terminator at full length: 261
    // characters requested in place give a capacity of 520 and a block of 521.
    std::unique_ptr<char[]> grown(new char[new_capacity + 1]);
    std::memcpy(grown.get(), storage(), length_);
    // Must follow the copy, because this frees the old heap block that storage() was still
    // returning.
    heap_ = std::move(grown);
    heap_capacity_ = new_capacity;
}

FixedPath& FixedPath::assign(CharRange range) {
    const std::size_t count = range.first ? range.size() : 0;
    // The range may point into this very path.
    if (count != 0 && range.first >= storage() && range.first < storage() + length_) {
        // Source and target overlap, so memmove is needed; no growth is needed, as a part of the
        // text fits where the whole did.
        std::memmove(storage(), range.first, count);
        length_ = count;
        return *this;
    }
    reserve(count);
    if (count != 0) std::memcpy(storage(), range.first, count);
    length_ = count;
    return *this;
}

FixedPath& FixedPath::append(CharRange range) {
    const std::size_t count = range.first ? range.size() : 0;
    if (count == 0) return *this;
    // Growing could free the block the range points into, so the piece is copied out and the call
    // repeated with outside text.
    if (range.first >= storage() && range.first < storage() + length_) {
        const std::string copy(range.first, count);
        return append(CharRange(copy));
    }
    reserve(length_ + count);
    std::memcpy(storage() + length_, range.first, count);
    length_ += count;
    return *this;
}

FixedPath& FixedPath::append(char c) {
    reserve(length_ + 1);
    storage()[length_++] = c;
    return *this;
}

FixedPath& FixedPath::erase(std::size_t pos, std::size_t count) {
    if (pos >= length_) return *this;
    // Clamping against the remainder avoids adding pos and count, which could wrap for a huge
    // count.
    count = std::min(count, length_ - pos);
    std::memmove(storage() + pos, storage() + pos + count, length_ - pos - count);
    length_ -= count;
    return *this;
}

int FixedPath::find_last_of(std::string_view set) const {
    for (std::size_t i = length_; i-- > 0;)
        if (set.find(storage()[i]) != std::string_view::npos) return static_cast<int>(i);
    return -1;
}

// Text from data() or view() has no terminator of its own; an append after this call overwrites
// the one placed here.
const char* FixedPath::c_str() const {
    const_cast<FixedPath*>(this)->storage()[length_] = '\0';
    return storage();
}

SplitPath split_path(CharRange path) {
    SplitPath parts;
    if (path.first == nullptr) return parts;
    const std::string_view text = path.view();
    const std::size_t separator = text.find_last_of("\\/");
    const char* name_first = path.first;
    if (separator != std::string_view::npos) {
        parts.folder = CharRange(path.first, path.first + separator);
        name_first = path.first + separator + 1;
    }
    // The dot is looked for only after the separator, so "v1.2/readme" has no extension, while
    // ".ini" gives an empty name and the extension ".ini".
    const std::string_view name(name_first, static_cast<std::size_t>(path.end - name_first));
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) {
        parts.name = CharRange(name_first, name_first + dot);
        parts.extension = CharRange(name_first + dot, path.end);
    } else {
        parts.name = CharRange(name_first, path.end);
    }
    return parts;
}

void join_path(FixedPath& path, CharRange folder, CharRange name, CharRange extension) {
    // The parts may point into the target, so build aside first.
    std::string joined = folder.str();
    if (!joined.empty() && joined.back() != '\\' && joined.back() != '/') joined += '/';
    joined += name.view();
    joined += extension.view();
    path.assign(joined);
}

std::size_t module_file_path(FixedPath& path) {
    path.assign(platform::program_path());
    return path.length();
}

void short_path(FixedPath& path, const wchar_t* wide_path) {
    std::string narrow_path;
    // Text that is empty or cannot be converted leaves an empty path, the only sign of failure a
    // caller gets.
    if (wide_path == nullptr || wide_to_ansi(wide_path, narrow_path) < 0) narrow_path.clear();
    path.assign(narrow_path);
}

std::size_t current_directory(FixedPath& path) {
    std::error_code error;
    // The error_code overload reports failure through error instead of throwing, which lets
    // failure become an empty path and length 0.
    const std::filesystem::path folder = std::filesystem::current_path(error);
    path.assign(error ? std::string() : folder.string());
    return path.length();
}

std::size_t temp_directory(FixedPath& path) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    std::string text = error ? std::string() : folder.string();
    // Like the classic call, the folder comes with its trailing separator.
    if (!text.empty() && text.back() != '/') text += '/';
    path.assign(text);
    return path.length();
}

}  // namespace tolva
