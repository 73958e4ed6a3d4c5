// The player selection: the profiles in the store's order, the last player preselected; ok (or
// Enter, or the list's own choice) logs the chosen one on, "new" opens the new player dialog and
// "remove" asks before a profile goes. Escape closes it and logs nobody on or off.
#pragma once

#include <memory>
#include <string>

#include "gui/flow/screen_bases.hpp"

namespace tolva::lyra {
class ImageTextPushButton;
class ListBox;
}  // namespace tolva::lyra

namespace tolva::orx::gui {

class SelectPlayerScreen final : public BasicModalScreen {
public:
    explicit SelectPlayerScreen(ScreenSystem* system);
    ~SelectPlayerScreen() override;

    void on_enter_top() override;
    void update() override;
    void on_enter() override;
    void on_escape() override;

    // Its own callbacks.
    void choose(int index);
    void on_new_player(const std::string& name);
    void remove_selected();

    lyra::ListBox* list() const { return list_.get(); }
    lyra::ImageTextPushButton* ok_button() const { return ok_.get(); }
    lyra::ImageTextPushButton* remove_button() const { return remove_.get(); }

private:
    void open_new_player();
    void ask_remove();
    void refill_list();

    std::unique_ptr<lyra::ImageTextPushButton> ok_;
    std::unique_ptr<lyra::ImageTextPushButton> new_player_;
    std::unique_ptr<lyra::ImageTextPushButton> remove_;
    std::unique_ptr<lyra::ListBox> list_;
};

extern const char* const kSelectPlayerNode;  // "menu/select-player"

}  // namespace tolva::orx::gui
