// Optional code modules loaded at run time (developer tools the program works without). Only an
// absolute path is ever opened, so no library search path, current folder or environment
// variable can put another file in the module's place.
#pragma once

#include <string>

namespace platform {

class SharedModule {
public:
    SharedModule() = default;
    ~SharedModule() { close(); }
    SharedModule(const SharedModule&) = delete;
    SharedModule& operator=(const SharedModule&) = delete;

    // False (with the reason in `error`) for a relative path or a file that does not load.
    bool open(const std::string& absolute_path, std::string* error);
    bool is_open() const { return handle_ != nullptr; }
    // The exported symbol's address, or null.
    void* symbol(const char* name) const;
    void close();

private:
    void* handle_ = nullptr;
};

// The file name of a module called `name` on this platform ("name.so").
std::string module_file_name(const std::string& name);

}  // namespace platform
