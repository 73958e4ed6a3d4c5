// The seed corpora of the fuzz targets, written by the game's own writers so that fuzzing starts from
// files the program really makes. Each target's seeds come from one function registered here:
//
//   ZARVOK_SEEDS(profiles) { seeds.add_file("two-profiles.dat", write_two_profiles(seeds.scratch())); }
//
// The name is the fuzz target's (fuzz/<name>.cpp); the seeds land in <corpus-root>/<name>/.
#pragma once

#include <filesystem>
#include <string>

namespace zarvok_seeds {

class Seeds {
public:
    Seeds(std::filesystem::path corpus, std::filesystem::path scratch);

    // A seed from bytes in memory.
    void add(const std::string& name, const std::string& bytes);
    // A seed for a target that reads several formats: its first byte says which reader takes the rest.
    void add(const std::string& name, char format, const std::string& bytes);
    // A seed copied from a file a writer made (usually under scratch()).
    void add_file(const std::string& name, const std::filesystem::path& written);
    // An empty folder of this target's own for writers that write files; the process's XDG folders
    // point into a private home too, so writers that save into the per-user folder stay contained.
    const std::filesystem::path& scratch() const { return scratch_; }

    int count() const { return count_; }

private:
    std::filesystem::path corpus_;
    std::filesystem::path scratch_;
    int count_ = 0;
};

using Maker = void (*)(Seeds&);

struct Registration {
    Registration(const char* target, Maker maker);
};

}  // namespace zarvok_seeds

#define ZARVOK_SEEDS(target)                                                                           \
    static void make_##target##_seeds(zarvok_seeds::Seeds& seeds);                                     \
    static const zarvok_seeds::Registration target##_seeds_registration(#target, &make_##target##_seeds); \
    static void make_##target##_seeds(zarvok_seeds::Seeds& seeds)
