// The statistics page: twelve statistics in rows, the player's value beside the best one, under a
// header line, with tooltips on the value cells. Variant 0 follows a won sub-level (that sub-level's
// records); variant 1 is the whole game's, opened from the campaign map. It only shows what it is
// given; the opener's callback pops it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/flow/screen_bases.hpp"
#include "lyra/gui/string_spot.hpp"

namespace tolva::lyra {
class Control;
class ImageTextPushButton;
}  // namespace tolva::lyra

namespace tolva::orx::core {
class Stage;
class Statistics;
}  // namespace tolva::orx::core

namespace tolva::orx::gui {

class StatsScreen final : public BasicModalScreen {
public:
    enum ButtonId { kOk = 0 };
    enum Variant { kSubLevel = 0, kGame = 1 };

    explicit StatsScreen(ScreenSystem* system);
    ~StatsScreen() override;

    // Called in this order before the modal push: set_result_callback, set_stage, build_table.
    void set_result_callback(std::function<void(ButtonId)> callback) { result_ = std::move(callback); }
    // The stage is shown only in variant 0.
    void set_stage(int variant, const core::Stage& stage);
    void build_table(int variant, const core::Statistics& yours, const core::Statistics& best);

    void draw(Lyra::Graphics* graphics) override;

    using Cells = std::vector<std::shared_ptr<lyra::StringSpot>>;
    const lyra::StringSpot& stage_line() const { return stage_line_; }
    const Cells& title_cells() const { return title_cells_; }
    // Label, yours, best for each statistic in turn.
    const Cells& row_cells() const { return row_cells_; }
    const std::vector<std::shared_ptr<lyra::Control>>& tooltip_areas() const { return tooltip_areas_; }
    lyra::ImageTextPushButton* ok_button() const { return ok_.get(); }

private:
    void add_cells(Cells& cells, const std::string& style_node, const std::wstring (&texts)[3]);
    void add_tooltip_area(int x, int y, const std::wstring& text);

    std::function<void(ButtonId)> result_;
    std::unique_ptr<lyra::ImageTextPushButton> ok_;
    lyra::StringSpot stage_line_;
    Cells title_cells_;
    Cells row_cells_;
    std::vector<std::shared_ptr<lyra::Control>> tooltip_areas_;
};

// A time spent as the table shows it: whole minutes (two digits at least), ":", two-digit seconds.
std::wstring format_time_spent(float seconds);

extern const char* const kStatsNode;  // "menu/mission-complete"

}  // namespace tolva::orx::gui
