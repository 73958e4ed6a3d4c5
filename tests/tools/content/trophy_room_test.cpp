// The trophy room as a player reads it: every grade's text names its goal with the norm's own
// number beside the player's best, and the empty room shows each medal's own picture, faded.
#include <cwchar>
#include <set>

#include "engine/resources/image_file.hpp"
#include "skin_fixture.hpp"

namespace content_test {
namespace {

class TrophyRoomTest : public InGeneratedSkin {};

const char* const kCountedMedals[] = {"consume_red", "consume_grey", "consume_white", "chain", "knock_zarvok_red",
                                      "knock_zarvok_grey", "knock_zarvok_white", "sniper_shot_grey", "sniper_shot_red",
                                      "sniper_shot_white", "indirect", "combo", "jewels", "zarvoks_destroying_sublevel",
                                      "zarvoks_destroying_global", "zarvoks_back_home", "completing_sublevels",
                                      "catching_bonuses", "quick_complete_sublevels"};

TEST_F(TrophyRoomTest, EveryGradeNamesItsGoalAndThePlayersOwnBest) {
    for (const char* medal : kCountedMedals) {
        const std::string node = std::string("menu/trophy-room/medals/") + medal;
        const std::string norm = skin->get_string(node + "/norm", "value");
        int goals[3] = {};
        ASSERT_EQ(std::sscanf(norm.c_str(), "%d;%d;%d", &goals[0], &goals[1], &goals[2]), 3) << medal;
        for (int grade = 0; grade < 3; ++grade) {
            const std::wstring to_earn = skin->text(node + std::to_string(grade) + "/@not_exist");
            EXPECT_NE(to_earn.find(L" " + std::to_wstring(goals[grade]) + L" "), std::wstring::npos)
                << medal << grade << ": the goal " << goals[grade] << " is not named";
            EXPECT_NE(to_earn.find(L"your best: %count%"), std::wstring::npos) << medal << grade;
        }
    }
}

TEST_F(TrophyRoomTest, TheEmptyRoomShowsEachMedalsOwnPictureUnderItsTile) {
    std::unique_ptr<ImageLib::Image> background(ImageLib::LoadImageFile("data/images/gui/trophy-room-background.png", false));
    ASSERT_NE(background, nullptr);
    std::set<std::vector<std::uint32_t>> seen;
    int tiles = 0;
    for (const char* medal : kCountedMedals) {
        for (int grade = 0; grade < 3; ++grade) {
            const std::string tile = std::string("menu/trophy-room/medals/") + medal + "/level" + std::to_string(grade);
            const auto at = skin->position(tile);
            const auto size = skin->dimensions(tile);
            std::vector<std::uint32_t> under;
            for (int y = at.y; y < at.y + size.height; ++y)
                for (int x = at.x; x < at.x + size.width; ++x) under.push_back(background->GetBits()[y * background->GetWidth() + x]);
            EXPECT_TRUE(seen.insert(under).second) << tile << " shows the same as another tile";
            ++tiles;
        }
    }
    EXPECT_EQ(tiles, 57);
}

}  // namespace
}  // namespace content_test
