// The main skin seen through the game data's skin interface.
#include "gui/support/skin_values.hpp"

#include <string>

#include "core/skin_access.hpp"
#include "lyra/skin.hpp"

namespace tolva::orx::gui {
namespace {

class MainSkinValues final : public core::SkinValues {
public:
    bool value_exist_at(const std::string& node, const std::string& attribute) const override {
        return lyra::skin().value_exist_at(node, attribute);
    }
    int get_int(const std::string& node, const std::string& attribute) const override {
        return lyra::skin().get_int(node, attribute);
    }
    std::wstring text(const std::string& key) const override { return lyra::skin().text(key); }
};

const MainSkinValues g_main_skin_values;

}  // namespace

void install_skin_values() { core::set_skin_values(&g_main_skin_values); }

}  // namespace tolva::orx::gui
