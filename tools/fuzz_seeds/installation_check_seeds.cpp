// Seeds of the installation check: the files of the target's fixed tree, in its order, joined at the
// 0xFF byte. A whole install of one level, one whose manifest names a missing image, and one whose
// sub-level names missing graphics settings and whose frame has sprites but no sprites' folder.
#include "level_xml.hpp"
#include "seeds.hpp"

using namespace zarvok_seeds;

namespace {

std::string install(const std::string& manifest_image, const std::string& graphics, bool sprites) {
    return joined_files({
        level_xml({{"root/app", "lang", "en"}, {"root/data", "path", "data/"}}),
        level_xml({{"menu/buttons/big", "sound_path", "data/levels-xml/btn_%state%"}}),
        level_xml({{"root/common", "id", "c"}}),
        level_xml({{"menu/main", "publisher_text", "seed"}}),
        level_xml({{"ResourceManifest/Resources", "id", "Init"},
                   {"ResourceManifest/Resources/Image", "path", manifest_image},
                   {"ResourceManifest/Resources/Font", "path", "!ref:a"}}),
        level_xml({{"file/level", "id", "L-alpha"}, {"file/level/sub-levels", "sub-level0-file", "s0.xml"}}),
        level_xml({{"file/sub-level", "id", "S-alpha-0"}, {"file/sub-level", "graphics_settings", graphics}}),
        level_xml({{"file/sub-level/settings/frame", "file", "frame.xml"}}),
        sprites ? level_xml({{"file/sub-level/sprites/sprite0", "id", "top"}}) : level_xml({{"file/sub-level", "id", "f"}}),
    });
}

}  // namespace

// The tree's files, in the target's order: the configuration, the skin, the common skin, the
// language file, the manifest, alpha's description, its s0, graphics g.xml, frame.xml.
ZARVOK_SEEDS(installation_check) {
    seeds.add("whole", install("data/skin.xml", "g.xml", false));
    seeds.add("missing-image", install("data/images/gone.png", "g.xml", false));
    seeds.add("missing-graphics-and-sprites", install("data/en.xml", "h.xml", true));
}
