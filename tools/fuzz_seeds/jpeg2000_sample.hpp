// Small JPEG 2000 files (a bare code stream or a JP2 file) of an RGB picture, written losslessly
// by openjpeg's own encoder, for the JPEG 2000 reader's tests and seeds.
#pragma once

#include <openjpeg.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace image_samples {

// pixels: width x height ARGB, top row first (alpha is not stored). Empty when encoding fails.
inline std::string jpeg2000(int width, int height, const std::vector<std::uint32_t>& pixels, bool jp2,
                            const std::string& scratchPath) {
    opj_image_cmptparm_t parameters[3] = {};
    for (auto& p : parameters) {
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = 8;
    }
    opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    for (int i = 0; i < width * height; ++i) {
        image->comps[0].data[i] = static_cast<OPJ_INT32>((pixels[i] >> 16) & 0xFF);
        image->comps[1].data[i] = static_cast<OPJ_INT32>((pixels[i] >> 8) & 0xFF);
        image->comps[2].data[i] = static_cast<OPJ_INT32>(pixels[i] & 0xFF);
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;  // lossless
    settings.cp_disto_alloc = 1;
    settings.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &settings, image);
    opj_stream_t* stream = opj_stream_create_default_file_stream(scratchPath.c_str(), OPJ_FALSE);
    const bool ok =
        opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok) return std::string();
    std::ifstream in(scratchPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace image_samples
