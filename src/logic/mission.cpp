// Mission progress: float sums capped at exactly 100, so the completion check can test equality.
#include "logic/mission.hpp"

#include "base/errors/exception.hpp"

#include <stdexcept>
#include <string>

namespace tolva::orx::logic {

namespace {
constexpr float kFull = 100.0f;
}

Mission::Mission(int num_balls_for_complete_level) {
    if (num_balls_for_complete_level <= 0) {
        tolva::throw_logic_error(TOLVA_RAISE_POINT, "A mission needs a positive number of balls to complete the level, not " +
                                    std::to_string(num_balls_for_complete_level) + ".");
    }
    // A hair over 100 so that the last ball's sum, after float rounding, still reaches the cap.
    progress_per_ball_ = static_cast<float>(static_cast<double>(100.001f) / num_balls_for_complete_level);
}

void Mission::add_balls(int count) { add_progress(progress_per_ball_ * static_cast<float>(count)); }

void Mission::add_progress(float percent) {
    const float sum = progress_ + percent;
    progress_ = sum >= kFull ? kFull : sum;
}

void Mission::assign_loaded(int result, float progress, float progress_per_ball) {
    game_ = nullptr;
    result_ = result;
    progress_ = progress;
    progress_per_ball_ = progress_per_ball;
}

}  // namespace tolva::orx::logic
