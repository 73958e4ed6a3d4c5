// Name-to-index lookups of the sub-level files.
#include "core/name_tables.hpp"

#include "base/exception.hpp"

namespace tolva::orx::core {
namespace {

template <std::size_t N>
int index_in(const std::array<std::string_view, N>& table, const std::string& name) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

int string_to_color(const std::string& name) {
    int index = index_in(kColorNames, name);
    if (index < 0)
        tolva::throw_runtime_error(tolva::RaisePoint("Core/SubLevelSettings", __LINE__,
                                                     "tolva::orx::core::string_to_color"),
                                   "Invalid color '" + name + "'");
    return index;
}

int string_to_bonus_type(const std::string& name) {
    int index = index_in(kBonusTypeNames, name);
    if (index < 0)
        tolva::throw_runtime_error(tolva::RaisePoint("Core/SubLevelSettings", __LINE__,
                                                     "tolva::orx::core::string_to_bonus_type"),
                                   "Invalid bonus_type '" + name + "'");
    return index;
}

}  // namespace tolva::orx::core
