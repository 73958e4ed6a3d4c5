// The skin settings, each made on first use so that no static initialisation order matters.
#include "lyra/skin_settings.hpp"

namespace tolva::lyra {
namespace {

// Holds one set of values for the whole process and serves them through free set and get
// functions. Each of these goes through settings(), whose local static is built on the first call,
// so code running during another file's static initialisation still finds the defaults in place.
// The string getters return references into that one object, so a kept reference shows later
// changes, while the screen size is returned as a copy.
struct Settings {
    std::string skin_xml;
    std::string common_skin_xml;
    std::string language;
    std::string language_xml;
    std::string resources_xml = "properties/resources.xml";
    std::string data_path = "data/";
    math::Dimensions2<int> screen_size;
};

Settings& settings() {
    static Settings values;
    return values;
}

}  // namespace

void set_skin_xml_path(const std::string& path) { settings().skin_xml = path; }
const std::string& skin_xml_path() { return settings().skin_xml; }
void set_common_skin_xml_path(const std::string& path) { settings().common_skin_xml = path; }
const std::string& common_skin_xml_path() { return settings().common_skin_xml; }
void set_skin_language(const std::string& language) { settings().language = language; }
const std::string& skin_language() { return settings().language; }
void set_skin_language_xml_path(const std::string& path) { settings().language_xml = path; }
const std::string& skin_language_xml_path() { return settings().language_xml; }
void set_resources_xml_path(const std::string& path) { settings().resources_xml = path; }
const std::string& resources_xml_path() { return settings().resources_xml; }

void set_skin_data_path(const std::string& path) {
    std::string folder = path;
    // The empty test must come first, since back() on an empty string is undefined. "skins"
    // becomes "skins/", and an empty path becomes "/".
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    settings().data_path = folder;
}
const std::string& skin_data_path() { return settings().data_path; }

void set_skin_screen_size(int width, int height) { settings().screen_size = {width, height}; }
math::Dimensions2<int> skin_screen_size() { return settings().screen_size; }

// Assigns over the existing object instead of replacing it, so references from the getters stay
// valid and then read the start values.
void reset_skin_settings() { settings() = Settings(); }

}  // namespace tolva::lyra
