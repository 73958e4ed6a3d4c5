// Small XML files for the seeds of the XML readers, written by the framework's own writers: a
// document of nested nodes with text and attributes (markup characters, Cyrillic letters, and a
// character windows-1251 cannot hold, which the writer turns into a reference), in both encodings
// the document writer knows, and a configuration store with flat and nested sections.
#pragma once

#include <memory>
#include <string>

#include "lyra/config_store.hpp"
#include "lyra/xml_document.hpp"
#include "platform/codepage.hpp"

namespace zarvok_seeds {

inline tolva::lyra::xml::Document sample_document(tolva::lyra::xml::FileEncoding encoding) {
    namespace xml = tolva::lyra::xml;
    xml::Document document;
    document.encoding = encoding;
    xml::add_attribute(document, "texts/language", "name", L"English");
    xml::NodePtr start = xml::create_node(document, "texts/text");
    start->attributes["id"] = L"start";
    start->text = L"Start the game";
    xml::NodePtr quote = xml::create_node(document, "texts/text");
    quote->attributes["id"] = L"quote";
    quote->attributes["note"] = L"a \"quoted\" <b>&amp;</b> \u0416\u0443\u043a \u263A";
    quote->text = L"  spaced   out  & <marked> \u0416 \u263A";
    xml::add_child(xml::create_node(document, "texts/group/inner"), "empty");
    return document;
}

inline std::string sample_config() {
    tolva::lyra::ConfigStore store;
    store.add("screen/@width", "800");
    store.add("screen/@windowed", "true");
    store.add("sound/music/@volume", "0.75");
    store.add("sound/@volume", "1");
    store.add("player/@name", "Ann \"A&B\" <\xD0\x96>");
    return store.to_xml();
}

// The same text as UTF-16LE behind its byte-order mark (the UTF-8 one dropped, if any).
inline std::string as_utf16(std::string utf8) {
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
    std::string out = "\xFF\xFE";
    for (wchar_t c : platform::utf8_to_wide(utf8)) {
        auto unit = [&](unsigned u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(static_cast<unsigned>(c));
        }
    }
    return out;
}

}  // namespace zarvok_seeds
