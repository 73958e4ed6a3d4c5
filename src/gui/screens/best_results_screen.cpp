// The best-results table and its clear button.
#include "gui/screens/best_results_screen.hpp"

#include <memory>

#include "base/logging/log.hpp"
#include "core/session.hpp"
#include "gui/flow/screen_system.hpp"
#include "gui/flow/session_controller.hpp"
#include "gui/screens/confirm_remove_results_screen.hpp"
#include "lyra/gui/control.hpp"
#include "lyra/gui/image_text_push_button.hpp"
#include "lyra/gui/skin_access.hpp"
#include "lyra/skin.hpp"
#include "platform/codepage.hpp"

namespace tolva::orx::gui {

// Shows names and scores in two columns and lets the player clear them. on_enter_top asks the
// session for the results and builds every cell anew, and draw only renders those cells. Clearing
// goes through a confirmation screen whose callback empties the session's table; the cells
// themselves stay as they are until on_enter_top runs again.
const char* const kBestResultsNode = "menu/best-results";

namespace {

const std::string kNode = kBestResultsNode;
constexpr unsigned kShownResults = 10;

// A result of another kind, or none, shows as 0 rather than failing the whole table.
int score_of(const core::ResultEntry& entry) {
    const auto* score = dynamic_cast<const core::ScoreLevelResult*>(entry.result().get());
    return score != nullptr ? score->score() : 0;
}

// One column's cell style and where its next cell goes. The node's "align" makes its x the
// cells' right edge ("right"), as it does for a control, so that figures of any length line up.
struct Column {
    explicit Column(const std::string& column_node)
        : node(column_node), font(lyra::skin().font_by_id(node + "/font")), color(lyra::skin().color(node)),
          at(lyra::skin().position(node)), step(lyra::skin().offset(node)) {
        std::string align;
        // Without an "align" attribute the column is flush left.
        flush_right = lyra::skin_access::attribute(node, "align", align) && align == "right";
    }

    std::shared_ptr<lyra::StringSpot> next(const std::wstring& text) {
        auto cell = std::make_shared<lyra::StringSpot>();
        cell->set_font(font);
        cell->set_color(color);
        cell->set_text(text);
        // Measured only now, because the size depends on the font and the text set above.
        cell->set_dimensions(cell->text_size());
        // Flush right, at.x is the right edge: with at.x 400 and a text 60 wide the cell starts at
        // 340.
        cell->set_position({flush_right ? at.x - cell->text_size().width : at.x, at.y});
        // Each call moves the column on, so the cells must be asked for in row order: a step of
        // (0, 30) puts the rows at y 100, 130, 160.
        at = at + step;
        return cell;
    }

    // Must stay the first member: members are initialised in the order they are declared, and the
    // font, colour and positions are looked up through node.
    std::string node;
    Lyra::Font* font;
    Lyra::Color color;
    math::Point2<int> at;
    math::Point2<int> step;
    bool flush_right = false;
};

}  // namespace

BestResultsScreen::BestResultsScreen(ScreenSystem* system)
    : BasicScreen(system, kBestResultsNode),
      cancel_(std::make_unique<lyra::ImageTextPushButton>(control(), kNode + "/cancel")),
      clear_(std::make_unique<lyra::ImageTextPushButton>(control(), kNode + "/clear")) {
    // The button leaves the screen by the same path as the escape key.
    cancel_->set_on_click([this] { on_escape(); });
    clear_->set_on_click([this] { ask_to_clear(); });
}

// The buttons were built on control(), so they are released while the base screen still exists.
BestResultsScreen::~BestResultsScreen() {
    cancel_.reset();
    clear_.reset();
}

void BestResultsScreen::on_enter_top() {
    BasicScreen::on_enter_top();
    core::Session& results = session();
    const std::vector<core::ResultEntry> entries = results.shown_best_results(kShownResults);
    lines_.clear();
    if (!entries.empty()) {
        // The columns are made afresh for each fill, so the rows start again at the top. An empty
        // table reads none of their skin nodes.
        Column names(kNode + "/name");
        Column scores(kNode + "/score");
        for (const core::ResultEntry& entry : entries) {
            // Name and score go in as a pair, which gives lines_ its order: cells 0 and 1 are the
            // first result, 2 and 3 the second.
            lines_.push_back(names.next(platform::utf8_to_wide(entry.player_name())));
            lines_.push_back(scores.next(std::to_wstring(score_of(entry))));
        }
    }
    clear_->set_enabled(!entries.empty());
}

void BestResultsScreen::on_escape() { screen_system()->pop_screen(); }

void BestResultsScreen::draw(Lyra::Graphics* graphics) {
    // The base draws first so that the cells lie on top of it.
    BasicScreen::draw(graphics);
    for (const auto& cell : lines_) cell->render(graphics);
}

void BestResultsScreen::ask_to_clear() {
    ConfirmRemoveResultsScreen* confirm = screen_factory()->create_confirm_remove_results_screen();
    // Nothing is cleared here; that waits for the confirmation screen to call back.
    confirm->set_result_callback([this] { clear_results(); });
    screen_system()->push_modal_screen(confirm);
}

void BestResultsScreen::clear_results() {
    // A failure is only logged, and the screen carries on.
    if (!session().clear_results()) {
        tolva::log_error.write("The best results were cleared, but the results file could not be rewritten")
            .apply(tolva::log_endl);
    }
}

BestResultsScreen* SessionControllerBase::create_best_results_screen() {
    return install(ScreenKind::best_results, std::make_unique<BestResultsScreen>(screen_system()));
}

}  // namespace tolva::orx::gui
