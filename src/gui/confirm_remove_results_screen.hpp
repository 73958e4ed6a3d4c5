// The confirmation before the best results are cleared.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class ConfirmRemoveResultsScreen final : public BasicModalScreen {
public:
    explicit ConfirmRemoveResultsScreen(ScreenSystem* system);
    ~ConfirmRemoveResultsScreen() override;
};

extern const char* const kConfirmRemoveResultsNode;  // "menu/confirm-remove-results"

}  // namespace tolva::orx::gui
