// The skinned list box: skin reading, rows shortened to the list's width, the scroll bar made and
// dropped as the rows outgrow and fit the list again, and the bridge from the shared list
// listener to each list box's callbacks.
#include "lyra/gui/list_box.hpp"

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/widgets/widget_manager.hpp"
#include "lyra/gui/scroll_bar.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/gui/widget_registry.hpp"
#include "lyra/skin.hpp"

namespace tolva::lyra {

namespace {
using Registry = impl::WidgetRegistry<ListBox, ListBox::Listener>;

// Room kept free at the right of every row, where the scroll bar stands.
constexpr int kRowTextRoom = 30;
}  // namespace

struct ListBox::Impl {
    std::string skin_path;
    Lyra::Image* background = nullptr;  // not owned
    std::function<void(int)> double_click_callback;
    std::function<void(int)> select_callback;
    std::vector<std::wstring> full_lines;
    std::shared_ptr<ScrollBar> scroll_bar;

    explicit Impl(std::string path) : skin_path(std::move(path)) {}
};

ListBox::ListBox(Lyra::WidgetContainer* parent, const std::string& skin_path)
    : Lyra::ListWidget(Registry::instance().add(this), nullptr, Registry::instance().listener()),
      m(std::make_unique<Impl>(skin_path)) {
    load_skin();
    if (parent != nullptr) parent->AddWidget(this);
}

ListBox::~ListBox() {
    Registry::instance().forget(this);
    m.reset();
}

void ListBox::load_skin() {
    Skin& main = skin();
    const std::string& node = m->skin_path;
    // The font first: placing the list measures its rows with it.
    mFont = main.find_font(node + "/font");
    // Without its font the list still stands, with rows of the engine's default height.
    if (mFont == nullptr) skin_access::report_missing_once("Font", node + "/font", node);
    const tolva::math::Point2<int> at = main.position(node);
    const tolva::math::Dimensions2<int> size = main.dimensions(node);
    Resize(at.x, at.y, size.width, size.height);
    m->background = main.load_image(node + "/background");
    SetColor(COLOR_BKG, Lyra::Color(0, 0, 0, 0));
    SetColor(COLOR_OUTLINE, Lyra::Color(0, 0, 0, 0));
    if (m->background == nullptr) {
        if (main.value_exist_at(node + "/background", "color")) SetColor(COLOR_BKG, main.color(node + "/background"));
        if (main.value_exist_at(node + "/border", "color")) SetColor(COLOR_OUTLINE, main.color(node + "/border"));
    }
    const std::pair<const char*, int> colours[] = {
        {"/text", COLOR_TEXT}, {"/hilite", COLOR_HILITE}, {"/select", COLOR_SELECT}, {"/select_text", COLOR_SELECT_TEXT}};
    for (const auto& [child, index] : colours) {
        if (main.value_exist_at(node + child, "color")) SetColor(index, main.color(node + child));
    }
}

void ListBox::redraw() {
    InvalidateChildWithOverlaps(this);
}

void ListBox::Draw(Lyra::Graphics* graphics) {
    if (m->background != nullptr) graphics->DrawImage(m->background, 0, 0);
    Lyra::ListWidget::Draw(graphics);
}

void ListBox::MouseLeave() {
    Lyra::ListWidget::MouseLeave();
    redraw();
}

int ListBox::add_line(const std::wstring& text) {
    m->full_lines.push_back(text);
    std::wstring shown = text;
    if (mFont != nullptr) {
        std::size_t kept = text.size();
        while (mFont->StringWidth(shown) > mWidth - kRowTextRoom && kept > 0) {
            --kept;
            shown = text.substr(0, kept) + L"...";
        }
    }
    const int index = AddLine(shown, false);
    update_scroll_bar();
    return index;
}

void ListBox::remove_line(int index) {
    if (index < 0 || index >= static_cast<int>(m->full_lines.size())) return;
    m->full_lines.erase(m->full_lines.begin() + index);
    const int selected = mSelectIndex;
    RemoveLine(index);
    // The engine list drops the selection of a removed row; the list box hands it to the row that
    // takes the removed one's place, or to the new last row.
    if (selected == index) mSelectIndex = selected;
    update_scroll_bar();
    const int count = GetLineCount();
    if (count == 0) mSelectIndex = -1;
    if (mSelectIndex >= count) mSelectIndex = count - 1;
}

void ListBox::clear() {
    RemoveAllLines();
    m->full_lines.clear();
    update_scroll_bar();
}

std::wstring ListBox::line_text(int index) const {
    if (index < 0 || index >= static_cast<int>(m->full_lines.size())) return {};
    return m->full_lines[static_cast<std::size_t>(index)];
}

int ListBox::line_count() {
    return GetLineCount();
}

void ListBox::set_callback(std::function<void(int)> double_clicked) {
    m->double_click_callback = std::move(double_clicked);
}

void ListBox::set_select_callback(std::function<void(int)> selected) {
    m->select_callback = std::move(selected);
}

void ListBox::set_focus() {
    if (mManager != nullptr) mManager->SetFocus(this);
}

ScrollBar* ListBox::scroll_bar() const {
    return m->scroll_bar.get();
}

void ListBox::on_line_selected(int row) {
    redraw();
    SetSelection(row);
    if (m->select_callback) m->select_callback(row);
}

void ListBox::on_line_double_clicked(int row) {
    if (m->double_click_callback) m->double_click_callback(row);
}

void ListBox::on_highlight_changed(int, int) {
    redraw();
}

std::shared_ptr<ScrollBar> ListBox::create_scroll_bar() {
    return std::make_shared<ScrollBar>(m->skin_path + "/scrollbar");
}

void ListBox::update_scroll_bar() {
    if (mHeight < GetOptimalHeight()) {
        if (m->scroll_bar == nullptr) {
            m->scroll_bar = create_scroll_bar();
            m->scroll_bar->attach_to(this);
        }
    } else {
        m->scroll_bar.reset();
    }
}

void ListBox::Listener::ListLineClicked(int id, int row, int click_count) {
    ListBox* box = Registry::instance().find(id);
    if (box == nullptr) return;
    if (click_count == 1) box->on_line_selected(row);
    if (click_count == 2) box->on_line_double_clicked(row);
}

void ListBox::Listener::ListClosed(int) {}

void ListBox::Listener::ListHighlightChanged(int id, int old_row, int new_row) {
    ListBox* box = Registry::instance().find(id);
    if (box != nullptr) box->on_highlight_changed(old_row, new_row);
}

}  // namespace tolva::lyra
