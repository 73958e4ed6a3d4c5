// The installed skin values and the empty skin that stands in before one is installed.
#include "core/skin_access.hpp"

#include "base/files/text_convert.hpp"

namespace tolva::orx::core {
namespace {

class EmptySkin final : public SkinValues {
public:
    bool value_exist_at(const std::string&, const std::string&) const override { return false; }
    int get_int(const std::string&, const std::string&) const override { return 0; }
    std::wstring text(const std::string& key) const override { return tolva::widen(key); }
};

const EmptySkin g_empty_skin;
const SkinValues* g_skin = nullptr;

}  // namespace

void set_skin_values(const SkinValues* skin) { g_skin = skin; }
const SkinValues& skin_values() { return g_skin ? *g_skin : g_empty_skin; }
std::string skin_text_narrow(const std::string& key) { return tolva::narrow(skin_values().text(key)); }

}  // namespace tolva::orx::core
