// The skinned list: the engine list widget with its font, colours and background from a skin node,
// rows shortened with "..." to fit, a skinned scroll bar shown only while the rows do not fit, and
// callbacks for a selected and a double-clicked row. An engine widget among a control's widget's
// children, with ids from a process-wide registry like the edit box.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/widgets/list_widget.hpp"

namespace tolva::lyra {

class ScrollBar;

class ListBox : public Lyra::ListWidget {
public:
    ListBox(Lyra::WidgetContainer* parent, const std::string& skin_path);
    ~ListBox() override;

    void Draw(Lyra::Graphics* graphics) override;
    void MouseLeave() override;

    // Appends the row (shortened to fit, the full text kept); returns its index.
    int add_line(const std::wstring& text);
    void remove_line(int index);
    void clear();
    // The text add_line received; empty for an index outside the rows.
    std::wstring line_text(int index) const;
    int line_count();
    int selected_index() const { return mSelectIndex; }
    void set_selected_index(int index) { mSelectIndex = index; }
    void set_callback(std::function<void(int)> double_clicked);
    void set_select_callback(std::function<void(int)> selected);
    void set_focus();
    ScrollBar* scroll_bar() const;

    virtual void on_line_selected(int row);
    virtual void on_line_double_clicked(int row);
    virtual void on_highlight_changed(int old_row, int new_row);
    virtual std::shared_ptr<ScrollBar> create_scroll_bar();

    class Listener : public Lyra::ListListener {
    public:
        void ListLineClicked(int id, int row, int click_count) override;
        void ListClosed(int id) override;
        void ListHighlightChanged(int id, int old_row, int new_row) override;
    };

private:
    struct Impl;
    void load_skin();
    void update_scroll_bar();
    void redraw();
    std::unique_ptr<Impl> m;
};

}  // namespace tolva::lyra
