// The statistics page: the header line, the table laid out from "menu/mission-complete" with its
// words from "menu/stats-screen", and the tooltip areas over the value cells.
#include "gui/screens/stats_screen.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "core/statistics.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/text_tooltip.hpp"
#include "lyra/skin.hpp"
#include "platform/codepage.hpp"

namespace tolva::orx::gui {

// Lays out a table of text spots and draws them by hand over the screen's own controls. For each
// row build_table gets both records' values from cell_of, passes the label and values to
// add_cells, and gives the stage and player to add_tooltip_area as hover text. Fonts, colours and
// places are read from the skin at that moment and kept in the spots. Cells are only appended and
// their count sets the row, so build_table must run once per screen: a second run would put its
// rows below the first.
const char* const kStatsNode = "menu/mission-complete";

namespace {

const std::string kNode = kStatsNode;
const std::string kTexts = "menu/stats-screen";
// Built from kNode, so it must stay below it: objects at namespace scope in one file are
// initialised in the order they are defined.
const std::string kTable = kNode + "/table";

// The rows in the order shown, with the record entry each reads; the time row comes last.
struct Row {
    // The last part of the label's text path: "score" is looked up as menu/stats-screen/score.
    const char* key;
    core::Statistics::Index entry;
};
constexpr std::array<Row, 11> kCountRows = {{{"score", core::Statistics::kScore},
                                             {"chains_number", core::Statistics::kChainNum},
                                             {"combos_number", core::Statistics::kComboNum},
                                             {"indirect_number", core::Statistics::kIndirectNum},
                                             {"sniper_number", core::Statistics::kSniperNum},
                                             {"coins_number", core::Statistics::kCoinsNum},
                                             {"words_number", core::Statistics::kWordsNum},
                                             {"chain_max", core::Statistics::kChainMax},
                                             {"combo_max", core::Statistics::kComboMax},
                                             {"indirect_max", core::Statistics::kIndirectMax},
                                             {"lifes_expend", core::Statistics::kLifesExpend}}};
// The eleven rows of kCountRows plus the time row. Both must grow together: a twelfth count row
// alone would push the time row out, and a larger number here alone would show the time twice.
constexpr int kRowCount = 12;

std::wstring two_digits(unsigned value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); }

// What one record shows in one row, and the stage and player where the value was reached.
struct Cell {
    std::wstring value;
    core::Stage stage;
    std::string player;
};

// Rows 0 to 10 read the count entries and anything above reads the time. A record not yet used
// gives "-" as its value; its stage and player are still copied, so callers must check used()
// before showing them.
Cell cell_of(const core::Statistics& record, int row) {
    if (row < static_cast<int>(kCountRows.size())) {
        const core::StatisticsEntry& entry = record.entry(kCountRows[static_cast<std::size_t>(row)].entry);
        return {record.used() ? std::to_wstring(entry.value) : L"-", entry.stage, entry.player};
    }
    const core::TimeStatisticsEntry& time = record.time_expend();
    return {record.used() ? format_time_spent(time.value) : L"-", time.stage, time.player};
}

std::wstring stage_text(const std::string& key, const core::Stage& stage) {
    return lyra::skin().text(key, {{L"%stage%", platform::utf8_to_wide(core::stage_to_string(stage))}});
}

}  // namespace

// Minutes are not split into hours: 125.9 seconds give 125, shown as 02:05, and 6000 seconds give
// 100:00.
std::wstring format_time_spent(float seconds) {
    // Truncated toward zero; a negative or unreadable time counts as none, a huge one as the most
    // an unsigned count holds, so the conversion is always defined.
    constexpr float kMost = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
    std::uint32_t whole = 0;
    // NaN needs its own test, since each comparison with it is false and it would reach the cast.
    // As a float, kMost rounds up to 4294967296; the next float below is 4294967040, so what
    // passes the second test fits in 32 bits.
    if (std::isnan(seconds) || seconds <= 0.0f) whole = 0;
    else if (seconds >= kMost) whole = std::numeric_limits<std::uint32_t>::max();
    else whole = static_cast<std::uint32_t>(seconds);
    return two_digits(whole / 60) + L":" + two_digits(whole % 60);
}

StatsScreen::StatsScreen(ScreenSystem* system)
    : BasicModalScreen(system, kStatsNode),
      ok_(std::make_unique<lyra::ImageTextPushButton>(control(), kNode + "/ok")) {
    ok_->set_on_click([this] {
        if (result_) result_(kOk);
    });
}

StatsScreen::~StatsScreen() {
    tooltip_areas_.clear();
    ok_.reset();
    result_ = nullptr;
}

void StatsScreen::set_stage(int variant, const core::Stage& stage) {
    lyra::Skin& skin = lyra::skin();
    stage_line_.set_font(skin.font_by_id(kNode + "/game-stage/font"));
    stage_line_.set_color(skin.color(kNode + "/game-stage"));
    stage_line_.set_text(variant == kGame ? skin.text(kTexts + "/statistics")
                                          : stage_text(kNode + "/game-stage-complete", stage));
    // Measured only after the font and text are set, as the centring depends on both: a 200 wide
    // line on an 800 wide control starts at x 300.
    const math::Dimensions2<int> size = stage_line_.text_size();
    stage_line_.set_position({(control()->dimensions().width - size.width) / 2, skin.position(kNode + "/game-stage").y});
    stage_line_.set_dimensions(size);
}

void StatsScreen::add_cells(Cells& cells, const std::string& style_node, const std::wstring (&texts)[3]) {
    lyra::Skin& skin = lyra::skin();
    Lyra::Font* font = skin.font_by_id(style_node + "/font");
    const Lyra::Color color = skin.color(style_node);
    // The row follows from the cells already there, three to a row: with 9 cells in the list the
    // next call fills row 3. The titles have a list of their own and so start at row 0 of their
    // own node.
    const int row = static_cast<int>(cells.size() / 3);
    const int y = skin.position(style_node).y + row * skin.get_int(kTable, "string_height");
    const int columns[3] = {skin.position(kTable).x, skin.get_int(kTable, "column1"), skin.get_int(kTable, "column2")};
    for (int i = 0; i < 3; ++i) {
        auto spot = std::make_shared<lyra::StringSpot>();
        spot->set_font(font);
        spot->set_color(color);
        spot->set_text(texts[i]);
        const math::Dimensions2<int> size = spot->text_size();
        // The label starts at its column; the values are centred on theirs.
        spot->set_position({i == 0 ? columns[0] : columns[i] - size.width / 2, y});
        spot->set_dimensions(size);
        cells.push_back(std::move(spot));
    }
}

// An empty text means no area at all, so tooltip_areas() may hold fewer than two entries per row
// and cannot be indexed by row.
void StatsScreen::add_tooltip_area(int x, int y, const std::wstring& text) {
    if (text.empty()) return;
    lyra::Skin& skin = lyra::skin();
    auto area = std::make_shared<lyra::Control>(control(), "");
    area->set_position({x, y});
    area->set_dimensions({skin.get_int(kTable, "tooltip_width"), skin.get_int(kTable, "string_height")});
    area->set_tooltip(lyra::make_text_tooltip(kNode + "/tooltip", text));
    tooltip_areas_.push_back(std::move(area));
}

void StatsScreen::build_table(int variant, const core::Statistics& yours, const core::Statistics& best) {
    lyra::Skin& skin = lyra::skin();
    add_cells(title_cells_, kNode + "/titles",
              {skin.text(kTexts + "/type"), skin.text(kTexts + "/your"), skin.text(kTexts + "/best")});

    const int width = skin.get_int(kTable, "tooltip_width");
    const int height = skin.get_int(kTable, "string_height");
    const int y0 = skin.position(kTable).y;
    // Half the area's width is taken off so that it shares its centre with the value: with column1
    // at 300 and a width of 80, the area spans 260 to 340.
    const int x1 = skin.get_int(kTable, "column1") - width / 2;
    const int x2 = skin.get_int(kTable, "column2") - width / 2;
    for (int row = 0; row < kRowCount; ++row) {
        const std::string key = row < static_cast<int>(kCountRows.size()) ? kCountRows[static_cast<std::size_t>(row)].key
                                                                           : "time_expend";
        const Cell mine = cell_of(yours, row);
        const Cell top = cell_of(best, row);
        add_cells(row_cells_, kTable, {skin.text(kTexts + "/" + key), mine.value, top.value});

        // What stays empty here gets no tooltip. The whole-game page names the stage for both
        // values and adds the player to the best one; the sub-level page names only the best
        // value's player, as its stage is already in the header line.
        std::wstring first;
        std::wstring second;
        if (variant == kGame) {
            if (yours.used()) first = stage_text(kNode + "/game-stage", mine.stage);
            if (best.used()) second = stage_text(kNode + "/game-stage", top.stage) + L"\n" + platform::utf8_to_wide(top.player);
        } else if (best.used()) {
            second = platform::utf8_to_wide(top.player);
        }
        add_tooltip_area(x1, y0 + row * height, first);
        add_tooltip_area(x2, y0 + row * height, second);
    }
}

void StatsScreen::draw(Lyra::Graphics* graphics) {
    // The base draws first so that the texts lie on top of it. The spots were given no parent
    // control, so they appear only through the calls below.
    BasicModalScreen::draw(graphics);
    stage_line_.render(graphics);
    for (const auto& cell : title_cells_) cell->render(graphics);
    for (const auto& cell : row_cells_) cell->render(graphics);
}

StatsScreen* SessionControllerBase::create_stats_screen() {
    return install(ScreenKind::stats, std::make_unique<StatsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
