// Collects an object-stream file in memory and replaces the file atomically through the platform.
#include "base/streams/replacing_buf.hpp"

#include "platform/atomic_file.hpp"

namespace tolva::io {

// Gathers written bytes in a string buffer and passes them to an AtomicFile in one piece. open
// must succeed first: without file_, writes and seeks fail. commit and discard both end the
// session and empty the buffer, so another save needs another open. Constructor and destructor are
// defined here because unique_ptr needs the complete AtomicFile type.
ReplacingFileBuf::ReplacingFileBuf() = default;
ReplacingFileBuf::~ReplacingFileBuf() = default;

bool ReplacingFileBuf::open(const char* path) {
    discard();
    auto file = std::make_unique<platform::AtomicFile>(path != nullptr ? path : "");
    if (!file->ok()) {
        error_text_ = file->error();
        error_ = TextualErrorInfo(error_text_.c_str());
        return false;
    }
    error_text_.clear();
    file_ = std::move(file);
    return true;
}

bool ReplacingFileBuf::commit() {
    if (!file_) return false;
    // str() returns everything written, even when the put position still stands at an earlier,
    // patched length.
    const std::string bytes = bytes_.str();
    const bool done = file_->write(bytes) && file_->commit();
    if (!done) {
        // The error text is fetched before file_ is reset, since the file object holds it.
        error_text_ = file_->error();
        error_ = TextualErrorInfo(error_text_.c_str());
    }
    file_.reset();
    bytes_.str(std::string());
    return done;
}

void ReplacingFileBuf::discard() {
    file_.reset();  // removes the temporary file
    bytes_.str(std::string());
}

ReplacingFileBuf::int_type ReplacingFileBuf::overflow(int_type c) {
    if (!file_) return traits_type::eof();
    // An end-of-file argument carries no character; 0 reports success without storing anything.
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    return bytes_.sputc(traits_type::to_char_type(c));
}

std::streamsize ReplacingFileBuf::xsputn(const char* data, std::streamsize count) {
    return file_ ? bytes_.sputn(data, count) : 0;
}

ReplacingFileBuf::pos_type ReplacingFileBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                     std::ios_base::openmode) {
    if (!file_) return pos_type(off_type(-1));
    return bytes_.pubseekoff(offset, direction, std::ios_base::out);
}

ReplacingFileBuf::pos_type ReplacingFileBuf::seekpos(pos_type position, std::ios_base::openmode) {
    if (!file_) return pos_type(off_type(-1));
    return bytes_.pubseekpos(position, std::ios_base::out);
}

}  // namespace tolva::io
