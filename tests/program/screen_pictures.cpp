// Reading the data's pictures, comparing them with screenshots and writing screenshots as PNG.
#include "screen_pictures.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/files/text_convert.hpp"
#include "engine/resources/image_file.hpp"
#include "lyra/xml_document.hpp"

namespace program_test {
namespace {

// Colours that differ by no more than this in each channel count as the same: the window shows
// the data's pictures as the program drew them, give or take its blending and pixel format.
constexpr int kChannelTolerance = 12;

// Compares the three colour bytes and leaves the top byte out, so the alpha kept in a data picture
// never counts as a difference. One channel over the limit is enough to fail: 0x40 against 0x4C
// differs by 12 and passes, 0x40 against 0x4D does not.
bool nearly_equal(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference > kChannelTolerance || difference < -kChannelTolerance) return false;
    }
    return true;
}

// Pixels of the data's pictures keep their alpha in the top byte; only opaque ones are compared.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// A file that cannot be opened gives an empty text, in which data_picture() then finds no id.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::filesystem::path program_folder() {
    return std::filesystem::path(ZARVOK_PROGRAM).parent_path();
}

std::filesystem::path output_folder() {
    // Chosen at the first call and kept for the process, so a later change of the variable or of
    // the current folder does not split the output. A variable set to nothing counts as unset.
    static const std::filesystem::path folder = [] {
        const char* chosen = std::getenv("ZARVOK_TEST_OUTPUT");
        return chosen != nullptr && *chosen != 0 ? std::filesystem::path(chosen)
                                                 : std::filesystem::current_path() / "test-output";
    }();
    return folder;
}

Picture data_picture_file(const std::string& path) {
    Picture picture;
    const std::unique_ptr<ImageLib::Image> image(ImageLib::LoadPNG((program_folder() / path).string()));
    if (image == nullptr) return picture;
    picture.width = image->mWidth;
    picture.height = image->mHeight;
    // The alpha stays in the top byte, so that likeness() can leave transparent pixels out.
    picture.rgb.assign(image->GetBits(),
                       image->GetBits() + static_cast<std::size_t>(image->mWidth) * image->mHeight);
    return picture;
}

// Searches the manifest as plain text instead of parsing it, so an entry must write its id before
// its path, both in double quotes. An unknown id gives an empty picture.
Picture data_picture(const std::string& resource_id) {
    const std::string manifest = read_text(program_folder() / "data/resources.xml");
    const std::size_t id = manifest.find("id=\"" + resource_id + "\"");
    if (id == std::string::npos) return {};
    const std::size_t path = manifest.find("path=\"", id);
    // A missing path is carried on as npos, so the one check below covers both it and a missing
    // closing quote. The 6 is the length of path=" and skips to the value.
    const std::size_t end = path == std::string::npos ? path : manifest.find('"', path + 6);
    if (end == std::string::npos) return {};
    return data_picture_file(manifest.substr(path + 6, end - path - 6));
}

double likeness(const Picture& shot, const Picture& expected, int left, int top, int border) {
    long compared = 0;
    long alike = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            // With a border of 10, a 300 x 200 picture is compared in its outer 10 rows and
            // columns only: 60000 - 280 * 180 = 9600 pixels at most.
            const bool near_edge =
                x < border || y < border || x >= expected.width - border || y >= expected.height - border;
            if (border > 0 && !near_edge) continue;
            const std::uint32_t wanted = expected.at(x, y);
            if ((wanted & kOpaque) != kOpaque) continue;
            const int sx = left + x;
            const int sy = top + y;
            // Pixels that fall outside the screenshot count neither for nor against, so a picture
            // partly off it is judged by the rest.
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
            ++compared;
            if (nearly_equal(shot.at(sx, sy), wanted)) ++alike;
        }
    }
    // With nothing compared, as for an empty picture or screenshot, the answer is 0, which also
    // avoids dividing by zero.
    return compared == 0 ? 0.0 : static_cast<double>(alike) / static_cast<double>(compared);
}

double BlackenedShare(const Picture& before, const Picture& after) {
    // A changed size also counts as fully blackened; past this check one index means the same
    // place in both pictures.
    if (after.empty() || after.width != before.width || after.height != before.height) return 1.0;
    const auto black = [](std::uint32_t rgb) {
        return ((rgb >> 16) & 0xFF) <= 8 && ((rgb >> 8) & 0xFF) <= 8 && (rgb & 0xFF) <= 8;
    };
    std::size_t shown = 0, blackened = 0;
    for (std::size_t i = 0; i < before.rgb.size(); ++i) {
        // Pixels already black before cannot tell a lost picture. Of 100 pixels with 20 black
        // before, 40 of the other 80 turning black gives 0.5.
        if (black(before.rgb[i])) continue;
        ++shown;
        if (black(after.rgb[i])) ++blackened;
    }
    return shown == 0 ? 0.0 : static_cast<double>(blackened) / static_cast<double>(shown);
}

double ColourShare(const Picture& picture, std::uint32_t rgb) {
    if (picture.empty()) return 0.0;
    std::size_t same = 0;
    for (const std::uint32_t pixel : picture.rgb) {
        // Only the picture's top byte is masked off, so the colour asked for must have a zero top
        // byte to match.
        if ((pixel & 0xFFFFFF) == rgb) ++same;
    }
    return static_cast<double>(same) / static_cast<double>(picture.rgb.size());
}

bool write_png(const Picture& picture, const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    ImageLib::Image image(picture.width, picture.height);
    // The top byte is set whatever the picture holds there, so the PNG comes out opaque.
    for (std::size_t i = 0; i < picture.rgb.size(); ++i) image.mBits[i] = kOpaque | picture.rgb[i];
    return ImageLib::WritePNG(path.string(), image);
}

namespace {

namespace xml = tolva::lyra::xml;

// Loaded at the first lookup and shared by all later ones; changes to the skin file after that are
// not seen.
const xml::Document& skin_document() {
    static const xml::Document document = [] {
        xml::Document loaded;
        loaded.load((program_folder() / "data/skin.xml").string());
        return loaded;
    }();
    return document;
}

// A missing attribute and an empty one both come back as an empty text, which the callers take as
// missing.
std::string skin_attribute(const std::string& node, const std::string& name) {
    std::wstring value;
    if (!xml::get_attribute(skin_document(), "menu/" + node, name, value)) return {};
    return tolva::narrow(value);
}

// "x,y" as the skin writes pairs; false when the attribute is missing.
bool skin_pair(const std::string& node, const std::string& name, int& first, int& second) {
    const std::string text = skin_attribute(node, name);
    return !text.empty() && std::sscanf(text.c_str(), "%d,%d", &first, &second) == 2;
}

}  // namespace

Picture data_dialog_picture(const std::string& node) {
    const std::string type = skin_attribute(node, "type");
    return type.empty() ? Picture() : data_picture("menu/dialogs/" + type + "/background");
}

// The size is settled before the position because centring needs it: a 400 x 300 dialog without a
// position lands at (200, 150). A screen with neither attribute nor a type keeps the whole 800 x
// 600 at (0, 0).
PlayfieldRect skin_screen(const std::string& screen) {
    PlayfieldRect place{0, 0, 800, 600};
    if (!skin_pair(screen, "dimensions", place.width, place.height)) {
        const std::string type = skin_attribute(screen, "type");
        if (!type.empty()) skin_pair("dialogs/" + type, "dimensions", place.width, place.height);
    }
    if (!skin_pair(screen, "position", place.left, place.top)) {
        place.left = (800 - place.width) / 2;
        place.top = (600 - place.height) / 2;
    }
    return place;
}

PlayfieldRect skin_control(const std::string& screen, const std::string& control) {
    const std::string node = screen + "/" + control;
    PlayfieldRect place;
    // The zero width of this empty rectangle is what Press() checks to report a control the skin
    // lacks.
    if (!skin_pair(node, "position", place.left, place.top)) return {};
    if (!skin_pair(node, "dimensions", place.width, place.height)) {
        skin_pair("buttons/" + skin_attribute(node, "type"), "dimensions", place.width, place.height);
    }
    // Control positions are relative to their screen: (20, 30) on a screen at (200, 150) becomes
    // (220, 180) in the playfield.
    const PlayfieldRect origin = skin_screen(screen);
    place.left += origin.left;
    place.top += origin.top;
    return place;
}

}  // namespace program_test
