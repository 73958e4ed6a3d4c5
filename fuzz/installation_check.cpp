// links: zarvok_gui
// The start's check of the game's own data over a small install: the input is split at 0xFF bytes
// into the files of a fixed tree (the configuration, the skins, the language file, the manifest and
// one level), "play.url" beside them; whatever the check answers names a path and a problem.
#include <string>

#include "gui/app/installation_check.hpp"
#include "support/fuzz_support.hpp"

namespace {

// Where the pieces of the input go, in order. The names are those the seeds' files refer to.
const char* const kFiles[] = {
    "config/orbix.cfg.xml",
    "data/skin.xml",
    "data/common_skin.xml",
    "data/en.xml",
    "data/resources.xml",
    "data/levels-xml/alpha/level_description.xml",
    "data/levels-xml/alpha/s0.xml",
    "data/levels-xml/GraphicsSettings/g.xml",
    "data/levels-xml/GraphicsSettings/frame.xml",
};
constexpr std::uint8_t kSeparator = 0xFF;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string start_file = "[InternetShortcut]\nURL=https://example.org/\n";
    zarvok_fuzz::write_scratch("play.url", reinterpret_cast<const std::uint8_t*>(start_file.data()), start_file.size());
    zarvok_fuzz::write_scratch_tree(kFiles, data, size, kSeparator);
    const std::string folder = zarvok_fuzz::private_home() + "/scratch";
    const std::optional<tolva::orx::InstallationFault> fault = tolva::orx::check_installation(folder + "/", folder);
    if (fault && (fault->path.empty() || fault->problem.empty())) zarvok_fuzz::fail("a fault that names nothing");
    return 0;
}
