// Seeds of the settings registry file, saved by the store itself: the values the engine keeps, text
// that needs every escape, an empty store, and a file as a person may have edited it.
#include <stdexcept>

#include "platform/registry_store.hpp"
#include "seeds.hpp"

namespace {

// The hand-edited seed below spells this key out in its own text, in two letter cases, so a change
// here has to be made there as well.
constexpr const char* kGameKey = "SOFTWARE\\Tolvarin\\Zarvok";

// A fresh store at `path` filled by `fill`, saved; the path.
template <typename Fill>
std::filesystem::path saved_store(const std::filesystem::path& path, Fill fill) {
    // A file left at this path would otherwise be there when the store is made. Removing a file
    // that does not exist is not an error.
    std::filesystem::remove(path);
    // The callback turns a line reported by the store into an exception, so the target fails
    // instead of keeping a doubtful seed.
    platform::RegistryStore store(path.string(), [](const std::string& line) { throw std::runtime_error(line); });
    fill(store);
    if (!store.save()) throw std::runtime_error("the registry store did not save: " + store.last_error());
    return path;
}

// Turns a refused value into an exception. It is thrown inside fill, before save, so no seed is
// added with a value missing.
void require(bool is_stored) {
    if (!is_stored) throw std::runtime_error("the registry store refused a seed value");
}

}  // namespace

ZARVOK_SEEDS(registry_store) {
    seeds.add_file("engine-settings.txt", saved_store(seeds.scratch() / "engine.txt", [](platform::RegistryStore& s) {
        require(s.set_dword(kGameKey, "MusicVolume", 0x55));
        require(s.set_dword(kGameKey, "SoundVolume", 100));
        require(s.set_dword(kGameKey, "FullScreen", 1));
        require(s.set_string(kGameKey, "Player", "Anna"));
        require(s.set_dword(std::string(kGameKey) + "\\Test3D", "Result", 0xFFFFFFFFu));
        // The length 16 is needed because the ninth byte is zero: built from the literal alone,
        // the string would stop after 8 bytes.
        require(s.set(std::string(kGameKey) + "\\Test3D", "Device", platform::RegistryType::binary,
                      std::string("\x10\x32\x54\x76\x98\xba\xdc\xfe\x00\x01\x02\x03\x04\x05\x06\x07", 16)));
    }));
    seeds.add_file("escapes.txt", saved_store(seeds.scratch() / "escapes.txt", [](platform::RegistryStore& s) {
        require(s.set_string(kGameKey, "", "the unnamed value"));
        require(s.set_string(kGameKey, "Quote\"And\\Slash", "line one\nline two\r\t\x01\x7f end"));
        // The length is given here for the same reason, as the third of the 8 bytes is zero.
        require(s.set_string(kGameKey, "Bytes", std::string("\xff\xfe\x00\xc3\xa9\xed\xa0\x80", 8)));
        require(s.set("Other Key\\With Spaces", "Empty", platform::RegistryType::binary, ""));
    }));
    seeds.add_file("empty.txt", saved_store(seeds.scratch() / "empty.txt", [](platform::RegistryStore&) {}));
    // These bytes go straight to the corpus without passing through the store, so the odd spacing,
    // mixed letter case and comment lines survive. The same key appears twice in different case,
    // and so does its volume value, first 7f and then 0, which makes a reader settle repeated
    // names.
    seeds.add("hand-edited.txt",
              "\xEF\xBB\xBF; edited by hand\r\n"
              "[software\\tolvarin\\zarvok]\r\n"
              "  \"MusicVolume\" = DWORD:7f  \r\n"
              "\"Window\"=HEX: 01 , 02,ff\r\n"
              "# a comment\r\n"
              "[SOFTWARE\\Tolvarin\\Zarvok]\r\n"
              "\"musicvolume\"=dword:0\r\n"
              "\"\"=\"tab\there\"\r\n");
}
