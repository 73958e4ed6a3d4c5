// The music: "Meadow March", a four-channel tracker module with a real tune over a I-vi-IV-V
// progression (lead, bass, arpeggio and drums), "Evening Glow", a calm Ogg Vorbis track of pads
// and bells encoded by the project's encoder program, and the playlist naming both.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "module_maker/module_builder.hpp"
#include "parts.hpp"
#include "synth.hpp"

// Builds the game's two tunes from note tables and writes them out with the playlist that names
// them. The module is assembled in memory: waveforms become 8-bit samples, note names become Amiga
// periods, and pattern cells tie the two together before module_maker turns the song into bytes.
// The calm track is mixed from synthesised voices, saved as raw PCM and handed to an external
// encoder process, which inherits the environment declared here. The module must be written first,
// because that write creates the folder the encoding step needs.
extern char** environ;

namespace zarvok_content {

namespace {

// Periods run against pitch: an octave up halves them, as from C2 at 428 to C3 at 214. A name
// missing from the table makes at() throw std::out_of_range.
int period(const std::string& note) {
    static const std::map<std::string, int> periods = {
        {"C1", 856}, {"D1", 762}, {"E1", 678}, {"F1", 640}, {"G1", 570}, {"A1", 508}, {"B1", 453},
        {"C2", 428}, {"D2", 381}, {"E2", 339}, {"F2", 320}, {"G2", 285}, {"A2", 254}, {"B2", 226},
        {"C3", 214}, {"D3", 190}, {"E3", 170}, {"F3", 160}, {"G3", 143}, {"A3", 127}, {"B3", 113}};
    return periods.at(note);
}

// The shape gets a phase from 0 up to but not including 1, so the end of the data runs into its
// start without a doubled point, as a looped sample needs. Clamping before the scaling to 100
// keeps each value within a signed byte.
std::vector<std::int8_t> cycle_sample(int length, int cycles, const std::function<double(double)>& shape) {
    std::vector<std::int8_t> data(static_cast<std::size_t>(length * cycles));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::int8_t>(std::lround(std::clamp(shape(static_cast<double>(i % length) / length), -1.0, 1.0) * 100));
    return data;
}

std::vector<std::int8_t> drum_sample(int length, const std::function<double(int, std::uint32_t&)>& shape) {
    std::vector<std::int8_t> data(static_cast<std::size_t>(length));
    // The shape is called in rising order with this one state, so each noise step builds on the
    // last; the fixed start value makes every run give the same drums.
    std::uint32_t state = 99;
    for (int i = 0; i < length; ++i) data[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(std::lround(std::clamp(shape(i, state), -1.0, 1.0) * 110));
    return data;
}

// An instrument's volume (0 to 64) or a volume command's, at the module's level (synth.hpp); the
// renderer scales by it exactly, where smaller samples would lose bits.
int leveled(int volume) { return std::max(1, static_cast<int>(std::lround(volume * kModuleLevel))); }

module_maker::Song meadow_march() {
    using module_maker::SongSample;
    module_maker::Song song;
    song.title = "meadow march";
    // 1 lead (soft square with a touch of sine), 2 bass (triangle, an octave lower through its
    // longer cycle), 3 arpeggio (thin pulse), 4 kick, 5 snare, 6 hat.
    song.samples.push_back(SongSample{"lead", cycle_sample(32, 4, [](double p) { return 0.6 * std::tanh(3 * std::sin(2 * M_PI * p)) + 0.3 * std::sin(4 * M_PI * p); }), leveled(52), 0, 128});
    song.samples.push_back(SongSample{"bass", cycle_sample(64, 2, [](double p) { return 4 * std::fabs(p - 0.5) - 1; }), leveled(60), 0, 128});
    song.samples.push_back(SongSample{"arp", cycle_sample(32, 4, [](double p) { return p < 0.25 ? 0.7 : -0.3; }), leveled(26), 0, 128});
    song.samples.push_back(SongSample{"kick", drum_sample(2400, [](int i, std::uint32_t&) {
        // Period 428 plays about 8287 values a second, so t is in seconds for the kick and snare,
        // which use that period. The kick's pitch is the slope of its phase, 120 - 600t: it falls
        // from 120 Hz to 0 at 0.2 s, where the envelope is down to about 0.06.
        const double t = i / 8287.0;
        return std::sin(2 * M_PI * (120 * t - 300 * t * t)) * std::exp(-t * 14);
    }), leveled(64), 0, 0});
    song.samples.push_back(SongSample{"snare", drum_sample(1800, [](int i, std::uint32_t& s) {
        s = s * 1664525u + 1013904223u;
        const double t = i / 8287.0;
        return (((s >> 9) / 4194304.0) * 2 - 1) * std::exp(-t * 20) * 0.8 + std::sin(2 * M_PI * 190 * t) * std::exp(-t * 30) * 0.4;
    }), leveled(40), 0, 0});
    song.samples.push_back(SongSample{"hat", drum_sample(400, [](int i, std::uint32_t& s) {
        s = s * 1664525u + 1013904223u;
        return (((s >> 9) / 4194304.0) * 2 - 1) * std::exp(-i / 60.0);
    }), leveled(22), 0, 0});

    // Four bars of sixteen rows each; a note every two rows, "." holds.
    const std::vector<std::vector<std::string>> melodies = {
        {"G2 C3 E3 G3 . E3 G3 A3", "G3 . E3 C3 A2 C3 E3 .", "F3 . A3 F3 C3 F3 A3 G3", "G3 . D3 B2 G2 B2 D3 ."},
        {"C3 D3 E3 G3 E3 D3 C3 .", "A2 C3 E3 A3 G3 E3 C3 .", "F3 E3 D3 C3 A2 C3 F3 .", "G3 A3 B3 D3 G3 . . ."},
        {"A3 . G3 F3 E3 . F3 G3", "D3 . B2 G2 B2 D3 G3 .", "B2 E3 G3 B3 A3 G3 E3 .", "C3 E3 A3 . G3 E3 C3 ."},
    };
    const std::vector<std::vector<std::string>> chords = {
        {"C2 E2 G2", "A1 C2 E2", "F1 A1 C2", "G1 B1 D2"},
        {"C2 E2 G2", "A1 C2 E2", "F1 A1 C2", "G1 B1 D2"},
        {"F1 A1 C2", "G1 B1 D2", "E1 G1 B1", "A1 C2 E2"},
    };
    for (std::size_t p = 0; p < melodies.size(); ++p) {
        module_maker::SongPattern pattern{};
        for (int bar = 0; bar < 4; ++bar) {
            std::istringstream notes(melodies[p][static_cast<std::size_t>(bar)]);
            std::string note;
            for (int step = 0; notes >> note; ++step) {
                if (note == ".") continue;
                // The lead takes even rows: step 3 of bar 2 goes to row 38. A ninth entry would
                // spill into the next bar. Skipped dots leave a zeroed cell, which starts no note,
                // so the looped lead rings on.
                pattern.cells[bar * 16 + step * 2][0] = {1, period(note), 0, 0};
            }
            std::istringstream chord_notes(chords[p][static_cast<std::size_t>(bar)]);
            std::vector<std::string> tones;
            for (std::string t; chord_notes >> t;) tones.push_back(t);
            const int root = period(tones[0]);
            const int fifth = period(tones[2]);
            for (const auto& [row, per] : {std::pair{0, root}, std::pair{6, fifth}, std::pair{8, root}, std::pair{12, fifth}})
                pattern.cells[bar * 16 + row][1] = {2, per, 0, 0};
            for (int step = 0; step < 8; ++step) {
                const int tone = period(tones[static_cast<std::size_t>(step % 3)]) / 2;  // an octave up
                // Odd rows put the arpeggio between the lead's notes. Effect 0xC sets a volume in
                // place of the sample's own, so it has to be leveled as well.
                pattern.cells[bar * 16 + step * 2 + 1][2] = {3, tone, 0xC, leveled(0x18)};
            }
            // Kick, snare and hat share channel 3 on separate rows; where two met, the later
            // assignment would replace the whole cell.
            for (int row : {0, 8}) pattern.cells[bar * 16 + row][3] = {4, 428, 0, 0};
            for (int row : {4, 12}) pattern.cells[bar * 16 + row][3] = {5, 428, 0, 0};
            for (int row : {2, 6, 10, 14}) pattern.cells[bar * 16 + row][3] = {6, 214, 0, 0};
        }
        // Effect 0xF with a small value sets the ticks per row, here 6. It is set after the bars
        // because the kick's assignment to row 0 writes the whole cell and would clear it.
        pattern.cells[0][3].effect = 0xF;
        pattern.cells[0][3].param = 6;
        song.patterns.push_back(pattern);
    }
    song.order = {0, 1, 0, 2, 0, 1};
    return song;
}

Samples evening_glow() {
    // Pads follow C - Am - F - G twice; a bell plays a slow line over them.
    Samples s;
    const std::vector<std::vector<double>> chords = {
        {261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    const double bar = 3.2;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t c = 0; c < chords.size(); ++c) {
            const double start = (round * 4 + static_cast<double>(c)) * bar;
            for (double f : chords[c]) {
                // Bars start 3.2 s apart while a pad lasts 4 s, so neighbouring chords overlap by
                // 0.8 s. The second voice doubles the tone an octave lower.
                add_voice(s, Voice{start, bar + 0.8, f, 0, 0.6, 2.5, 0.18, 1.001, 0.4, 0, 1});
                add_voice(s, Voice{start, bar + 0.8, f / 2, 0, 0.8, 2.5, 0.1, 0, 0, 0, 0});
            }
        }
    }
    const std::vector<double> bells = {784, 659, 523, 587, 659, 523, 440, 392, 523, 587, 659, 784, 880, 784, 659, 523};
    for (std::size_t i = 0; i < bells.size(); ++i)
        add_voice(s, Voice{i * bar / 2 + 0.2, 1.6, bells[i], 0, 0.003, 0.5, 0.22, 3.5, 1.8, 0, 0});
    finish(s, kMusicPeak);
    return s;
}

void encode_ogg(Output& out, const Samples& samples, const std::string& relative) {
    const std::filesystem::path raw = out.root() / (relative + ".raw");
    {
        std::ofstream file(raw, std::ios::binary | std::ios::trunc);
        const std::string bytes = pcm_bytes(samples, false);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file.flush()) throw std::runtime_error("cannot write " + raw.string());
    }
    const std::string target = out.path(relative);
    const std::string rate = std::to_string(kSampleRate);
    const std::string raw_path = raw.string();
    // The array holds bare pointers into the strings above, so those must stay alive until the
    // process is started; the null pointer ends the list.
    const char* argv[] = {ZARVOK_OGG_ENCODER, "1", rate.c_str(), "0.3", raw_path.c_str(), target.c_str(), nullptr};
    pid_t pid = 0;
    int status = 0;
    const int spawned = posix_spawn(&pid, ZARVOK_OGG_ENCODER, nullptr, nullptr, const_cast<char* const*>(argv), environ);
    // The order matters: pid is set only by a successful spawn, and an exit code exists only if
    // the process ended by itself and not by a signal.
    const bool ok = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Done before the check, so the raw file goes away after a failed encoding too.
    std::filesystem::remove(raw);
    if (!ok) throw std::runtime_error("the Ogg encoder could not make " + relative);
}

}  // namespace

void write_music(Output& out) {
    out.write("data/music/theme1.mod", module_maker::build_song(meadow_march()));
    encode_ogg(out, evening_glow(), "data/music/theme2.ogg");
    out.write("data/music/playlist.txt", "data/music/theme1.mod\ndata/music/theme2.ogg");
}

}  // namespace zarvok_content
