// Frame lists from "_anim.dat" files and from cel grids. The file's frame count is checked
// against the bytes the file holds before anything is allocated, so a damaged or hostile file
// can neither exhaust memory nor be read past its end.
#include "lyra/animation_data.hpp"

#include <cstdint>

#include "base/streams/file_stream.hpp"
#include "base/streams/pak_stream.hpp"
#include "engine/graphics/image.hpp"
#include "lyra/key_value_file.hpp"
#include "lyra/raise.hpp"
#include "lyra/utils.hpp"

namespace tolva::lyra {
namespace {

// A frame record in the file: a record byte and six int32 (rectangle, then offset).
constexpr std::int64_t kFrameRecordBytes = 25;
// The frame box after the frames: two int32.
constexpr std::int64_t kFrameBoxBytes = 8;

}  // namespace

const AnimationFrame& AnimationData::empty_frame() {
    static const AnimationFrame empty{};
    return empty;
}

const AnimationFrame& AnimationOptimizedData::frame(int index) const {
    if (index < 0 || index >= frame_count()) return empty_frame();
    return frames_[static_cast<std::size_t>(index)];
}

bool AnimationOptimizedData::load(const std::string& path) {
    frames_.clear();
    frame_size_ = {};
    error_.clear();
    if (!file_exists(path)) return false;
    auto refuse = [&](const std::string& why) {
        frames_.clear();
        frame_size_ = {};
        error_ = "The animation data " + path + " is damaged: " + why;
        log_error_(error_);
        return false;
    };
    try {
        PakIFStream in(path.c_str());
        if (!in.is_open()) return false;
        in.exceptions(0);
        std::uint8_t format = 0;
        io::u32 count = 0;
        if (!in.read_u8(format) || !in.read_u32(count)) return refuse("it ends before its frame count");
        if (count == io::kCountEscape && !in.read_u32(count)) return refuse("it ends before its frame count");
        const std::int64_t left = in.bytes_left();
        const std::int64_t needed = static_cast<std::int64_t>(count) * kFrameRecordBytes + kFrameBoxBytes;
        if (left >= 0 && left < needed) return refuse("it holds " + std::to_string(count) + " frames, but its size cannot");
        if (left > needed) return refuse("it runs on past its frame box");
        frames_.reserve(count);
        for (io::u32 i = 0; i < count; ++i) {
            std::uint8_t record = 0;
            std::int32_t v[6] = {};
            bool read = in.read_u8(record);
            for (std::int32_t& value : v) read = read && in.read_i32(value);
            if (!read) return refuse("it ends inside frame " + std::to_string(i));
            // Widths are taken in 64 bits: a frame's size must itself be an int.
            const std::int64_t width = std::int64_t{v[2]} - v[0], height = std::int64_t{v[3]} - v[1];
            if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
                return refuse("frame " + std::to_string(i) + " has an impossible size");
            AnimationFrame frame;
            frame.rect = {v[0], v[1], v[2], v[3]};
            frame.offset = {v[4], v[5]};
            frames_.push_back(frame);
        }
        std::int32_t width = 0, height = 0;
        if (!in.read_i32(width) || !in.read_i32(height)) return refuse("it ends before its frame box");
        if (width < 0 || height < 0) return refuse("its frame box has a negative size");
        frame_size_ = {width, height};
        return true;
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
}

bool AnimationOptimizedData::save(const std::string& path) const {
    try {
        io::OFStream out(path.c_str());
        if (!out.is_open()) return false;
        out.write_u8(0);
        out.write_u32(static_cast<io::u32>(frames_.size()));
        for (const AnimationFrame& frame : frames_) {
            out.write_u8(0);
            for (int value : {frame.rect.left, frame.rect.top, frame.rect.right, frame.rect.bottom, frame.offset.x,
                              frame.offset.y})
                out.write_i32(value);
        }
        out.write_i32(frame_size_.width);
        out.write_i32(frame_size_.height);
        return out.close();
    } catch (const std::exception& e) {
        log_error_("The animation data " + path + " was not written: " + e.what());
        return false;
    }
}

AnimationRegularData::AnimationRegularData(const Lyra::Image& image)
    : AnimationRegularData({image.GetWidth(), image.GetHeight()}, {image.mCelCols, image.mCelRows}) {}

AnimationRegularData::AnimationRegularData(const math::Point2<int>& picture_size, const math::Point2<int>& grid) {
    // A grid without cels is a damaged image description: it shows as one frame, not a crash.
    const int columns = grid.x > 0 ? grid.x : 1;
    const int rows = grid.y > 0 ? grid.y : 1;
    const int w = picture_size.x / columns;
    const int h = picture_size.y / rows;
    frame_size_ = {w, h};
    frames_.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) frames_.push_back({{0, 0}, {i * w, j * h, i * w + w, j * h + h}});
}

const AnimationFrame& AnimationRegularData::frame(int index) const {
    if (index < 0 || index >= frame_count()) return empty_frame();
    return frames_[static_cast<std::size_t>(index)];
}

std::string animation_data_path(const std::string& image_path) {
    return path_folder(image_path) + path_stem(image_path) + "_anim.dat";
}

}  // namespace tolva::lyra
