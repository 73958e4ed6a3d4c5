// links: zarvok_lyra
// An XML document as the skin's texts and the property files are read: loaded from its path (what
// was read before a fault stays), saved, and the saved file loaded again. A document the program
// wrote must load without fault and be the same document.
#include <string>

#include "lyra/xml_document.hpp"
#include "support/fuzz_support.hpp"
#include "support/saved_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("texts.xml", data, size);
    const std::string saved_path = zarvok_fuzz::scratch_path("saved/texts.xml");
    tolva::lyra::xml::Document first;
    first.load(path);
    if (!first.save(saved_path)) zarvok_fuzz::fail("a document read from a file could not be saved: " + first.last_error());

    tolva::lyra::xml::Document second;
    if (!second.load(saved_path)) zarvok_fuzz::fail("a document the program wrote does not load: " + second.last_error());
    if (second.encoding != first.encoding) zarvok_fuzz::fail("a document the program wrote loads in another encoding");
    if (second.to_text() != zarvok_fuzz::saved_bytes(saved_path))
        zarvok_fuzz::fail("a document the program wrote loads as another document");
    return 0;
}
