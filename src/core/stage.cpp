// Text form of a campaign stage.
#include "core/stage.hpp"

namespace tolva::orx::core {

std::string stage_to_string(const Stage& stage) {
    return std::to_string(stage.level()) + "-" + std::to_string(stage.sub_level());
}

}  // namespace tolva::orx::core
