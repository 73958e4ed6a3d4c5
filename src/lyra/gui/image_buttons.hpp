// Two image-only buttons: ImagePushButton shows one picture per look stretched to the button;
// ImageCheckButton has a look per state for each check state, drawn unscaled at its corner, and
// toggles when a press on it is released over it, reporting each change to a callback.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lyra/gui/basic_button.hpp"

namespace Lyra {
class Image;
}

namespace tolva::lyra {

class ImagePushButton : public BasicButton {
public:
    ImagePushButton(Control* parent, const std::string& skin_path);
    ~ImagePushButton() override;

    bool is_editable() override { return true; }
    void draw(Lyra::Graphics* graphics) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    void load_images(const std::string& skin_path);
    // Also becomes the current image.
    void set_normal_image(Lyra::Image* image);
    void set_active_image(Lyra::Image* image);
    void set_selected_image(Lyra::Image* image);
    void set_disabled_image(Lyra::Image* image);
    Lyra::Image* current_image() const;

private:
    struct Impl;
    void show(Lyra::Image* image);
    std::unique_ptr<Impl> m;
};

class ImageCheckButton : public BasicButton {
public:
    ImageCheckButton(Control* parent, const std::string& skin_path);
    ~ImageCheckButton() override;

    void draw(Lyra::Graphics* graphics) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

    void set_on_change(std::function<void(bool)> callback);
    void set_checked(bool checked);
    bool is_checked() const;
    Lyra::Image* current_image() const;
    // Becomes the current image only when there is none yet.
    void set_normal_image(Lyra::Image* image);
    void set_active_image(Lyra::Image* image);
    void set_selected_image(Lyra::Image* image);
    void set_disabled_image(Lyra::Image* image);
    void set_checked_normal_image(Lyra::Image* image);
    void set_checked_active_image(Lyra::Image* image);
    void set_checked_selected_image(Lyra::Image* image);
    void set_checked_disabled_image(Lyra::Image* image);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace tolva::lyra
