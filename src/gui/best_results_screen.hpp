// The best results table.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class BestResultsScreen final : public BasicScreen {
public:
    explicit BestResultsScreen(ScreenSystem* system);
    ~BestResultsScreen() override;
};

extern const char* const kBestResultsNode;  // "menu/best-results"

}  // namespace tolva::orx::gui
