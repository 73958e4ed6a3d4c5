// links: zarvok_lyra
// A skin file as the game reads its "Skin.xml": flattened into its map, then every value read
// through each getter kind with both property managers present. A value a getter has registered
// as a property must read back through the property as the same value.
#include <cmath>
#include <stdexcept>
#include <string>

#include "lyra/property_files.hpp"
#include "lyra/skin.hpp"
#include "support/fuzz_support.hpp"

namespace {

bool same_float(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva::lyra;
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("skin.xml", data, size);
    PropertyManagerRegistry registry;
    set_property_registry(&registry);
    register_property_manager(registry, kCommonPropertyManagerId, "");
    register_property_manager(registry, kLangPropertyManagerId, "");
    {
        Skin skin(Skin::Kind::Main, nullptr, path, std::string());
        int read = 0;
        for (const auto& [key, value] : skin.values()) {
            if (++read > 200) break;  // a huge file says nothing more after the first values
            const std::size_t at = key.rfind("/@");
            if (at == std::string::npos) continue;
            const std::string node = key.substr(0, at), attribute = key.substr(at + 2);
            const auto position = skin.position(node);
            if (!(skin.position(node) == position)) zarvok_fuzz::fail("a registered position reads back otherwise");
            const auto dimensions = skin.dimensions(node);
            if (!(skin.dimensions(node) == dimensions)) zarvok_fuzz::fail("registered dimensions read back otherwise");
            const Lyra::Color color = skin.color(node);
            const Lyra::Color again = skin.color(node);
            if (color.mRed != again.mRed || color.mAlpha != again.mAlpha)
                zarvok_fuzz::fail("a registered colour reads back otherwise");
            const float number = skin.get_float(node, attribute, -1.0f);
            if (!same_float(skin.get_float(node, attribute, -2.0f), number))
                zarvok_fuzz::fail("a registered number reads back otherwise");
            skin.get_int(node, attribute, 0);
            const bool flag = skin.get_bool(node, attribute + "_flag");
            if (skin.get_bool(node, attribute + "_flag") != flag) zarvok_fuzz::fail("a flag reads back otherwise");
            skin.get_string(node, attribute);
            skin.text(key, {{L"%n%", L"x%n%"}, {L"", L"y"}});
            try {
                skin.get_float(node, attribute);
            } catch (const std::runtime_error&) {
                // a value that is no number: the getter's documented error
            }
            if (!skin.value_exist(key)) zarvok_fuzz::fail("a value of the map is said not to exist");
        }
    }
    registry.clear();
    set_property_registry(nullptr);
    return 0;
}
