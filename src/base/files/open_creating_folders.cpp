// open_creating_folders: the folder creation of the file layer in front of an output stream.
#include "base/files/open_creating_folders.hpp"

#include "base/files/file_system.hpp"

namespace tolva::io {

bool open_creating_folders(OFStream& stream, const char* path, int mode, int exception_mask) {
    if (!create_directories(path)) return false;
    stream.open(path, mode, exception_mask);
    return stream.is_open();
}

}  // namespace tolva::io
