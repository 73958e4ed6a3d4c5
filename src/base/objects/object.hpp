// The base of every class that travels through object streams as an object record: it writes its
// own body and reads it back; factories create and destroy it through this base.
#pragma once

namespace tolva::io {

class OStream;
class IStream;

class Object {
public:
    virtual void save(OStream& stream) const = 0;
    virtual void load(IStream& stream) = 0;
    virtual ~Object() = default;
};

}  // namespace tolva::io
