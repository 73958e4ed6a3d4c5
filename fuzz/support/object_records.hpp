// The object-stream target's input form, shared with its seeds maker so that seeds are written
// exactly as the target reads them: an object stream (with the header, or a legacy one without)
// whose content is a run of records, each a tag byte and then one value of the kind it names, in
// the forms the program stores: shared objects of the game's stored classes (each a record, the
// first time with its factory's name, later as a reference, followed by its counter) and strings.
// Reading and writing go through the same calls, exception mask and end checks as the progress
// files use.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/objects/object_registry.hpp"
#include "base/streams/object_stream.hpp"
#include "base/streams/stream_ops.hpp"
#include "core/campaign_player.hpp"
#include "core/level_result.hpp"
#include "core/profile.hpp"
#include "core/shared_io.hpp"
#include "logic/stream_names.hpp"

namespace zarvok_fuzz::records {

namespace core = tolva::orx::core;
namespace logic = tolva::orx::logic;

// The tag byte is the alternative's index.
using Value = std::variant<std::string, std::shared_ptr<core::Profile>, std::shared_ptr<core::ProfileProperty>,
                           std::shared_ptr<core::LevelResultI>, std::shared_ptr<logic::Way>,
                           std::shared_ptr<logic::Mission>, std::shared_ptr<logic::Platform>,
                           std::shared_ptr<logic::Sequence>, std::shared_ptr<logic::BallFree>,
                           std::shared_ptr<logic::Lift>, std::shared_ptr<logic::Door>>;
using Records = std::vector<Value>;

inline constexpr int kEveryFailure = tolva::io::Stream::badbit | tolva::io::Stream::eofbit |
                                     tolva::io::Stream::failbit | tolva::io::Stream::lossbit;

inline void read_value(tolva::io::IStream& in, std::string& v) { in.read_string(v); }
inline void read_value(tolva::io::IStream& in, std::shared_ptr<core::Profile>& v) {
    tolva::io::read_shared_profile(in, v);
}
inline void read_value(tolva::io::IStream& in, std::shared_ptr<core::ProfileProperty>& v) {
    tolva::io::read_shared_profile_property(in, v);
}
inline void read_value(tolva::io::IStream& in, std::shared_ptr<core::LevelResultI>& v) {
    tolva::io::read_shared_level_result(in, v);
}
template <class T>
void read_value(tolva::io::IStream& in, std::shared_ptr<T>& v) {
    tolva::io::operator>>(in, v);
}

inline void write_value(tolva::io::OStream& out, const std::string& v) { out.write_string(v); }
inline void write_value(tolva::io::OStream& out, const std::shared_ptr<core::Profile>& v) {
    tolva::io::write_shared_profile(out, v);
}
inline void write_value(tolva::io::OStream& out, const std::shared_ptr<core::ProfileProperty>& v) {
    tolva::io::write_shared_profile_property(out, v);
}
inline void write_value(tolva::io::OStream& out, const std::shared_ptr<core::LevelResultI>& v) {
    tolva::io::write_shared_level_result(out, v);
}
template <class T>
void write_value(tolva::io::OStream& out, const std::shared_ptr<T>& v) {
    tolva::io::operator<<(out, v);
}

// An empty value of the alternative with this index.
template <std::size_t... I>
Value value_of_kind(std::size_t kind, std::index_sequence<I...>) {
    static const Value empty[] = {Value(std::in_place_index<I>)...};
    return empty[kind];
}

inline void read_record(tolva::io::IStream& in, Value& value) {
    std::uint8_t kind = 0;
    if (!in.read_u8(kind)) return;
    if (kind >= std::variant_size_v<Value>) {
        const tolva::TextualErrorInfo cause("Record of an unknown kind.");
        in.setstate(tolva::io::Stream::failbit, &cause);
        return;
    }
    value = value_of_kind(kind, std::make_index_sequence<std::variant_size_v<Value>>());
    std::visit([&](auto& v) { read_value(in, v); }, value);
}

// Reads records up to the end or the first fault. Every record read whole is kept; false (with
// the reason) when the stream did not end cleanly after the last one.
inline bool read_records(const std::string& bytes, Records& records, std::string& error) {
    core::register_core_factories();
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    try {
        tolva::io::IStream in(&buffer);
        in.exceptions(kEveryFailure);
        in.read_header();
        while (in.bytes_left() > 0) {
            Value value;
            read_record(in, value);
            if (!in.ok()) break;
            records.push_back(std::move(value));
        }
        if (!in.ok()) {
            error = "the stream stopped early";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// The stream the program's writer makes of the records: with the header, or (legacy) without it,
// in the other factory-reference encoding and without record lengths. Throws what the writer throws.
inline std::string write_records(const Records& records, bool legacy = false) {
    core::register_core_factories();
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    tolva::io::Registry1 legacy_registry;
    {
        tolva::io::OStream out(&buffer);
        out.exceptions(kEveryFailure);
        if (legacy) {
            out.set_registry(&legacy_registry);
            out.set_flags(0);
        } else {
            out.write_header();
        }
        for (const Value& value : records) {
            out.write_u8(static_cast<std::uint8_t>(value.index()));
            std::visit([&](const auto& v) { write_value(out, v); }, value);
        }
        out.set_registry(nullptr);
    }
    return buffer.str();
}

}  // namespace zarvok_fuzz::records
