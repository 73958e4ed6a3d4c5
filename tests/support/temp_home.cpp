// Temporary test homes: made under the system temporary folder, removed with everything in them.
#include "test_support/temp_home.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace test_support {
namespace {
// Gives a test its own folders by pointing process-wide environment variables at them and putting
// the old values back at the end. The order here is shared: the constructor's folders and the had_
// and saved_ arrays use the same index. Homes that overlap must end in reverse order of their
// making, or the last restore brings back the paths of a home already removed.
const char* const kVariables[4] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"};

std::filesystem::path make_unique_folder() {
    const char* base = std::getenv("ZARVOK_TEST_TMP");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zarvok-test-XXXXXX";
    // mkdtemp replaces the X's in the string's own buffer, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary test folder");
    return pattern;
}
}  // namespace

TempHome::TempHome() : root_(make_unique_folder()) {
    const std::filesystem::path folders[4] = {data(), config(), cache(), tmp()};
    for (int i = 0; i < 4; ++i) {
        std::filesystem::create_directories(folders[i]);
        if (const char* old = std::getenv(kVariables[i])) {
            // Kept apart from the value, so that a variable set to nothing is restored as empty
            // and an unset one is unset again.
            had_[i] = true;
            saved_[i] = old;
        }
        setenv(kVariables[i], folders[i].c_str(), 1);
    }
}

TempHome::~TempHome() {
    for (int i = 0; i < 4; ++i) {
        if (had_[i]) setenv(kVariables[i], saved_[i].c_str(), 1);
        else unsetenv(kVariables[i]);
    }
    std::error_code ignored;  // a test that left a read-only file behind must not fail the next one
    std::filesystem::remove_all(root_, ignored);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed, so this check catches it too.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_support
