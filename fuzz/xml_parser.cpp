// links: zarvok_engine_resources
// The engine's XML parser, read to its end or its first error both ways the engine feeds it: the
// bytes in memory and the same bytes as a file. Both must give the same elements and the same
// error on the same line, as OpenBuffer promises.
#include <string>

#include "engine/resources/xml_parser.hpp"
#include "support/fuzz_support.hpp"

namespace {

bool same(const Lyra::XMLElement& a, const Lyra::XMLElement& b) {
    return a.mType == b.mType && a.mValue == b.mValue && a.mInstruction == b.mInstruction &&
           a.mAttributes == b.mAttributes && a.mSection.GetText() == b.mSection.GetText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zarvok_fuzz::clear_scratch();
    const std::string path = zarvok_fuzz::write_scratch("data.xml", data, size);
    Lyra::XMLParser from_file;
    if (!from_file.OpenFile(path)) zarvok_fuzz::fail("the scratch file does not open");
    Lyra::XMLParser from_buffer;
    from_buffer.OpenBuffer(zarvok_fuzz::as_text(data, size), path);

    for (;;) {
        Lyra::XMLElement read_from_file;
        Lyra::XMLElement read_from_buffer;
        const bool file_has = from_file.NextElement(&read_from_file);
        const bool buffer_has = from_buffer.NextElement(&read_from_buffer);
        if (file_has != buffer_has || (file_has && !same(read_from_file, read_from_buffer)))
            zarvok_fuzz::fail("a file and the same bytes in memory parse to different elements");
        if (!file_has) break;
    }
    if (from_file.HasFailed() != from_buffer.HasFailed() || from_file.GetErrorText() != from_buffer.GetErrorText() ||
        from_file.GetLineNumber() != from_buffer.GetLineNumber())
        zarvok_fuzz::fail("a file and the same bytes in memory end differently");
    return 0;
}
