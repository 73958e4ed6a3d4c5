// The count beside a medal resting in the playfield's strip, drawn by the strip's own renderer
// with the generated font and colour over the medals' pictures, in every place of the row, on
// every stage's playfield: its figures stand out from what lies right round them by the contrast
// asked of text, and the count keeps inside the strip's row, clear of the mouths the ways' chains
// come in by. Pictures of each stage's row, enlarged, go to the test output for a person to look at.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/graphics/font.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/memory_image.hpp"
#include "engine/resources/image_file.hpp"
#include "gui/medals/medal_tiles.hpp"
#include "gui/medals/medals.hpp"
#include "gui/render/renderer_medal.hpp"
#include "gui/support/tuning.hpp"
#include "skin_fixture.hpp"

namespace content_test {
namespace {

namespace gui = tolva::orx::gui;
using Rect = tolva::math::Rect<int>;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The contrast between a text and what it stands on that WCAG asks of text at this size.
constexpr double kLeastContrast = 4.5;
// The counts drawn: every figure, at one to four figures.
const int kCounts[] = {2, 10, 345, 6789};
// The mouth of a way, as the playfield pictures draw it round the way's first point: a dark rim
// 22 pixels out and its glow to 34.
constexpr double kMouthReach = 34;
// Around the line the count is written on, the room its figures may take: an outline or a halo.
constexpr int kAround = 8;

double linear(std::uint32_t channel) {
    const double c = static_cast<double>(channel) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb) {
    return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) +
           0.0722 * linear(rgb & 0xFF);
}

double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string hex(std::uint32_t rgb) {
    std::ostringstream s;
    s << std::hex << (rgb & 0xFFFFFF);
    return s.str();
}

struct Medal {
    int medal = 0;
    int grade = 0;
    Lyra::Image* picture = nullptr;
};

// What the screen shows round the line of one count.
struct Look {
    Rect box;   // the line the count is written on
    Rect area;  // the part of the screen looked at: the line and round it
    std::vector<std::uint32_t> pixels;
};

class RestingMedalCount : public InProgramSkins {
protected:
    void SetUp() override {
        InProgramSkins::SetUp();
        ASSERT_TRUE(skin->load_resources("Init"));
        ASSERT_TRUE(skin->load_resources("Common"));
        font = skin->font_by_id("menu/game/medals/font");
        ASSERT_NE(font, nullptr);
        for (int medal = 0; medal < gui::kMedalCount; ++medal) {
            const bool whole_game = medal >= gui::medal_index::game_complete &&
                                    medal <= gui::medal_index::game_complete_without_lost_life;
            for (int grade = 0; grade < (whole_game ? 1 : gui::kMedalLevels); ++grade) {
                medals.push_back({medal, grade, gui::medal_picture(medal, grade)});
                ASSERT_NE(medals.back().picture, nullptr) << gui::medal_name(medal) << grade;
            }
        }
        for (int cell = 0; cell < gui::MedalStrip::kCells; ++cell) {
            const auto centre = gui::medal_cell_centre(*skin, cell);
            if (places.empty() || places.back() != centre) places.push_back(centre);
        }
        screen.Create(kWidth, kHeight);
        field.Create(kWidth, kHeight);
    }

    // The stage's playfield as the desktop lays it: its background at the background's corner.
    void show_field(const core::SubLevelGraphics& stage) {
        const auto background =
            skin->get_image(std::string(gui::tuning::kBackgroundsFolder) + stage.background_image(), true);
        ASSERT_NE(background, nullptr) << stage.background_image();
        field.Clear();
        Lyra::Graphics graphics(&field);
        graphics.DrawImage(background.get(), gui::tuning::kBackgroundCorner.x,
                           gui::tuning::kBackgroundCorner.y);
        std::copy_n(field.GetBits(), kWidth * kHeight, screen.GetBits());
    }

    // The medal at rest in its place on the field, drawn by the game's renderer as won `shown`
    // times, round the line of `count`; with `grey`, `count` written on that line in that grey
    // with the count's font, as the renderer writes it. Each look starts from the bare field: a
    // medal drawn over itself would darken its soft edge.
    Look look(const Medal& m, tolva::math::Point2<int> place, int count, int shown,
              std::optional<int> grey = {}) {
        Look seen;
        gui::MedalStaticRenderer resting(nullptr, m.medal, m.grade, m.picture, place,
                                         gui::medal_name(m.medal));
        resting.set_count(count);
        seen.box = resting.count_box();
        seen.area = Rect(std::max(seen.box.left() - kAround, 0), std::max(seen.box.top() - kAround, 0),
                         std::min(seen.box.right() + kAround, kWidth),
                         std::min(seen.box.bottom() + kAround, kHeight));
        Rect touched(resting.top_left(), resting.image_size());
        touched.grow(seen.area.left(), seen.area.top(), seen.area.right(), seen.area.bottom());
        for (int y = touched.top(); y < touched.bottom(); ++y)
            std::copy_n(field.GetBits() + y * kWidth + touched.left(), touched.width(),
                        screen.GetBits() + y * kWidth + touched.left());
        Lyra::Graphics graphics(&screen);
        resting.set_count(shown);
        resting.draw(&graphics);
        if (grey) {
            font->DrawString(&graphics, seen.box.left(), seen.box.top() + font->GetAscent(),
                             std::to_wstring(count), Lyra::Color(*grey, *grey, *grey),
                             Lyra::Rect(0, 0, kWidth, kHeight));
        }
        for (int y = seen.area.top(); y < seen.area.bottom(); ++y)
            for (int x = seen.area.left(); x < seen.area.right(); ++x)
                seen.pixels.push_back(screen.GetBits()[y * kWidth + x] & 0xFFFFFFu);
        return seen;
    }

    Lyra::Font* font = nullptr;
    std::vector<Medal> medals;
    std::vector<tolva::math::Point2<int>> places;
    Lyra::MemoryImage screen{nullptr};
    Lyra::MemoryImage field{nullptr};
};

// The weakest contrast between a count's figures and a pixel right round them, and where it is.
struct Weakest {
    double ratio = 1e9;
    std::string where;
};

// How much of each pixel the figures cover, 0 to 255: the figures alone take the text's colour,
// so the line written in white and in black over the same picture differs by just that share.
// Their colour: where they cover a share a of a pixel, the screen shows a of it over what the
// line written in black leaves of the pixel below. Right round them are the pixels they do not
// touch at all beside one they cover at least half: where an outline or a halo rings the figures
// that is the ring, else the field or the medal.
void note_weakest(const Look& scene, const Look& black, const Look& white, const std::string& what,
                  Weakest& weakest) {
    const int w = scene.area.width(), h = scene.area.height();
    std::vector<int> ink;
    for (std::size_t i = 0; i < scene.pixels.size(); ++i)
        ink.push_back(static_cast<int>((white.pixels[i] >> 8) & 0xFF) -
                      static_cast<int>((black.pixels[i] >> 8) & 0xFF));
    const auto fill_at = [&](std::size_t i) {
        std::uint32_t rgb = 0;
        for (const int shift : {16, 8, 0}) {
            const int shown = static_cast<int>((scene.pixels[i] >> shift) & 0xFF) -
                              static_cast<int>((black.pixels[i] >> shift) & 0xFF);
            rgb |= static_cast<std::uint32_t>(std::clamp(shown * 255 / ink[i], 0, 255)) << shift;
        }
        return rgb;
    };
    const auto near = [](std::uint32_t a, std::uint32_t b) {
        for (const int shift : {16, 8, 0})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6)
                return false;
        return true;
    };
    const std::size_t most = static_cast<std::size_t>(std::max_element(ink.begin(), ink.end()) - ink.begin());
    ASSERT_GE(ink[most], 192) << what << ": the figures cover no pixel nearly whole";
    const std::uint32_t fill = fill_at(most);
    // Every pixel the figures mostly cover shows the one colour: the renderer wrote the count on its line.
    for (std::size_t i = 0; i < ink.size(); ++i) {
        if (ink[i] < 192) continue;
        ASSERT_TRUE(near(fill, fill_at(i)))
            << what << ": the figures show " << hex(fill) << " and " << hex(fill_at(i));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            if (ink[i] != 0) continue;
            bool beside = false;
            for (int dy = -1; dy <= 1 && !beside; ++dy)
                for (int dx = -1; dx <= 1 && !beside; ++dx)
                    beside = x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h &&
                             ink[static_cast<std::size_t>((y + dy) * w + x + dx)] >= 128;
            if (!beside) continue;
            const double ratio = contrast(fill, scene.pixels[i]);
            if (ratio < weakest.ratio) {
                std::ostringstream s;
                s << what << ": figures " << hex(fill) << " beside " << hex(scene.pixels[i]) << " at ("
                  << scene.area.left() + x << "," << scene.area.top() + y << ")";
                weakest = {ratio, s.str()};
            }
        }
}

TEST_F(RestingMedalCount, EveryCountsFiguresStandOutFromWhatLiesRightRoundThemOnEveryStage) {
    core::Levels levels("data/levels-xml");
    ASSERT_EQ(levels.size(), 3U);
    for (unsigned l = 0; l < levels.size(); ++l)
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            const std::string stage = std::to_string(l + 1) + "-" + std::to_string(s + 1);
            show_field(levels.get(l).get(s).graphics());
            if (HasFatalFailure()) return;
            Weakest weakest;
            for (std::size_t p = 0; p < places.size(); ++p)
                for (const Medal& m : medals) {
                    // The first eight medals in their three grades bring every ribbon and metal.
                    if (m.medal >= 8) continue;
                    for (const int count : kCounts) {
                        const Look scene = look(m, places[p], count, count);
                        ASSERT_GT(scene.box.width(), 0) << "no count drawn";
                        note_weakest(scene, look(m, places[p], count, 1, 0),
                                     look(m, places[p], count, 1, 255),
                                     "stage " + stage + ", place " + std::to_string(p) + ", " +
                                         gui::medal_name(m.medal) + std::to_string(m.grade) + " won " +
                                         std::to_string(count) + " times",
                                     weakest);
                        if (HasFatalFailure()) return;
                    }
                }
            EXPECT_GE(weakest.ratio, kLeastContrast)
                << weakest.where << ", contrast " << weakest.ratio << ":1";
        }
}

// The count keeps to the strip's row, which the points rising from a burst keep off, and away
// from the mouths of the ways, whose rims and glow would run through its figures.
TEST_F(RestingMedalCount, EveryCountLiesInTheStripsRowClearOfTheWaysMouths) {
    core::Levels levels("data/levels-xml");
    const Rect row = gui::medal_rows_area(*skin, gui::MedalStrip::kCells);
    const Medal& m = medals.front();
    for (unsigned l = 0; l < levels.size(); ++l)
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            const core::SubLevelGraphics& graphics = levels.get(l).get(s).graphics();
            const std::string stage = std::to_string(l + 1) + "-" + std::to_string(s + 1);
            std::vector<logic::WayPoint> mouths;
            for (const logic::WayDesc& way : read_way_file("data/" + graphics.way_file(), true))
                mouths.push_back(on_screen(way).points.front());
            ASSERT_FALSE(mouths.empty()) << stage;
            show_field(graphics);
            if (HasFatalFailure()) return;
            for (std::size_t p = 0; p < places.size(); ++p)
                for (const int count : kCounts) {
                    const Look with = look(m, places[p], count, count);
                    const Look bare = look(m, places[p], count, 1);
                    // What the count changed on the screen, its outline or halo with it.
                    Rect drawn(kWidth, kHeight, 0, 0);
                    for (int y = 0; y < with.area.height(); ++y)
                        for (int x = 0; x < with.area.width(); ++x) {
                            const std::size_t i = static_cast<std::size_t>(y * with.area.width() + x);
                            if (with.pixels[i] != bare.pixels[i])
                                drawn.grow(with.area.left() + x, with.area.top() + y,
                                           with.area.left() + x + 1, with.area.top() + y + 1);
                        }
                    ASSERT_LT(drawn.left(), drawn.right()) << "no count drawn";
                    const std::string what =
                        "stage " + stage + ", place " + std::to_string(p) + ", count " +
                        std::to_string(count) + " drawn at (" + std::to_string(drawn.left()) + "," +
                        std::to_string(drawn.top()) + ")-(" + std::to_string(drawn.right()) + "," +
                        std::to_string(drawn.bottom()) + ")";
                    EXPECT_TRUE(drawn.left() >= row.left() && drawn.top() >= row.top() &&
                                drawn.right() <= row.right() && drawn.bottom() <= row.bottom())
                        << what << " leaves the strip's row (" << row.left() << "," << row.top() << ")-("
                        << row.right() << "," << row.bottom() << ")";
                    for (const logic::WayPoint& mouth : mouths) {
                        const double x = mouth.x, y = mouth.y;
                        const double dx = std::max({drawn.left() - x, 0.0, x - drawn.right()});
                        const double dy = std::max({drawn.top() - y, 0.0, y - drawn.bottom()});
                        EXPECT_GE(std::hypot(dx, dy), kMouthReach)
                            << what << " lies on the mouth at (" << mouth.x << "," << mouth.y << ")";
                    }
                }
        }
}

// For a person to look at: each stage's strip, every place filled with a medal won several times,
// three times its size.
TEST_F(RestingMedalCount, PicturesOfEveryStagesStripForAPersonToLookAt) {
    constexpr int kZoom = 3;
    core::Levels levels("data/levels-xml");
    const Rect row = gui::medal_rows_area(*skin, gui::MedalStrip::kCells);
    const Rect shown(row.left() - 12, row.top() - 12, row.right() + 12, row.bottom() + 30);
    const std::filesystem::path folder = output_dir() / "resting-medal-counts";
    std::filesystem::create_directories(folder);
    for (unsigned l = 0; l < levels.size(); ++l)
        for (unsigned s = 0; s < levels.get(l).size(); ++s) {
            show_field(levels.get(l).get(s).graphics());
            if (HasFatalFailure()) return;
            Lyra::Graphics graphics(&screen);
            for (std::size_t p = 0; p < places.size(); ++p) {
                const Medal& m = medals[p * 5 % medals.size()];
                gui::MedalStaticRenderer resting(nullptr, m.medal, m.grade, m.picture, places[p],
                                                 gui::medal_name(m.medal));
                resting.set_count(kCounts[p % std::size(kCounts)] + static_cast<int>(p / std::size(kCounts)));
                resting.draw(&graphics);
            }
            ImageLib::Image picture(shown.width() * kZoom, shown.height() * kZoom);
            for (int y = 0; y < picture.GetHeight(); ++y)
                for (int x = 0; x < picture.GetWidth(); ++x)
                    picture.GetBits()[y * picture.GetWidth() + x] =
                        0xFF000000u |
                        screen.GetBits()[(shown.top() + y / kZoom) * kWidth + shown.left() + x / kZoom];
            const std::filesystem::path file =
                folder / ("stage-" + std::to_string(l + 1) + "-" + std::to_string(s + 1) + ".png");
            EXPECT_TRUE(ImageLib::WritePNG(file.string(), picture)) << file;
        }
}

}  // namespace
}  // namespace content_test
