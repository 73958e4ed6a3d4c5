// Level data files for the seeds of the level readers, written with the framework's XML document
// writer (the same text form the game's data tools write): each file is a list of
// (element path, attribute, value), the elements made in the order first named.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "base/files/text_convert.hpp"
#include "lyra/xml_document.hpp"

namespace zarvok_seeds {

using XmlAttributes = std::vector<std::tuple<std::string, std::string, std::string>>;

inline std::string level_xml(const XmlAttributes& attributes) {
    tolva::lyra::xml::Document document;
    for (const auto& [path, name, value] : attributes)
        tolva::lyra::xml::add_attribute(document, path, name, tolva::widen(value));
    return document.to_text();
}

// Level data files joined by the 0xFF byte the multi-file targets split their input at.
inline std::string joined_files(const std::vector<std::string>& files) {
    std::string joined;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) joined += '\xFF';
        joined += files[i];
    }
    return joined;
}

}  // namespace zarvok_seeds
