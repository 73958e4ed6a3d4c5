// JPEG through libjpeg: reading through the archive file system (a cut-short file is finished by
// the library as its format allows) into opaque ARGB pictures, and writing pictures at a given
// quality to files that are replaced whole.
// libjpeg reports errors by longjmp, which must not cross a C++ object that needs destroying: the
// functions that set the jump point hold only plain values, and their callers own everything else.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/resources/image_file.hpp"
#include "engine/resources/pak.hpp"
#include "platform/atomic_file.hpp"

namespace ImageLib {

namespace {

constexpr int kSourceBufferBytes = 4096;
constexpr JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
// Every scan of a progressive file walks the whole picture again, so a small file of empty scans
// can keep the decoder busy for minutes. Real encoders write about ten scans; far more is refused.
constexpr int kMaxProgressiveScans = 100;

struct ErrorManager {
    jpeg_error_mgr mPublic;
    std::jmp_buf mJump;
    char mMessage[JMSG_LENGTH_MAX] = {};
};

void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->mMessage);
    std::longjmp(errors->mJump, 1);
}

void OnMessage(j_common_ptr) {
    // Warnings such as a premature end are the library's own mending of the file: ignored.
}

struct PakSource {
    jpeg_source_mgr mPublic;
    PakFile* mFile = nullptr;
    bool mStarted = false;
    JOCTET mBuffer[kSourceBufferBytes];
};

// Called by the library as it works through the file; fails the read past the scan limit.
void LimitScans(j_common_ptr info) {
    if (!info->is_decompressor) return;
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->progressive_mode && decompress->input_scan_number > kMaxProgressiveScans) {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(errors->mMessage, sizeof errors->mMessage, "a progressive JPEG of more than %d scans",
                      kMaxProgressiveScans);
        std::longjmp(errors->mJump, 1);
    }
}

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    auto* source = reinterpret_cast<PakSource*>(info->src);
    const int count = PakRead(source->mBuffer, 1, kSourceBufferBytes, source->mFile);
    if (count <= 0) {
        if (!source->mStarted) ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->mPublic.next_input_byte = kEndOfImage;
        source->mPublic.bytes_in_buffer = sizeof(kEndOfImage);
        return TRUE;
    }
    source->mStarted = true;
    source->mPublic.next_input_byte = source->mBuffer;
    source->mPublic.bytes_in_buffer = static_cast<std::size_t>(count);
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillInput(info);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void TermSource(j_decompress_ptr) {}

bool ReadHeader(jpeg_decompress_struct* info, ErrorManager* errors) {
    if (setjmp(errors->mJump)) return false;
    jpeg_read_header(info, TRUE);
    if (info->num_components != 1) info->out_color_space = JCS_RGB;
    return true;
}

bool ReadPixels(jpeg_decompress_struct* info, ErrorManager* errors, std::uint32_t* bits, JSAMPLE* row) {
    if (setjmp(errors->mJump)) return false;
    jpeg_start_decompress(info);
    const JDIMENSION width = info->output_width;
    const bool grey = info->output_components == 1;
    while (info->output_scanline < info->output_height) {
        std::uint32_t* out = bits + static_cast<std::size_t>(info->output_scanline) * width;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(info, rows, 1);
        if (grey) {
            for (JDIMENSION x = 0; x < width; ++x) out[x] = 0xFF000000u + row[x] * 0x010101u;
        } else {
            for (JDIMENSION x = 0; x < width; ++x)
                out[x] = 0xFF000000u | static_cast<std::uint32_t>(row[x * 3]) << 16 |
                         static_cast<std::uint32_t>(row[x * 3 + 1]) << 8 | row[x * 3 + 2];
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

bool Compress(jpeg_compress_struct* info, ErrorManager* errors, const std::uint32_t* bits, int width, int height,
              int quality, unsigned char** output, unsigned long* outputSize, JSAMPLE* row) {
    if (setjmp(errors->mJump)) return false;
    jpeg_mem_dest(info, output, outputSize);
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = bits + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<JSAMPLE>(in[x] >> 16);
            row[x * 3 + 1] = static_cast<JSAMPLE>(in[x] >> 8);
            row[x * 3 + 2] = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(info, rows, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

}  // namespace

Image* LoadJPEG(const std::string& path) {
    PakFile* file = PakOpen(path, "rb");
    if (file == nullptr) return FailImage("cannot open " + path);
    ErrorManager errors;
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&errors.mPublic);
    errors.mPublic.error_exit = &OnError;
    errors.mPublic.output_message = &OnMessage;
    jpeg_create_decompress(&info);
    // Allocated through the library's pools, so that a longjmp frees it with the decompressor.
    auto* source = static_cast<PakSource*>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(PakSource)));
    source->mFile = file;
    source->mStarted = false;
    source->mPublic.init_source = &InitSource;
    source->mPublic.fill_input_buffer = &FillInput;
    source->mPublic.skip_input_data = &SkipInput;
    source->mPublic.resync_to_restart = &jpeg_resync_to_restart;
    source->mPublic.term_source = &TermSource;
    source->mPublic.bytes_in_buffer = 0;
    source->mPublic.next_input_byte = nullptr;
    info.src = &source->mPublic;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = &LimitScans;
    info.progress = &progress;

    Image* result = nullptr;
    std::string reason;
    if (!ReadHeader(&info, &errors)) {
        reason = errors.mMessage;
    } else if (!IsAcceptableSize(info.image_width, info.image_height)) {
        reason = "a JPEG picture of " + std::to_string(info.image_width) + " x " + std::to_string(info.image_height) +
                 " pixels";
    } else {
        auto* image = new Image(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
        std::vector<JSAMPLE> row(static_cast<std::size_t>(info.image_width) * 3);
        if (ReadPixels(&info, &errors, image->GetBits(), row.data())) {
            result = image;
        } else {
            reason = errors.mMessage;
            delete image;
        }
    }
    jpeg_destroy_decompress(&info);
    PakClose(file);
    if (result == nullptr) return FailImage(path + ": " + reason);
    return result;
}

bool WriteJPEG(const std::string& path, const Image& image, int quality) {
    if (!IsAcceptableSize(image.mWidth, image.mHeight)) return FailWrite(path + ": the picture has no pixels");
    ErrorManager errors;
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&errors.mPublic);
    errors.mPublic.error_exit = &OnError;
    errors.mPublic.output_message = &OnMessage;
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    std::vector<JSAMPLE> row(static_cast<std::size_t>(image.mWidth) * 3);
    const bool encoded =
        Compress(&info, &errors, image.GetBits(), image.mWidth, image.mHeight, quality, &output, &outputSize, row.data());
    jpeg_destroy_compress(&info);
    std::string bytes;
    if (encoded) bytes.assign(reinterpret_cast<const char*>(output), outputSize);
    std::free(output);
    if (!encoded) return FailWrite(path + ": " + errors.mMessage);
    std::string error;
    if (!platform::replace_file(path, bytes, &error)) return FailWrite(path + ": " + error);
    ClearLastError();
    return true;
}

}  // namespace ImageLib
