// Name-to-index lookups of the sub-level files.
#include "core/name_tables.hpp"

#include "base/errors/exception.hpp"

namespace tolva::orx::core {
namespace {

// The name's position in the table; an unknown name raises "Invalid <kind> '<name>'".
template <std::size_t N>
int index_in(const std::array<std::string_view, N>& table, const std::string& name, const char* kind,
             const char* function) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == name) return static_cast<int>(i);
    tolva::throw_runtime_error(tolva::RaisePoint("Core/SubLevelSettings", __LINE__, function),
                               std::string("Invalid ") + kind + " '" + name + "'");
}

}  // namespace

int string_to_color(const std::string& name) {
    return index_in(kColorNames, name, "color", "tolva::orx::core::string_to_color");
}

int string_to_bonus_type(const std::string& name) {
    return index_in(kBonusTypeNames, name, "bonus_type", "tolva::orx::core::string_to_bonus_type");
}

}  // namespace tolva::orx::core
