// The process-wide settings the skins are built from; the game sets them before it creates the
// skins: the skin files, the language and its text file, the resource manifest, the data folder
// and the logical screen size.
#pragma once

#include <string>

#include "base/values/point2.hpp"

namespace tolva::lyra {

void set_skin_xml_path(const std::string& path);
const std::string& skin_xml_path();
void set_common_skin_xml_path(const std::string& path);
const std::string& common_skin_xml_path();
void set_skin_language(const std::string& language);
const std::string& skin_language();
void set_skin_language_xml_path(const std::string& path);
const std::string& skin_language_xml_path();
// Default "properties/resources.xml".
void set_resources_xml_path(const std::string& path);
const std::string& resources_xml_path();
// Default "data/"; a "/" is appended to a folder that ends in neither "/" nor "\".
void set_skin_data_path(const std::string& path);
const std::string& skin_data_path();
void set_skin_screen_size(int width, int height);
math::Dimensions2<int> skin_screen_size();

// Every setting back to its start value, for tests.
void reset_skin_settings();

}  // namespace tolva::lyra
