// A small level catalogue written into the test's home: level folders with their description,
// sub-level files, graphics settings and one frame file. Every file has an outer root element, as
// the game's level files do, so the keys keep their "level/..." and "sub-level/..." form.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_support/temp_home.hpp"

namespace tolva::orx::core::testing {

// Makes the test's home the current folder for the fixture's lifetime (data paths are relative).
class InHome {
public:
    InHome() : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(test_support::current_home().root());
        write("data/levels-xml/GraphicsSettings/g.xml",
              R"(<file><sub-level><settings background-image="bg.jpg"><frame file="frame.xml"></frame></settings></sub-level></file>)");
        write("data/levels-xml/GraphicsSettings/frame.xml", "<file><sub-level></sub-level></file>");
    }
    ~InHome() { std::filesystem::current_path(old_); }

    static void write(const std::string& path, const std::string& text) { test_support::write_file(path, text); }

    // A level folder; each sub-level is (file number, id). Files are named s<number>.xml.
    static void level(const std::string& folder, const std::string& id,
                      const std::vector<std::pair<int, std::string>>& sub_levels) {
        std::string attributes;
        for (const auto& [number, sub_id] : sub_levels) {
            const std::string file = "s" + std::to_string(number) + ".xml";
            attributes += " sub-level" + std::to_string(number) + "-file=\"" + file + "\"";
            sub_level("data/levels-xml/" + folder + "/" + file, sub_id, "g.xml");
        }
        write("data/levels-xml/" + folder + "/level_description.xml",
              "<file><level id=\"" + id + "\"><sub-levels" + attributes + "></sub-levels></level></file>");
    }

    static void sub_level(const std::string& path, const std::string& id, const std::string& graphics) {
        write(path, "<file><sub-level id=\"" + id + "\" graphics_settings=\"" + graphics +
                        "\"><settings storage=\"5\"></settings></sub-level></file>");
    }

private:
    std::filesystem::path old_;
};

}  // namespace tolva::orx::core::testing
