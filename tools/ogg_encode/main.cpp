// zarvok-ogg-encode <channels> <rate> <quality> <input.raw> <output.ogg>
// Encodes interleaved signed 16-bit little-endian PCM as one Ogg Vorbis stream through
// libvorbisenc (variable bit rate at the quality, -0.1 to 1). Test fixtures and fuzz seeds only:
// the game itself decodes and never encodes.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the whole raw file, feeds it to the encoder in chunks and gathers the finished Ogg pages
// in memory, so the output file is opened only once encoding is over. In main, drain turns
// analysed blocks into packets for the stream, and pages moves completed pages from the stream
// into out. The three header packets must enter the stream before any audio.
int usage() {
    std::fprintf(stderr, "usage: zarvok-ogg-encode <channels> <rate> <quality> <input.raw> <output.ogg>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return usage();
    const int channels = std::atoi(argv[1]);
    const int rate = std::atoi(argv[2]);
    const float quality = static_cast<float>(std::atof(argv[3]));
    if (channels < 1 || channels > 8 || rate < 1) return usage();
    std::ifstream input(argv[4], std::ios::binary);
    const std::vector<unsigned char> raw((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // A file that did not open has its fail state set without end of file, and stops here.
    if (!input && !input.eof()) {
        std::fprintf(stderr, "zarvok-ogg-encode: cannot read %s\n", argv[4]);
        return 1;
    }
    // Whole frames only: 10 bytes of stereo give 10 / 4 = 2 frames, and the last 2 bytes are
    // dropped.
    const long frames = static_cast<long>(raw.size() / (2u * static_cast<unsigned>(channels)));

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        std::fprintf(stderr, "zarvok-ogg-encode: the encoder refuses %d channels at %d Hz\n", channels, rate);
        return 1;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 20261212);

    std::string out;
    ogg_page page;
    // Without flush, a page comes out only once libogg holds enough data for one; with it,
    // whatever is waiting is forced out.
    auto pages = [&](bool flush) {
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
        }
    };
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                pages(false);
            }
        }
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The flush closes the header pages, because Vorbis in Ogg needs the first audio packet to
    // begin on a fresh page.
    pages(true);

    constexpr long kChunk = 1024;
    for (long done = 0; done < frames; done += kChunk) {
        const long count = std::min(kChunk, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (long i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                const std::size_t at = (static_cast<std::size_t>(done + i) * channels + c) * 2;
                // The low byte comes first, and the cast restores the sign: bytes 00 80 make
                // 0x8000, which is -32768 and becomes -1.0.
                const auto sample = static_cast<short>(raw[at] | raw[at + 1] << 8);
                buffer[c][i] = sample / 32768.0f;
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // Zero samples tell the encoder that the input has ended, so this drain gets the remaining
    // blocks, the last packet marked as end of stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    pages(true);

    // The block and the analysis state go before info, which they were set up from.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);

    std::ofstream output(argv[5], std::ios::binary | std::ios::trunc);
    output.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Flushing here brings out a failed write while it can still change the exit code.
    if (!output.flush()) {
        std::fprintf(stderr, "zarvok-ogg-encode: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
