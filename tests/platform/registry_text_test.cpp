// The registry file's text: the exact form written for every type, a randomised round trip, the
// liberties a person editing it may take, damaged lines refused with their line number, and bounds.
#include "platform/registry_text.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace platform;

// Stores a value as the tests expect the parser to: the map is keyed by the folded name, while the
// first spelling stays in path and name. Putting "A" and then "a" leaves one entry spelled "A"
// that holds the second value, and value_count grows by one, not two.
void put(RegistryContent& content, const std::string& key, const std::string& name, RegistryValue value) {
    auto [entry, is_new_key] = content.keys.try_emplace(fold_registry_name(key));
    if (is_new_key) entry->second.path = key;
    auto [named, is_new] = entry->second.values.try_emplace(fold_registry_name(name));
    if (is_new) {
        named->second.name = name;
        ++content.value_count;
    }
    named->second.value = std::move(value);
}

// A parse failure is recorded but does not stop the caller, since a function that returns a value
// cannot use ASSERT_TRUE; the test goes on with whatever content holds.
RegistryContent parsed(std::string_view text) {
    RegistryContent content;
    std::string error;
    EXPECT_TRUE(parse_registry(text, content, &error)) << error << "\n" << text;
    return content;
}

// Gives null when either the key or the value is missing. The pointer leads into content, so
// content has to outlive it.
const RegistryValue* find(const RegistryContent& content, const std::string& key, const std::string& name) {
    const auto k = content.keys.find(fold_registry_name(key));
    if (k == content.keys.end()) return nullptr;
    const auto v = k->second.values.find(fold_registry_name(name));
    return v == k->second.values.end() ? nullptr : &v->second.value;
}

TEST(RegistryText, WritesEveryTypeInItsReadableForm) {
    RegistryContent content;
    // The length is given because the literal holds zero bytes: without it the string would end
    // after 0x55. The bytes are stored lowest first, so 55 00 00 00 is written as 00000055.
    put(content, "SOFTWARE\\Tolvarin\\Zarvok", "MusicVolume", {RegistryType::dword, std::string("\x55\0\0\0", 4)});
    // One string for every escaping rule: quote, backslash, newline and tab get short escapes, the
    // control byte 0x01 and the stray byte 0xFF become \x01 and \xff, and the valid UTF-8 pair C3
    // A9 is written as it is.
    put(content, "SOFTWARE\\Tolvarin\\Zarvok", "Player", {RegistryType::string, "Ann \"A\\B\"\n\t\x01\xFF\xC3\xA9!"});
    put(content, "SOFTWARE\\Tolvarin\\Zarvok", "", {RegistryType::string, ""});
    put(content, "SOFTWARE\\Tolvarin\\Zarvok\\Test3D", "Place", {RegistryType::binary, std::string("\x0a\x00\xff", 3)});
    put(content, "SOFTWARE\\Tolvarin\\Zarvok\\Test3D", "Empty", {RegistryType::binary, ""});
    put(content, "SOFTWARE\\Tolvarin\\Zarvok\\Test3D", "Big", {RegistryType::dword, "\xEF\xBE\xAD\xDE"});
    const std::string text = format_registry(content);
    // Skips the opening comment up to the first section. If there were no section, npos + 1 wraps
    // to 0 and the whole text is compared, so the failure shows it.
    const std::string body = text.substr(text.find("\n[") + 1);
    // The values come out in name order, not in the order they were put, and the unnamed one is
    // written as @.
    EXPECT_EQ(body,
              "[SOFTWARE\\Tolvarin\\Zarvok]\n"
              "@=\"\"\n"
              "\"MusicVolume\"=dword:00000055\n"
              "\"Player\"=\"Ann \\\"A\\\\B\\\"\\n\\t\\x01\\xff\xC3\xA9!\"\n"
              "\n"
              "[SOFTWARE\\Tolvarin\\Zarvok\\Test3D]\n"
              "\"Big\"=dword:deadbeef\n"
              "\"Empty\"=hex:\n"
              "\"Place\"=hex:0a,00,ff\n");
    EXPECT_EQ(text.front(), ';') << "the file opens with a comment saying how to read it";
    EXPECT_EQ(parsed(text), content);
}

TEST(RegistryText, AnyContentReadsBackAsItWasWritten) {
    // The fixed seed makes a failing round repeat when the same build runs again.
    std::mt19937 random(20240611);
    const auto exactly = [&](std::size_t size) {
        std::string out(size, '\0');
        for (char& c : out) c = static_cast<char>(random() % 256);
        return out;
    };
    // The size runs from 0 to most inclusive, so empty names and empty values occur too.
    const auto bytes = [&](std::size_t most) { return exactly(random() % (most + 1)); };
    for (int round = 0; round < 200; ++round) {
        RegistryContent content;
        const int keys = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < keys; ++k) {
            std::string key = "Key" + std::to_string(random() % 10);
            // Control bytes and DEL are not allowed in a path; turning them into backslashes also
            // produces nested keys.
            for (char c : bytes(6)) key += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '\\' : c;
            // The final "x" keeps the path from ending in a backslash, as the "Key" prefix keeps
            // it from starting with one. The loop below then breaks up doubled backslashes: three
            // in a row become \y\.
            key += "x";
            while (key.find("\\\\") != std::string::npos) key.replace(key.find("\\\\"), 2, "\\y");
            const int values = static_cast<int>(random() % 5);
            for (int v = 0; v < values; ++v) {
                const RegistryType types[] = {RegistryType::string, RegistryType::binary, RegistryType::dword};
                const RegistryType type = types[random() % 3];
                // A dword must have exactly four bytes; the other types take 0 to 40 of any value.
                put(content, key, bytes(8), {type, type == RegistryType::dword ? exactly(4) : bytes(40)});
            }
            // A key without values never passes through put, so it is entered here. If an earlier
            // pass made the same key, try_emplace leaves that one and its values alone.
            if (values == 0) content.keys.try_emplace(fold_registry_name(key), RegistryKey{key, {}});
        }
        ASSERT_EQ(parsed(format_registry(content)), content) << "round " << round;
    }
}

TEST(RegistryText, TakesTheLibertiesOfAPersonEditingTheFile) {
    struct Case {
        const char* text;
        const char* name;
        RegistryValue value;
    } cases[] = {
        {"[K]\n\"A\" = dword:1f\n", "A", {RegistryType::dword, std::string("\x1f\0\0\0", 4)}},
        {"[K]\n\"A\"=DWORD:0000FFFF\n", "A", {RegistryType::dword, std::string("\xff\xff\0\0", 4)}},
        {"\xEF\xBB\xBF[K]\r\n\"A\"=HEX: 01 , 02,03\r\n", "A", {RegistryType::binary, "\x01\x02\x03"}},
        {"; settings\n# more\n\n  [K]  \n  \"A\"=\"tab\there\"  \n", "A", {RegistryType::string, "tab\there"}},
        {"[K]\n\"\"=\"unnamed\"\n", "", {RegistryType::string, "unnamed"}},
        {"[K]\n\"A\"=\"first\"\n\"a\"=\"last wins\"\n", "A", {RegistryType::string, "last wins"}},
        {"[k]\n\"A\"=\"x\"\n[K]\n\"B\"=\"sections merge\"\n", "B", {RegistryType::string, "sections merge"}},
        {"[K]\n\"A\"=\"\\x41\\x4A\\r\"\n", "A", {RegistryType::string, "AJ\r"}},
    };
    for (const Case& c : cases) {
        const RegistryContent content = parsed(c.text);
        // Looks up "K" even where a row opens with [k], because find folds the names.
        const RegistryValue* value = find(content, "K", c.name);
        ASSERT_NE(value, nullptr) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

TEST(RegistryText, ADamagedLineRefusesTheWholeFileWithItsLineNumber) {
    struct Case {
        std::string text;
        int line;
    } cases[] = {
        {"\"A\"=dword:1\n", 1},                          // a value before any key
        {"[K]\n\"A\"=dword:1\njunk\n", 3},
        {"[K\n", 1},
        {"[]\n", 1},
        {"[\\K]\n", 1},
        {"[K\\\\L]\n", 1},
        {"[K\\]\n", 1},
        {"[K\x01L]\n", 1},
        {"[K]\n\"A\"=\"open\n", 2},
        {"[K]\n\"A\"=\"bad \\q escape\"\n", 2},
        {"[K]\n\"A\"=\"\\x4\"\n", 2},
        {"[K]\n\"A\"=\"raw \x01 control\"\n", 2},
        {"[K]\n\"A\"=\"a\" trailing\n", 2},
        {"[K]\n\"A\"=dword:123456789\n", 2},
        {"[K]\n\"A\"=dword:\n", 2},
        {"[K]\n\"A\"=dword:12g\n", 2},
        {"[K]\n\"A\"=hex:1,02\n", 2},
        {"[K]\n\"A\"=hex:01,\n", 2},
        {"[K]\n\"A\"=hex:01 02\n", 2},
        {"[K]\n\"A\"=qword:1\n", 2},
        {"[K]\n\"A\" dword:1\n", 2},
        {"[K]\n\"A\"=\n", 2},
        {"[K]\n@\n", 2},
        {"[K]\n\"A\"=" + std::string("\"") + std::string(kMaxRegistryValueBytes + 1, 'v') + "\"\n", 2},
        {"[K]\n\"" + std::string(kMaxRegistryValueNameBytes + 1, 'n') + "\"=dword:1\n", 2},
        {"[" + std::string(kMaxRegistryKeyPathBytes + 1, 'k') + "]\n", 1},
    };
    for (const Case& c : cases) {
        RegistryContent content;
        content.keys.try_emplace("stale");
        std::string error;
        EXPECT_FALSE(parse_registry(c.text, content, &error)) << c.text.substr(0, 80);
        EXPECT_TRUE(error.starts_with("line " + std::to_string(c.line) + ": ")) << error << " for " << c.text.substr(0, 80);
        EXPECT_TRUE(content.keys.empty()) << "nothing of a damaged file is kept";
    }
}

TEST(RegistryText, BoundsHoldAtTheirEdges) {
    // Exactly the limit is accepted here; the damaged rows above refuse one byte more.
    const std::string longest(kMaxRegistryValueBytes, 'v');
    const RegistryContent content = parsed("[K]\n\"A\"=\"" + longest + "\"\n");
    EXPECT_EQ(find(content, "K", "A")->bytes, longest);

    std::string many = "[K]\n";
    // The <= writes one value more than the limit, each under its own name so that none replaces
    // another.
    for (std::size_t i = 0; i <= kMaxRegistryValues; ++i) many += "\"" + std::to_string(i) + "\"=hex:\n";
    RegistryContent out;
    std::string error;
    EXPECT_FALSE(parse_registry(many, out, &error));
    // The reason is checked as well, so a refusal on some other bound does not pass.
    EXPECT_NE(error.find("too many values"), std::string::npos) << error;

    // The bulk sits in a comment line, so no name or value bound is touched and only the file's
    // size can be refused.
    const std::string huge = "[K]\n; " + std::string(kMaxRegistryFileBytes, 'x') + "\n";
    EXPECT_FALSE(parse_registry(huge, out, &error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST(RegistryText, NamesAndPathsFollowTheRegistrysRules) {
    // Only ASCII letters are folded: Z becomes z while Ä keeps its case.
    EXPECT_EQ(fold_registry_name("SOFTWARE\\Tolvarin\\ÄZ"), "software\\tolvarin\\Äz");
    struct Case {
        std::string path;
        bool is_valid;
    } cases[] = {
        {"SOFTWARE\\Tolvarin\\Zarvok\\Test3D", true}, {"K", true}, {"a b\\c/d", true}, {"", false},
        {"\\K", false}, {"K\\", false}, {"K\\\\L", false}, {"K\nL", false},
        {std::string(kMaxRegistryKeyPathBytes, 'k'), true}, {std::string(kMaxRegistryKeyPathBytes + 1, 'k'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_valid_registry_key_path(c.path), c.is_valid) << c.path;
    // Four bytes of any content make a dword; the digits here count as bytes, not as a number.
    EXPECT_TRUE(is_valid_registry_value({RegistryType::dword, "1234"}));
    EXPECT_FALSE(is_valid_registry_value({RegistryType::dword, "123"}));
    EXPECT_FALSE(is_valid_registry_value({static_cast<RegistryType>(2), "x"}));
    EXPECT_FALSE(is_valid_registry_value({RegistryType::binary, std::string(kMaxRegistryValueBytes + 1, 'b')}));
}

}  // namespace
