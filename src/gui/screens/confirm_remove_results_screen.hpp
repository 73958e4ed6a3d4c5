// The confirmation before the best results are cleared: OK and Enter pop it and then report,
// cancel and Escape only pop it.
#pragma once

#include "gui/flow/modal_screen_with_text.hpp"

namespace tolva::orx::gui {

class ConfirmRemoveResultsScreen final : public ConfirmationScreen {
public:
    explicit ConfirmRemoveResultsScreen(ScreenSystem* system);
};

extern const char* const kConfirmRemoveResultsNode;  // "menu/confirm-remove-results"

}  // namespace tolva::orx::gui
