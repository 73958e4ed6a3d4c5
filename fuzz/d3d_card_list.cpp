// links: zarvok_engine_display
// The 3D hardware test's card lists ("vhwb.dat", "vhw.dat"): any bytes, read from a file and matched
// against adapter descriptions.
#include "engine/display/d3d_tester.hpp"
#include "support/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = zarvok_fuzz::as_text(data, size);
    for (const char* description : {"Zarvok reference rasteriser", "NVIDIA GeForce2 MX"}) {
        Lyra::CardListMatches(bytes, description);
    }
    // No pattern occurs in an empty description.
    if (Lyra::CardListMatches(bytes, "")) zarvok_fuzz::fail("a card list matched an empty description");
    Lyra::D3DTester tester(nullptr);
    const std::string path = zarvok_fuzz::write_scratch("vhw.dat", data, size);
    // The file reader sees the same lines as the byte reader.
    if (tester.FileListMatches(path, "S3 Savage4") != Lyra::CardListMatches(bytes, "S3 Savage4")) {
        zarvok_fuzz::fail("the card list file and its bytes disagree");
    }
    return 0;
}
