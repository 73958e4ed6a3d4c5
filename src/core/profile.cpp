// The stream body of a profile.
#include "core/profile.hpp"

#include "base/streams/object_stream.hpp"
#include "core/shared_io.hpp"

namespace tolva::orx::core {

void Profile::write(tolva::io::OStream& out) const {
    out.write_i32(0);
    out.write_string(name_);
    out.write_i32(static_cast<std::int32_t>(properties_.size()));
    for (const auto& [key, property] : properties_) {
        out.write_string(key);
        tolva::io::write_shared_profile_property(out, property);
    }
}

void Profile::read(tolva::io::IStream& in) {
    std::int32_t version = 0;
    if (!in.read_i32(version)) return;
    in.read_string(name_);
    properties_.clear();
    std::uint32_t count = 0;
    if (!in.ok() || !in.read_count(count)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key;
        in.read_string(key);
        if (!in.ok()) return;
        std::shared_ptr<ProfileProperty> property;
        tolva::io::read_shared_profile_property(in, property);
        if (!in.ok()) return;
        // A property of a class this build does not know reads as nothing and is not kept.
        if (property) properties_[key] = std::move(property);
    }
}

}  // namespace tolva::orx::core
