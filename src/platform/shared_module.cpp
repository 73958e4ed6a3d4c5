// Modules through the dynamic loader, absolute paths only.
#include "platform/shared_module.hpp"

#include <dlfcn.h>

namespace platform {

bool SharedModule::open(const std::string& absolute_path, std::string* error) {
    // The module held before goes first, so even a refused path leaves this object closed.
    close();
    if (absolute_path.empty() || absolute_path.front() != '/') {
        if (error != nullptr) *error = "a module is loaded only by its absolute path: " + absolute_path;
        return false;
    }
    // RTLD_NOW resolves the module's undefined functions here, so a missing one fails the load,
    // not a later call.
    handle_ = dlopen(absolute_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr && error != nullptr) {
        // Reading dlerror() clears it, so its one result is kept for both uses.
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : "the module does not load: " + absolute_path;
    }
    return handle_ != nullptr;
}

void* SharedModule::symbol(const char* name) const { return handle_ != nullptr ? dlsym(handle_, name) : nullptr; }

void SharedModule::close() {
    if (handle_ != nullptr) dlclose(handle_);
    // Null makes a second close(), such as the destructor's, do nothing.
    handle_ = nullptr;
}

std::string module_file_name(const std::string& name) { return name + ".so"; }

}  // namespace platform
