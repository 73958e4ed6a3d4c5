// skin.xml and common_skin.xml with every screen's pictures.
#include "parts.hpp"
#include "skin_builder.hpp"

namespace zarvok_content {

void write_skin(Output& out, XmlAttributes& texts) {
    SkinBuilder skin(out, texts);
    build_menu_screens(skin);
    build_game_screens(skin);
    skin.write();
}

}  // namespace zarvok_content
