// links: zarvok_lyra
// A language file as the game reads its texts: every node and attribute of it looked up as a text
// key, with substitutions, and keys it does not hold shown as themselves.
#include <string>

#include "lyra/skin.hpp"
#include "lyra/xml_document.hpp"
#include "platform/codepage.hpp"
#include "support/fuzz_support.hpp"

namespace {

using tolva::lyra::Skin;
namespace xml = tolva::lyra::xml;

void visit(const Skin& skin, const xml::Node& node, const std::string& parent, int& budget) {
    if (--budget < 0) return;
    const std::string path = parent.empty() ? node.name : parent + "/" + node.name;
    if (!skin.text_exists(path)) zarvok_fuzz::fail("a node of the language file is not found as a text");
    skin.text(path, {{L"%name%", L"%name%%name%"}, {L"", L"z"}});
    for (const auto& [name, value] : node.attributes) {
        const std::string key = path + "/@" + name;
        if (!skin.text_exists(key)) zarvok_fuzz::fail("an attribute of the language file is not found as a text");
        skin.text(key);
    }
    for (const xml::NodePtr& child : node.children) visit(skin, *child, path, budget);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("en.xml", data, size);
    const Skin skin(Skin::Kind::Main, nullptr, std::string(), path);
    xml::Document document;
    document.load(path);
    int budget = 300;
    for (const xml::NodePtr& node : document.nodes) visit(skin, *node, "", budget);
    const std::string absent = "no/such/key";
    if (!skin.text_exists(absent) && skin.text(absent) != platform::utf8_to_wide(absent))
        zarvok_fuzz::fail("a missing text does not show its key");
    return 0;
}
