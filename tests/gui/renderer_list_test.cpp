// The desktop's renderer list: finished renderers dropped (unupdated when finished before the
// frame), layers drawn in ascending order with the under pass of a layer before its main pass,
// unset layers skipped, the pause filter, and the list kept in the order renderers were added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/render/renderer_list.hpp"

namespace {

using tolva::orx::gui::BasicRenderer;
using tolva::orx::gui::RendererList;

class NoteRenderer : public BasicRenderer {
public:
    NoteRenderer(std::vector<std::string>* notes, std::string name, int layer, bool paused_visible = false,
                 float life = 100.0f)
        : BasicRenderer(nullptr, layer),
          notes_(notes),
          name_(std::move(name)),
          paused_visible_(paused_visible),
          life_(life) {}
    bool is_finished() const override { return life_ <= 0.0f; }
    void draw(Lyra::Graphics*) override { notes_->push_back(name_); }
    void draw_under(Lyra::Graphics*) override { notes_->push_back("_" + name_); }
    void update(float dt) override {
        notes_->push_back("update " + name_);
        life_ -= dt;
    }
    bool visible_while_paused() const override { return paused_visible_; }

private:
    std::vector<std::string>* notes_;
    std::string name_;
    bool paused_visible_;
    float life_;
};

TEST(RendererList, LayersAscendWithEachLayersUnderPassBeforeItsMainPass) {
    std::vector<std::string> notes;
    RendererList list;
    list.add(std::make_shared<NoteRenderer>(&notes, "c", 5000));
    list.add(std::make_shared<NoteRenderer>(&notes, "a", 10));
    list.add(std::make_shared<NoteRenderer>(&notes, "unset", BasicRenderer::kLayerUnset));
    list.add(std::make_shared<NoteRenderer>(&notes, "b", 10));
    list.add(std::make_shared<NoteRenderer>(&notes, "gone", 20, false, 0.5f));
    list.update(1.0f);
    EXPECT_EQ(list.size(), 4u);
    notes.clear();
    list.draw(nullptr, false);
    // Within one layer the order is not promised; these two kept theirs.
    EXPECT_EQ(notes, (std::vector<std::string>{"_a", "_b", "a", "b", "_c", "c"}));
}

TEST(RendererList, WhilePausedOnlyRenderersVisibleWhilePausedAreDrawn) {
    std::vector<std::string> notes;
    RendererList list;
    list.add(std::make_shared<NoteRenderer>(&notes, "star", 5000));
    list.add(std::make_shared<NoteRenderer>(&notes, "medal", 6500, true));
    list.update(0.0f);
    notes.clear();
    list.draw(nullptr, true);
    EXPECT_EQ(notes, (std::vector<std::string>{"_medal", "medal"}));
}

// A renderer that has finished before the frame is dropped without another update; the list
// itself keeps the order in which renderers were added, whatever their layers.
TEST(RendererList, AFinishedRendererIsDroppedUnupdatedAndTheListKeepsItsOrder) {
    std::vector<std::string> notes;
    RendererList list;
    list.add(std::make_shared<NoteRenderer>(&notes, "top", 9000));
    list.add(std::make_shared<NoteRenderer>(&notes, "done", 10, false, 0.0f));
    list.add(std::make_shared<NoteRenderer>(&notes, "low", 10));
    list.update(0.5f);
    EXPECT_EQ(notes, (std::vector<std::string>{"update top", "update low"}));
    ASSERT_EQ(list.size(), 2u);
    notes.clear();
    for (const auto& renderer : list.renderers()) renderer->draw(nullptr);
    EXPECT_EQ(notes, (std::vector<std::string>{"top", "low"}));
}

}  // namespace
