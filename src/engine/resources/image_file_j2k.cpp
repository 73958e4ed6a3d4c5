// JPEG 2000 through openjpeg: a code stream (.j2k) or a JP2 file (.jp2), told apart by their
// leading bytes and decoded from memory, each component scaled to 8 bits. The pictures are opaque
// while ForceOpaqueJPEG2000 holds.
#include <openjpeg.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/resources/image_file.hpp"
#include "engine/resources/image_file_bytes.hpp"

namespace ImageLib {

namespace {

// Decodes a JPEG 2000 file held in memory. LoadJPEG2000 picks the format from the leading bytes,
// whatever the extension says, and gives openjpeg three callbacks that share one MemoryStream
// position. The header's size is checked before the pixels are decoded, then Convert samples the
// components into an Image. A failure ends as one reason text, taken from openjpeg's first error
// message where there is one. The flag below is read once, when a load starts, so closing the
// codec does not stop a running decode.
std::atomic<bool> gCodecOpen{true};

constexpr std::uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint8_t kCodeStreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};

// mBytes is borrowed and must outlive the openjpeg stream. mPos stays at or below the buffer's
// size, which the subtraction in ReadStream relies on.
struct MemoryStream {
    const std::vector<std::uint8_t>* mBytes = nullptr;
    std::size_t mPos = 0;
};

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    const std::size_t left = stream->mBytes->size() - stream->mPos;
    // openjpeg takes -1, not 0, as the end of the data. With 10 bytes left, a request for 4096
    // gives 10 and the next one gives -1.
    if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t taken = count < left ? count : left;
    std::memcpy(buffer, stream->mBytes->data() + stream->mPos, taken);
    stream->mPos += taken;
    return taken;
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    const auto size = static_cast<OPJ_OFF_T>(stream->mBytes->size());
    // The move is clamped to the buffer and the distance really covered is returned: at position
    // 90 of 100, a skip of 30 moves 10.
    OPJ_OFF_T target = static_cast<OPJ_OFF_T>(stream->mPos) + count;
    if (target < 0) target = 0;
    if (target > size) target = size;
    const OPJ_OFF_T moved = target - static_cast<OPJ_OFF_T>(stream->mPos);
    stream->mPos = static_cast<std::size_t>(target);
    return moved;
}

OPJ_BOOL SeekStream(OPJ_OFF_T position, void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    if (position < 0 || static_cast<std::size_t>(position) > stream->mBytes->size()) return OPJ_FALSE;
    stream->mPos = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

void KeepMessage(const char* message, void* user) {
    auto* kept = static_cast<std::string*>(user);
    // The first message is kept and later ones are ignored. Line ends are cut because the text
    // becomes the tail of a one-line reason.
    if (kept->empty() && message != nullptr) {
        *kept = message;
        while (!kept->empty() && (kept->back() == '\n' || kept->back() == '\r')) kept->pop_back();
    }
}

void IgnoreMessage(const char*, void*) {}

// One component's value at a picture position, scaled to 0..255.
inline std::uint32_t Sample(const opj_image_comp_t& component, int x, int y, int width, int height) {
    // Maps the pixel to a component that may be stored smaller: with 320 samples across 640
    // pixels, x = 639 reads sample 319. As x is below width, cx stays below component.w; cy works
    // the same way.
    const std::size_t cx = static_cast<std::size_t>(x) * component.w / static_cast<std::size_t>(width);
    const std::size_t cy = static_cast<std::size_t>(y) * component.h / static_cast<std::size_t>(height);
    std::int64_t value = component.data[cy * component.w + cx];
    // Signed samples are moved to start at 0 before scaling: at 8 bits, -128 becomes 0 and 127
    // becomes 255.
    if (component.sgnd) value += std::int64_t{1} << (component.prec - 1);
    // Twelve bits are shifted down, 4095 >> 4 = 255; four bits are stretched, 15 * 255 / 15 = 255.
    // The shifts need a precision of 1 to 31, which Convert checks beforehand.
    if (component.prec > 8)
        value >>= component.prec - 8;
    else if (component.prec < 8)
        value = value * 255 / ((std::int64_t{1} << component.prec) - 1);
    return static_cast<std::uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Returns an empty text on success; after a failure the image is still the caller's to delete.
std::string Convert(const opj_image_t& decoded, Image& image) {
    const int components = static_cast<int>(decoded.numcomps);
    if (components < 1) return "the JPEG 2000 picture has no components";
    const int used = components >= 3 ? 3 : 1;
    for (int c = 0; c < used; ++c) {
        const opj_image_comp_t& component = decoded.comps[c];
        if (component.data == nullptr || component.w == 0 || component.h == 0 ||
            static_cast<int>(component.w) > image.mWidth || static_cast<int>(component.h) > image.mHeight ||
            component.prec < 1 || component.prec > 31)
            return "a JPEG 2000 component does not fit the picture";
    }
    // Two components are grey and alpha; with four or more, the fourth is the alpha.
    const bool hasAlpha = components == 2 || components >= 4;
    const bool opaque = ForceOpaqueJPEG2000 || !hasAlpha;
    const opj_image_comp_t* alpha = hasAlpha ? &decoded.comps[components == 2 ? 1 : 3] : nullptr;
    // An opaque picture skips this test, so an alpha component that does not fit refuses the
    // picture only when it would be read. When opaque is false, hasAlpha is true and alpha is not
    // null.
    if (!opaque && (alpha->data == nullptr || alpha->w == 0 || alpha->h == 0 ||
                    static_cast<int>(alpha->w) > image.mWidth || static_cast<int>(alpha->h) > image.mHeight ||
                    alpha->prec < 1 || alpha->prec > 31))
        return "the JPEG 2000 alpha component does not fit the picture";
    for (int y = 0; y < image.mHeight; ++y) {
        std::uint32_t* out = image.GetBits() + static_cast<std::size_t>(y) * image.mWidth;
        for (int x = 0; x < image.mWidth; ++x) {
            std::uint32_t rgb = 0;
            if (used == 3) {
                rgb = Sample(decoded.comps[0], x, y, image.mWidth, image.mHeight) << 16 |
                      Sample(decoded.comps[1], x, y, image.mWidth, image.mHeight) << 8 |
                      Sample(decoded.comps[2], x, y, image.mWidth, image.mHeight);
            } else {
                // The product repeats the grey byte in red, green and blue: 0x80 gives 0x808080.
                rgb = Sample(decoded.comps[0], x, y, image.mWidth, image.mHeight) * 0x010101u;
            }
            const std::uint32_t a = opaque ? 0xFFu : Sample(*alpha, x, y, image.mWidth, image.mHeight);
            out[x] = a << 24 | rgb;
        }
    }
    return std::string();
}

}  // namespace

void OpenJPEG2000Codec() { gCodecOpen = true; }

void CloseJPEG2000Codec() { gCodecOpen = false; }

bool IsJPEG2000CodecOpen() { return gCodecOpen; }

Image* LoadJPEG2000(const std::string& path) {
    // Because the text starts with "cannot open", LoadNamed treats the file as absent, not as
    // damaged.
    if (!gCodecOpen) return FailImage("cannot open " + path + ": the JPEG 2000 codec is closed");
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return nullptr;
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    if (bytes.size() >= sizeof(kJp2Signature) && std::memcmp(bytes.data(), kJp2Signature, sizeof(kJp2Signature)) == 0)
        format = OPJ_CODEC_JP2;
    else if (bytes.size() >= sizeof(kCodeStreamStart) &&
             std::memcmp(bytes.data(), kCodeStreamStart, sizeof(kCodeStreamStart)) == 0)
        format = OPJ_CODEC_J2K;
    if (format == OPJ_CODEC_UNKNOWN) return FailImage(path + " is not a JPEG 2000 file");

    MemoryStream memory{&bytes, 0};
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    opj_codec_t* codec = opj_create_decompress(format);
    if (stream == nullptr || codec == nullptr) {
        if (stream != nullptr) opj_stream_destroy(stream);
        if (codec != nullptr) opj_destroy_codec(codec);
        return FailImage(path + ": the JPEG 2000 codec could not start");
    }
    // The null stands for no free callback: memory and bytes are locals, and the stream is
    // destroyed before they go.
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_user_data_length(stream, bytes.size());
    opj_stream_set_read_function(stream, &ReadStream);
    opj_stream_set_skip_function(stream, &SkipStream);
    opj_stream_set_seek_function(stream, &SeekStream);
    std::string message;
    // Set before the decoder is set up, so that header errors also reach message, which must
    // outlive the codec.
    opj_set_error_handler(codec, &KeepMessage, &message);
    opj_set_warning_handler(codec, &IgnoreMessage, nullptr);
    opj_set_info_handler(codec, &IgnoreMessage, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* decoded = nullptr;
    Image* result = nullptr;
    std::string reason;
    if (!opj_setup_decoder(codec, &parameters) || !opj_read_header(stream, codec, &decoded) || decoded == nullptr) {
        reason = message.empty() ? "the JPEG 2000 header cannot be read" : message;
    } else {
        // Widened before subtracting, because the corners are unsigned and a damaged header may
        // put x1 below x0; the negative width is then refused. With x0 = 100 and x1 = 740 the
        // width is 640.
        const std::int64_t width = static_cast<std::int64_t>(decoded->x1) - decoded->x0;
        const std::int64_t height = static_cast<std::int64_t>(decoded->y1) - decoded->y0;
        if (!IsAcceptableSize(width, height)) {
            reason = "a JPEG 2000 picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        } else if (!opj_decode(codec, stream, decoded) || !opj_end_decompress(codec, stream)) {
            reason = message.empty() ? "the JPEG 2000 data cannot be decoded" : message;
        } else {
            auto* image = new Image(static_cast<int>(width), static_cast<int>(height));
            reason = Convert(*decoded, *image);
            if (reason.empty())
                result = image;
            else
                delete image;
        }
    }
    // Released after Convert, which reads the samples in decoded. Success and failure both pass
    // through here, so a new early return above must release the same three objects.
    if (decoded != nullptr) opj_image_destroy(decoded);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    if (result == nullptr) return FailImage(path + ": " + reason);
    return result;
}

}  // namespace ImageLib
