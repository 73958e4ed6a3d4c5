// links: zarvok_gui
// A shortcut file beside the program (website.url, play.url), read as the main menu and the game's
// end read it: the file itself, its "URL=" line, and the check of the address it names.
#include "gui/support/exit_actions.hpp"
#include "platform/open_url.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("website.url", data, size);
    const std::string address = tolva::orx::shortcut_file_address(path);
    // Whatever comes back is handed to the desktop's opener as it stands.
    if (!address.empty() && !platform::is_openable_url(address)) {
        zarvok_fuzz::fail("a shortcut gave an address the opener refuses: " + address);
    }
    return 0;
}
