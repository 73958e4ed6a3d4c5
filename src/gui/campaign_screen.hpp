// The campaign map.
// Scaffolding: the class and its slot exist so that the screens can create one another.
#pragma once

#include <string>

#include "gui/screen_bases.hpp"

namespace tolva::orx::gui {

class CampaignScreen final : public BasicScreen {
public:
    CampaignScreen(ScreenSystem* system, bool start_at_once, bool continuation);
    ~CampaignScreen() override;
};

extern const char* const kCampaignNode;  // "menu/campaign"

}  // namespace tolva::orx::gui
