// links: zarvok_core
// The profiles file (saves/profiles.dat), as the game reads it when it starts: loaded into the
// store, saved, and the saved file loaded into a fresh store. A file the game wrote must load whole
// and save to the same bytes again, or a player's progress would be lost on the next start.
#include <string>

#include "core/profiles.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_files.hpp"

using tolva::orx::core::Profiles;

namespace {

// Loads `path` into a fresh store and saves it to `saved_path`; the saved bytes.
std::string load_and_save(const std::string& path, const std::string& saved_path) {
    Profiles store;
    store.set_file(path.c_str());
    store.set_file(saved_path.c_str());  // no file there yet: the store stays as loaded
    if (!store.save()) zarvok_fuzz::fail("the profiles read from a file could not be saved");
    std::string bytes = zarvok_fuzz::saved_bytes(saved_path);
    store.set_file("");  // already saved; nothing more to write when the store goes
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string input = zarvok_fuzz::write_scratch("saves/profiles.dat", data, size);
    const std::string first = zarvok_fuzz::scratch_path("first/profiles.dat");
    const std::string second = zarvok_fuzz::scratch_path("second/profiles.dat");

    const std::string saved = load_and_save(input, first);
    zarvok_fuzz::check_damaged_copy(input, data, size);
    const std::string saved_again = load_and_save(first, second);
    if (zarvok_fuzz::kept_as_damaged(first)) zarvok_fuzz::fail("a profiles file the game wrote read only in part");
    if (saved_again != saved) zarvok_fuzz::fail("a profiles file the game wrote saved to other bytes after loading");
    return 0;
}
