// zarvok-a3d-maker <description.txt> <out.a3d>: writes an ".a3d" mesh animation from its text
// description (the statements are listed in a3d_maker.hpp).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "a3d_maker.hpp"

// Reads the description file, parses it, builds the animation and writes it, stopping at the first
// step that reports a failure. The exit code is 2 for a wrong argument count, 1 for a failed read,
// parse or write, and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zarvok-a3d-maker <description.txt> <out.a3d>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zarvok-a3d-maker: cannot read %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zarvok::a3d_maker::AnimationDescription description;
    std::string error;
    if (!zarvok::a3d_maker::parse_description(text, description, error)) {
        std::fprintf(stderr, "zarvok-a3d-maker: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const auto animation = zarvok::a3d_maker::build_animation(description);
    if (!zarvok::a3d_maker::write_animation_file(argv[2], *animation, error)) {
        std::fprintf(stderr, "zarvok-a3d-maker: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
