// Seeds of the skin readers: a skin and a language file written by the framework's XML writer, and
// frame lists written by the animation data's own save.
#include "lyra/animation_data.hpp"
#include "lyra/xml_document.hpp"
#include "seeds.hpp"

using namespace zarvok_seeds;
namespace xml = tolva::lyra::xml;

ZARVOK_SEEDS(skin) {
    xml::Document skin;
    xml::add_attribute(skin, "menu", "version", L"1");
    // add_attribute hands back the node that received the attribute, so the following lines can
    // set further attributes on the same element without walking its path again.
    xml::NodePtr main = xml::add_attribute(skin, "menu/main", "position", L"10,20");
    main->attributes["dimensions"] = L"300, 200";
    main->attributes["color"] = L"255,128,0,200";
    main->attributes["speed"] = L"2.5";
    main->attributes["flag"] = L"True";
    main->attributes["path"] = L"images/back.png";
    xml::add_attribute(skin, "menu/main/button", "offset", L"-3,4");
    xml::add_attribute(skin, "menu/main/button", "id", L"font_small");
    xml::create_node(skin, "menu/note")->text = L"plain text";
    seeds.add("skin-1251.xml", skin.to_text());
    // The same tree is written again with only its encoding changed, so the two seeds carry the
    // same nodes and values. The first one used whatever encoding a new Document starts with.
    skin.encoding = xml::FileEncoding::Utf8;
    seeds.add("skin-utf8.xml", skin.to_text());
}

ZARVOK_SEEDS(language_file) {
    xml::Document texts;
    xml::add_attribute(texts, "menu/main", "welcome", L"Hello %name%!");
    xml::create_node(texts, "menu/main/title")->text = L"Main menu";
    xml::create_node(texts, "menu/bonus_word")->text = L"ZARVOK \u00E9\u0439";
    seeds.add("en.xml", texts.to_text());
}

ZARVOK_SEEDS(anim_data) {
    tolva::lyra::AnimationOptimizedData frames;
    frames.set_frame_size({32, 32});
    frames.add_frame({{2, 3}, {0, 0, 28, 29}});
    frames.add_frame({{0, 1}, {28, 0, 60, 31}});
    const auto written = seeds.scratch() / "ball_anim.dat";
    // add_file copies a file already on disk, so the seed is added only once save has reported
    // success.
    if (frames.save(written.string())) seeds.add_file("two-frames.dat", written);
    const auto empty = seeds.scratch() / "empty_anim.dat";
    if (tolva::lyra::AnimationOptimizedData().save(empty.string())) seeds.add_file("no-frames.dat", empty);
}
