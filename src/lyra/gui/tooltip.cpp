// The popup state of a tooltip in its widget manager.
#include "lyra/gui/tooltip.hpp"

#include "engine/widgets/widget_manager.hpp"

namespace tolva::lyra {

Tooltip::Tooltip(const std::string& skin_path) : frame_skin_path_(skin_path) {
    // The tooltip draws with partial transparency: what lies under it is redrawn with it.
    impl()->mHasAlpha = true;
}

Tooltip::~Tooltip() { hide_popup(); }

bool Tooltip::is_shown() const {
    const Lyra::WidgetManager* manager = impl()->mManager;
    return manager != nullptr && manager->mPopupWidget == impl();
}

void Tooltip::hide_popup() {
    if (Lyra::WidgetManager* manager = impl()->mManager; manager != nullptr && manager->mPopupWidget == impl()) {
        manager->RemovePopupWidget();
    }
}

}  // namespace tolva::lyra
