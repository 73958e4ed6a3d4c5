// zarvok-fuzz-seeds <corpus-root> [target ...]: writes the seed corpus of every registered fuzz target
// (or of the named ones) into <corpus-root>/<target>/, replacing what was there.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "seeds.hpp"
#include "support/fuzz_support.hpp"

namespace zarvok_seeds {

namespace {

// The map is a local static, built on the first call, so a Registration object that runs during
// static initialisation in another source file finds a ready table whatever the order of those
// files. Being an ordered map, it also makes main go through the targets in name order.
std::map<std::string, Maker>& makers() {
    static std::map<std::string, Maker> table;
    return table;
}

}  // namespace

// Plain assignment: a second registration under the same target name replaces the first one
// without any message.
Registration::Registration(const char* target, Maker maker) { makers()[target] = maker; }

// The corpus folder is removed before it is made again, so a seed that was renamed or dropped does
// not linger from an earlier run. The scratch folder is only created, never emptied here.
Seeds::Seeds(std::filesystem::path corpus, std::filesystem::path scratch)
    : corpus_(std::move(corpus)), scratch_(std::move(scratch)) {
    std::filesystem::remove_all(corpus_);
    std::filesystem::create_directories(corpus_);
    std::filesystem::create_directories(scratch_);
}

// The stream is closed before it is tested, because a full disk may show only when the last
// buffered bytes are flushed. The count rises only after a good write, but adding the same name
// twice overwrites the file and still counts two.
void Seeds::add(const std::string& name, const std::string& bytes) {
    std::ofstream out(corpus_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write the seed " + (corpus_ / name).string());
    ++count_;
}

// The format byte goes in front of the data: 'M' with "abc" gives the four bytes "Mabc".
void Seeds::add(const std::string& name, char format, const std::string& bytes) {
    std::string seed(1, format);
    seed += bytes;
    add(name, seed);
}

// The writer must have finished and closed its file by now, since the bytes are copied at once. A
// file that cannot be opened is an error, while an empty one becomes an empty seed.
void Seeds::add_file(const std::string& name, const std::filesystem::path& written) {
    std::ifstream in(written, std::ios::binary);
    if (!in) throw std::runtime_error("the writer made no file " + written.string());
    add(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace zarvok_seeds

int main(int argc, char** argv) {
    using namespace zarvok_seeds;
    if (argc < 2) {
        std::fprintf(stderr, "usage: zarvok-fuzz-seeds <corpus-root> [target ...]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::map<std::string, Maker> chosen;
    // All names are looked up before any Seeds object exists, so a mistyped target ends the run
    // with no corpus folder touched. A name given twice is kept once.
    for (int i = 2; i < argc; ++i) {
        const auto found = makers().find(argv[i]);
        if (found == makers().end()) {
            std::fprintf(stderr, "zarvok-fuzz-seeds: no seeds for a target named %s\n", argv[i]);
            return 2;
        }
        chosen.insert(*found);
    }
    if (chosen.empty()) chosen = makers();

    int failures = 0;
    try {
        // The same private home as the fuzz targets': writers that save into the per-user folders
        // stay inside it, and it goes at exit.
        const std::filesystem::path home = zarvok_fuzz::private_home();
        for (const auto& [target, maker] : chosen) {
            // This stands outside the inner try: a folder that cannot be cleared or made ends the
            // whole run through the outer handler. An exception from a maker costs only that
            // target, which keeps the seeds already written, and the loop goes on.
            Seeds seeds(root / target, home / "scratch" / target);
            try {
                maker(seeds);
                std::printf("%-24s %d seeds\n", target.c_str(), seeds.count());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "zarvok-fuzz-seeds: %s: %s\n", target.c_str(), e.what());
                ++failures;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarvok-fuzz-seeds: %s\n", e.what());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
