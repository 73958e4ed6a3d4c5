// Reading and writing way and way-contour files.
#include "gui/desktop/way_files.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "base/errors/exception.hpp"
#include "base/streams/file_stream.hpp"
#include "logic/stream_read.hpp"

namespace tolva::orx::gui {

namespace {

// Turns way and contour files into logic::WayDesc values and back. Both file readers go through
// read_named, which opens the file and puts its kind and path on a fault; the shared read_way_desc
// then takes a format byte, the count, the points and three marks, in that order. Counts are
// weighed against what the stream may hold before memory is taken for them. The writers lay down
// the same fields in the same order, so a change to one side needs the other changed too.
constexpr std::uint32_t kCountMarker = 0xFFFFFFFEu;
// format, x, y, value, flag, link
constexpr std::uint64_t kPointBytes = 1 + 4 + 4 + 4 + 1 + 4;
// segment, x, y
constexpr std::uint64_t kMarkBytes = 4 + 4 + 4;
// A description without points: its format byte, its count and its three marks.
constexpr std::uint64_t kEmptyDescBytes = 1 + 4 + 3 * kMarkBytes;

[[noreturn]] void refuse(const std::string& what) {
    tolva::throw_runtime_error(TOLVA_RAISE_POINT, what);
}

// Reads one file of a kind ("way file", "contour file"); any fault is reported with the kind and
// the path, which is what the player needs to find the file.
template <typename Read>
auto read_named(const std::string& path, const char* kind, Read read)
    -> decltype(read(std::declval<tolva::io::IFStream&>())) {
    std::string reason;
    try {
        tolva::io::IFStream file(path.c_str());
        if (file.good()) return read(file);
        // A file that does not open raises nothing here, so both kinds of failure meet at the
        // throw after the try.
        reason = "cannot be opened.";
    } catch (const std::exception& error) {
        reason = std::string("cannot be read: ") + error.what();
    }
    tolva::throw_runtime_error(TOLVA_RAISE_POINT, std::string("The ") + kind + " \"" + path + "\" " + reason);
}

// The finite test is needed beside the limit because NaN compares false with any number and would
// pass the limit alone.
float coordinate(tolva::io::IStream& s) {
    const float v = logic::stream_read::f32(s);
    // A hand-made or damaged file must not hand the logic a point it cannot measure.
    if (!std::isfinite(v) || std::fabs(v) > logic::stream_read::kCoordinateLimit) refuse("a point lies outside the playfield's range");
    return v;
}

logic::WayPos read_mark(tolva::io::IStream& s) {
    logic::WayPos mark;
    mark.segment = logic::stream_read::i32(s);
    mark.point.x = coordinate(s);
    mark.point.y = coordinate(s);
    return mark;
}

void write_mark(tolva::io::OStream& s, const logic::WayPos& mark) {
    s.write_i32(mark.segment);
    s.write_f32(mark.point.x);
    s.write_f32(mark.point.y);
}

}  // namespace

logic::WayDesc read_way_desc(tolva::io::IStream& s) {
    logic::WayDesc desc;
    logic::stream_read::u8(s);
    std::uint32_t count = 0;
    s.read_u32(count);
    if (count == kCountMarker) s.read_u32(count);
    // This must come before the resize, which would otherwise allocate for whatever count a
    // damaged file names. The product is taken in 64 bits because 32 would wrap: 238609295 points
    // of 18 bytes would look like 14 bytes.
    if (!s.good() || !s.may_hold(static_cast<std::uint64_t>(count) * kPointBytes)) refuse("the point count exceeds the file");
    desc.points.resize(count);
    for (logic::WayPoint& p : desc.points) {
        logic::stream_read::u8(s);
        p.x = coordinate(s);
        p.y = coordinate(s);
        const float value = logic::stream_read::f32(s);
        if (!std::isfinite(value) || std::fabs(value) > 1.0e6f) refuse("a point's layer is out of range");
        // The file keeps the layer as a float; the bound above keeps the cast within int, and a
        // fraction is dropped, 2.7 becoming 2.
        p.layer = static_cast<int>(value);
        p.hittable = logic::stream_read::u8(s) != 0;
        p.portal = logic::stream_read::i32(s);
    }
    desc.entry_mark = read_mark(s);
    desc.end_mark = read_mark(s);
    desc.third_mark = read_mark(s);
    if (!s.good()) refuse("a way description is cut short");
    return desc;
}

// The count goes out plain, without the marker. The layer goes out as the float read_way_desc
// expects, which is exact up to the million that reader accepts.
void write_way_desc(tolva::io::OStream& s, const logic::WayDesc& desc) {
    s.write_u8(0);
    s.write_u32(static_cast<std::uint32_t>(desc.points.size()));
    for (const logic::WayPoint& p : desc.points) {
        s.write_u8(0);
        s.write_f32(p.x);
        s.write_f32(p.y);
        s.write_f32(static_cast<float>(p.layer));
        s.write_bool(p.hittable);
        s.write_i32(p.portal);
    }
    write_mark(s, desc.entry_mark);
    write_mark(s, desc.end_mark);
    write_mark(s, desc.third_mark);
}

std::vector<logic::WayDesc> read_way_file(const std::string& path) {
    return read_named(path, "way file", [](tolva::io::IFStream& file) {
        logic::stream_read::u8(file);
        std::uint32_t count = 0;
        file.read_u32(count);
        // A way takes at least 41 bytes even without points, so ten ways need 410; this bounds the
        // reserve below.
        if (!file.good() || !file.may_hold(static_cast<std::uint64_t>(count) * kEmptyDescBytes))
            refuse("the way count exceeds the file");
        std::vector<logic::WayDesc> ways;
        ways.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) ways.push_back(read_way_desc(file));
        return ways;
    });
}

logic::WayDesc read_contour_file(const std::string& path) {
    return read_named(path, "contour file", [](tolva::io::IFStream& file) {
        logic::stream_read::u8(file);
        // Two format bytes stand at the front: the file's own, taken above, and the description's,
        // taken in here.
        return read_way_desc(file);
    });
}

bool write_way_file(const std::string& path, const std::vector<logic::WayDesc>& ways) {
    tolva::io::OFStream file(path.c_str(), tolva::open_mode::out | tolva::open_mode::trunc, 0);
    file.write_u8(1);
    file.write_u32(static_cast<std::uint32_t>(ways.size()));
    for (const auto& w : ways) write_way_desc(file, w);
    // The writes are not tested one by one; the result of close() is the caller's only word on
    // failure.
    return file.close();
}

bool write_contour_file(const std::string& path, const logic::WayDesc& contour) {
    tolva::io::OFStream file(path.c_str(), tolva::open_mode::out | tolva::open_mode::trunc, 0);
    file.write_u8(1);
    write_way_desc(file, contour);
    return file.close();
}

}  // namespace tolva::orx::gui
