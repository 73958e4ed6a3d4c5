// links: zarvok_lyra
// A music playlist read through the file layer: every name it yields is a whole line, never blank
// and never holding a line end.
#include <string>

#include "lyra/playlist.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("music/playlist.txt", data, size);
    tolva::lyra::Playlist playlist;
    if (!playlist.load(path)) {
        if (size <= tolva::lyra::Playlist::kMaxFileBytes) zarvok_fuzz::fail("a readable playlist was refused");
        return 0;
    }
    std::size_t characters = 0;
    for (const std::string& name : playlist.tracks()) {
        if (name.empty()) zarvok_fuzz::fail("a blank line became a track");
        if (name.find_first_of("\r\n") != std::string::npos) zarvok_fuzz::fail("a track holds a line end");
        characters += name.size();
    }
    if (characters > size) zarvok_fuzz::fail("the tracks hold more than the file");
    if (playlist.tracks() != tolva::lyra::parse_playlist(zarvok_fuzz::as_text(data, size)))
        zarvok_fuzz::fail("the file layer and the text disagree");
    playlist.set_random(size % 2 == 0 ? 1 : 0);
    playlist.play();  // without an application nothing starts
    playlist.update();
    return 0;
}
