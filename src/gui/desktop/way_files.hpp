// Way files and way-contour files: object streams holding the polylines of a sub-level, as the
// level tools write them and the game creator reads them.
#pragma once

#include <string>
#include <vector>

#include "base/streams/object_stream.hpp"
#include "logic/way.hpp"

namespace tolva::orx::gui {

// One way description. Format bytes are read and ignored; a point count may come as the marker
// 0xFFFFFFFE followed by the real count. Throws on a short or damaged description.
logic::WayDesc read_way_desc(tolva::io::IStream& s);
void write_way_desc(tolva::io::OStream& s, const logic::WayDesc& desc);

// The whole files. Reading throws tolva::io::Failure or std::runtime_error with a readable text.
std::vector<logic::WayDesc> read_way_file(const std::string& path);
logic::WayDesc read_contour_file(const std::string& path);
// Replace the file whole; false when it could not be written.
bool write_way_file(const std::string& path, const std::vector<logic::WayDesc>& ways);
bool write_contour_file(const std::string& path, const logic::WayDesc& contour);

}  // namespace tolva::orx::gui
