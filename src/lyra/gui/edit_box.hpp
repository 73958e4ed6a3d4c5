// The skinned text field: the engine's edit widget placed, sized, coloured and given its font from
// a skin node, optionally over a background picture, reporting each change of its text through a
// callback once per update. It is an engine widget among a control's widget's children, not a
// control; a process-wide registry gives it its id and routes the edit listener back to it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/widgets/edit_widget.hpp"

namespace Lyra {
class Font;
class Image;
}  // namespace Lyra

namespace tolva::lyra {

class EditBox : public Lyra::EditWidget {
public:
    // Placed and styled from the node, then added to the parent.
    EditBox(Lyra::WidgetContainer* parent, const std::string& skin_path);
    // The edit widget's defaults, added to the parent at once.
    explicit EditBox(Lyra::WidgetContainer* parent);
    ~EditBox() override;

    void Update() override;
    void Draw(Lyra::Graphics* graphics) override;
    void CharInput(wchar_t character) override;

    const std::wstring& text() const { return mText; }
    void set_text(const std::wstring& text);
    void set_max_chars(int count);
    void set_max_pixels(int count);
    // Keeps a copy of the font; null for the edit widget's default font.
    void set_font(Lyra::Font* font);
    void set_focus();
    void set_callback(std::function<void()> changed);
    void set_enter_callback(std::function<void(const std::wstring&)> entered);
    void set_background(Lyra::Image* image);
    void set_background_color(const Lyra::Color& color);
    void set_border_color(const Lyra::Color& color);
    void set_text_color(const Lyra::Color& color);
    void set_hilite_color(const Lyra::Color& color);
    void set_hilite_text_color(const Lyra::Color& color);

    virtual bool allow_key(int key_code);
    virtual bool allow_char(wchar_t character);
    virtual bool allow_text(const std::wstring& text);

    // The listener shared by every edit box: answers for the box registered under the id.
    class Listener : public Lyra::EditListener {
    public:
        void EditTextEntered(int id, const std::wstring& text) override;
        bool AcceptKey(int id, int key_code) override;
        bool AcceptChar(int id, wchar_t character) override;
        bool AcceptText(int id, const std::wstring& text) override;
    };

private:
    struct Impl;
    void load_skin();
    std::unique_ptr<Impl> m;
};

}  // namespace tolva::lyra
