// Seeds of the XML readers: the engine's parser, the framework's document, the configuration store
// and the flattened key-value file, all from the framework's own writers.
#include "lyra/xml_document.hpp"
#include "seeds.hpp"
#include "xml_samples.hpp"

using namespace zarvok_seeds;
using tolva::lyra::xml::FileEncoding;

ZARVOK_SEEDS(xml_parser) {
    const std::string utf8 = sample_document(FileEncoding::Utf8).to_text();
    seeds.add("document-1251.xml", sample_document(FileEncoding::Windows1251).to_text());
    seeds.add("document-utf8.xml", utf8);
    seeds.add("document-utf16.xml", as_utf16(utf8));
    seeds.add("config.xml", sample_config());
}

ZARVOK_SEEDS(xml_document) {
    seeds.add("document-1251.xml", sample_document(FileEncoding::Windows1251).to_text());
    seeds.add("document-utf8.xml", sample_document(FileEncoding::Utf8).to_text());
    seeds.add("empty.xml", tolva::lyra::xml::Document().to_text());
}

ZARVOK_SEEDS(config_store) {
    seeds.add("config.xml", sample_config());
    seeds.add("empty.xml", tolva::lyra::ConfigStore().to_xml());
}

ZARVOK_SEEDS(key_value_file) {
    // Repeated elements whose names end in "." are the numbered ones.
    namespace xml = tolva::lyra::xml;
    xml::Document description;
    xml::add_attribute(description, "file/level", "id", L"L-1");
    for (const wchar_t* id : {L"a", L"b"}) {
        xml::NodePtr item = xml::create_node(description, "file/level/items/item.");
        item->attributes["id"] = id;
        xml::add_child(item, "part.")->attributes["n"] = L"1";
        xml::add_child(item, "part.")->attributes["n"] = L"2";
    }
    seeds.add("numbered.xml", description.to_text());
    seeds.add("document.xml", sample_document(FileEncoding::Windows1251).to_text());
}
