// The structure walks of PNG and JPEG files. Both stop at the first fault and name it; both read
// only within the bytes they are given, whatever a length field says.
#include "engine/resources/picture_wholeness.hpp"

#include <zlib.h>

#include <strings.h>
#include <algorithm>
#include <cstring>

#include "engine/resources/image_file.hpp"

namespace ImageLib {
namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length, name and checksum around every chunk's data.
constexpr std::size_t kPngChunkFrameBytes = 12;
constexpr std::size_t kPngNameBytes = 4;
// The format bounds a chunk's length to 31 bits; a larger one is no length at all.
constexpr std::uint32_t kPngLengthLimit = 0x7FFFFFFFu;
constexpr std::uint32_t kPngHeaderBytes = 13;

constexpr std::uint8_t kJpegMarker = 0xFF;
constexpr std::uint8_t kJpegStart = 0xD8;
constexpr std::uint8_t kJpegEnd = 0xD9;
constexpr std::uint8_t kJpegScan = 0xDA;
constexpr std::uint8_t kJpegTemporary = 0x01;
constexpr std::uint8_t kJpegFirstRestart = 0xD0;
constexpr std::uint8_t kJpegLastRestart = 0xD7;

std::uint32_t big_endian_u32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

bool is_letter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The bytes' first ones against the signature: a file shorter than it that matches is cut short.
std::string signature_problem(const std::uint8_t* data, std::size_t size, const std::uint8_t* signature,
                              std::size_t signature_size, const char* kind) {
    if (size == 0) return "empty";
    if (!std::equal(data, data + std::min(size, signature_size), signature))
        return std::string("not a ") + kind + " picture";
    return size < signature_size ? "cut short" : "";
}

std::string png_problem(const std::uint8_t* data, std::size_t size) {
    if (std::string problem = signature_problem(data, size, kPngSignature, sizeof kPngSignature, "PNG");
        !problem.empty())
        return problem;
    std::size_t at = sizeof kPngSignature;
    bool has_pixels = false;
    for (bool is_first = true;; is_first = false) {
        if (size - at < kPngChunkFrameBytes) return "cut short";
        const std::uint32_t length = big_endian_u32(data + at);
        const std::uint8_t* name = data + at + 4;
        if (!std::all_of(name, name + kPngNameBytes, is_letter)) return "a chunk without a name";
        const std::string type(name, name + kPngNameBytes);
        if (length > kPngLengthLimit) return "the " + type + " chunk's length is out of range";
        if (size - at - kPngChunkFrameBytes < length) return "cut short";
        // zlib's count is 32 bits wide, which the length limit fits.
        const auto sum =
            static_cast<std::uint32_t>(crc32(0, name, static_cast<uInt>(kPngNameBytes + length)));
        if (sum != big_endian_u32(name + kPngNameBytes + length))
            return "the " + type + " chunk's checksum is wrong";
        if (is_first) {
            if (type != "IHDR" || length != kPngHeaderBytes) return "no header (IHDR) first";
            const std::uint32_t width = big_endian_u32(name + kPngNameBytes);
            const std::uint32_t height = big_endian_u32(name + kPngNameBytes + 4);
            // The reader refuses such a size; said here, it is said before anything is read.
            if (!IsAcceptableSize(width, height))
                return "its size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is out of range";
        }
        if (type == "IDAT") has_pixels = true;
        if (type == "IEND") return has_pixels ? "" : "no pixel data (IDAT)";
        at += kPngChunkFrameBytes + length;
    }
}

bool is_restart(std::uint8_t marker) {
    return marker >= kJpegFirstRestart && marker <= kJpegLastRestart;
}

// From the first byte after a scan's header to the marker that ends its coded data: a marker byte
// followed by a stuffed zero or a restart belongs to the data. Returns size when no marker comes.
std::size_t end_of_coded_data(const std::uint8_t* data, std::size_t size, std::size_t at) {
    while (at < size) {
        const void* found = std::memchr(data + at, kJpegMarker, size - at);
        if (found == nullptr) return size;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        if (size - at < 2) return size;
        const std::uint8_t next = data[at + 1];
        if (next != 0x00 && next != kJpegMarker && !is_restart(next)) return at;
        at += next == kJpegMarker ? 1 : 2;
    }
    return size;
}

std::string jpeg_problem(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t start[] = {kJpegMarker, kJpegStart};
    if (std::string problem = signature_problem(data, size, start, sizeof start, "JPEG"); !problem.empty())
        return problem;
    std::size_t at = sizeof start;
    bool has_scan = false;
    for (;;) {
        if (at >= size) return "cut short";
        if (data[at] != kJpegMarker) return "a segment without its marker";
        // A marker may be preceded by any number of fill bytes.
        while (at < size && data[at] == kJpegMarker) ++at;
        if (at >= size) return "cut short";
        const std::uint8_t marker = data[at++];
        if (marker == kJpegEnd) return has_scan ? "" : "no pixel data (no scan)";
        if (marker == 0x00 || marker == kJpegStart) return "a segment without its marker";
        if (marker == kJpegTemporary || is_restart(marker)) continue;
        if (size - at < 2) return "cut short";
        const std::size_t length = std::size_t{data[at]} << 8 | data[at + 1];
        if (length < 2) return "a segment's length is out of range";
        if (size - at < length) return "cut short";
        at += length;
        if (marker == kJpegScan) {
            has_scan = true;
            at = end_of_coded_data(data, size, at);
        }
    }
}

}  // namespace

PictureKind PictureKindOfName(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return PictureKind::unchecked;
    const std::string extension(name.substr(dot));
    if (strcasecmp(extension.c_str(), ".png") == 0) return PictureKind::png;
    if (strcasecmp(extension.c_str(), ".jpg") == 0) return PictureKind::jpeg;
    return PictureKind::unchecked;
}

std::string PictureStructureProblem(const std::uint8_t* data, std::size_t size, PictureKind kind) {
    switch (kind) {
        case PictureKind::png:
            return png_problem(data, size);
        case PictureKind::jpeg:
            return jpeg_problem(data, size);
        case PictureKind::unchecked:
            break;
    }
    return "";
}

}  // namespace ImageLib
