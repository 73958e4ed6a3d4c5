// links: zarvok_platform
// The name of a file beside the single-instance lock, as a start reads it to learn which copy runs
// (any process that can write the per-user folder may put a file there): a name taken as an owner
// file's gives a whole mark, that mark names a process number a start may ask about, and the name
// the writer makes of that mark is taken back as the same mark.
#include <string>

#include "platform/single_instance_io.hpp"
#include "support/fuzz_support.hpp"

namespace io = platform::single_instance_io;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = zarvok_fuzz::as_text(data, size);
    const std::string mark = io::mark_of_owner_file("Zarvok", name);
    if (mark.empty()) return 0;
    if (!io::is_whole_mark(mark)) zarvok_fuzz::fail("an owner file's name gave a mark that is not whole");
    if (io::process_of_mark(mark) < 0) zarvok_fuzz::fail("a mark named a negative process number");
    if (io::mark_of_owner_file("Zarvok", io::owner_file_name("Zarvok", mark)) != mark)
        zarvok_fuzz::fail("the name written for a mark was not read back as that mark");
    return 0;
}
