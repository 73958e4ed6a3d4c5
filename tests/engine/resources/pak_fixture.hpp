// Shared pieces of the archive tests: a plain archive builder written straight from the format
// (the oracle the writer is checked against), and a fixture that works in a fresh current folder.
#pragma once

#include "engine/resources/pak.hpp"
#include "engine/resources/pak_writer.hpp"

#include "test_support/temp_home.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pak_test {

using Members = std::vector<std::pair<std::string, std::string>>;  // stored name, bytes

inline void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The archive's bytes, scrambled, exactly as the format lays them out.
inline std::string RawArchive(const Members& members, std::uint32_t signature = kPakSignature,
                              std::uint32_t version = kPakVersion, std::uint64_t fileTime = 0) {
    std::string plain;
    PutU32(plain, signature);
    PutU32(plain, version);
    for (const auto& [name, bytes] : members) {
        plain += '\0';
        plain += static_cast<char>(name.size());
        plain += name;
        PutU32(plain, static_cast<std::uint32_t>(bytes.size()));
        PutU32(plain, static_cast<std::uint32_t>(fileTime));
        PutU32(plain, static_cast<std::uint32_t>(fileTime >> 32));
    }
    plain += static_cast<char>(kPakEndOfDirectory);
    for (const auto& member : members) plain += member.second;
    for (char& c : plain) c = static_cast<char>(c ^ kPakScramble);
    return plain;
}

// Each test runs in its own empty current folder, since archive names are relative to it.
class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = std::filesystem::current_path();
        mFolder = test_support::current_home().tmp() / "work";
        std::filesystem::create_directories(mFolder);
        std::filesystem::current_path(mFolder);
    }
    void TearDown() override { std::filesystem::current_path(mSaved); }

    // Packs the folder under the current one into an archive there, removes the folder, and
    // registers the archive with pak.
    bool PackIntoArchive(const std::string& folder, const std::string& archive, PakInterface& pak) {
        std::vector<Lyra::PakMember> members;
        if (!Lyra::CollectPakMembers((mFolder / folder).string(), members)) return false;
        if (!Lyra::WritePakArchive((mFolder / archive).string(), members)) return false;
        std::filesystem::remove_all(mFolder / folder);
        return pak.AddArchive(archive);
    }

    void Write(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = mFolder / relative;
        std::filesystem::create_directories(path.parent_path());
        test_support::write_file(path, bytes);
    }

    std::filesystem::path mFolder;
    std::filesystem::path mSaved;
};

// Everything a handle yields through Read until the end.
inline std::string ReadAll(PakInterfaceBase& pak, PakFile* file) {
    std::string bytes;
    char buffer[7];
    int got;
    while ((got = pak.Read(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    return bytes;
}

}  // namespace pak_test
