// The order of the generator's parts: each adds its files and its manifest entries.
#include "generator.hpp"

#include <filesystem>

#include "levels_writer.hpp"
#include "output.hpp"
#include "parts.hpp"

namespace zarvok_content {

void generate(const std::string& folder) {
    // Old output goes first, so that a renamed file never lingers from an earlier run; only a
    // folder this generator wrote before (it holds play.url) is cleared.
    const std::filesystem::path root(folder);
    if (std::filesystem::exists(root / "play.url")) {
        std::filesystem::remove_all(root / "data");
        std::filesystem::remove_all(root / "config");
    }
    Output out(root);
    write_start_files(out);
    write_levels(out);
    write_level_pictures(out);
    write_game_pictures(out);
    // The fonts come before the skin in the manifest: the skin's font references copy fonts loaded
    // before them, in the start-up group as well.
    write_fonts(out);
    XmlAttributes texts;
    write_skin(out, texts);
    write_texts(out, texts);
    write_sounds(out);
    write_music(out);
    write_icon(out);
    out.write_manifest();
}

}  // namespace zarvok_content
