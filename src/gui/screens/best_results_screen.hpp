// The best-results table: up to ten lines of player name and score, filled with the skin's default
// results when the table is empty, rebuilt each time the screen reaches the top; its clear button
// empties the table after a confirmation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/flow/screen_bases.hpp"
#include "lyra/gui/string_spot.hpp"

namespace tolva::lyra {
class ImageTextPushButton;
}

namespace tolva::orx::gui {

class BestResultsScreen final : public BasicScreen {
public:
    explicit BestResultsScreen(ScreenSystem* system);
    ~BestResultsScreen() override;

    void on_enter_top() override;
    void on_escape() override;
    void draw(Lyra::Graphics* graphics) override;
    // The lines change only as the screen comes on top, which draws it whole; its buttons mark
    // their own looks.
    bool draws_only_when_marked() const override { return true; }

    // Empties the session's table and rewrites the results file.
    void clear_results();

    using Cells = std::vector<std::shared_ptr<lyra::StringSpot>>;
    // Name and score of each line shown, in turn.
    const Cells& lines() const { return lines_; }
    lyra::ImageTextPushButton* cancel_button() const { return cancel_.get(); }
    lyra::ImageTextPushButton* clear_button() const { return clear_.get(); }

private:
    void ask_to_clear();

    std::unique_ptr<lyra::ImageTextPushButton> cancel_;
    std::unique_ptr<lyra::ImageTextPushButton> clear_;
    Cells lines_;
};

extern const char* const kBestResultsNode;  // "menu/best-results"

}  // namespace tolva::orx::gui
