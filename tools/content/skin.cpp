// skin.xml and common_skin.xml with every screen's pictures, and the logo sequence.
#include "logos.hpp"
#include "parts.hpp"
#include "skin_builder.hpp"

namespace zarvok_content {

void write_skin(Output& out, XmlAttributes& texts) {
    SkinBuilder skin(out, texts);
    build_menu_screens(skin);
    build_game_screens(skin);
    skin.write();
    write_logos(out);
}

}  // namespace zarvok_content
