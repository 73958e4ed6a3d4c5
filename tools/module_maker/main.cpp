// zarvok-module-maker <output.mod> [period...]
// Writes the small test module of module_builder.hpp, one pattern per period given (default two).
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "module_maker/module_builder.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zarvok-module-maker <output.mod> [period...]\n");
        return 2;
    }
    module_maker::ModuleShape shape;
    if (argc > 2) {
        shape.periods.clear();
        for (int i = 2; i < argc; ++i) shape.periods.push_back(std::atoi(argv[i]));
    }
    const std::string bytes = module_maker::build_module(shape);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
