// Byte forms of logic records, as literal tables, and their reading back.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "base/objects/factory.hpp"
#include "base/streams/object_stream.hpp"
#include "logic/mission.hpp"
#include "logic/way.hpp"

namespace logic = tolva::orx::logic;
using logic::Point;

namespace {

// Saves into an in-memory buffer and returns its content, so a record's bytes can be compared or
// edited as a plain string. The buffer is declared before the stream that writes to it and so
// outlives it.
template <class T>
std::string body_of(const T& object) {
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    object.save(out);
    return buffer.str();
}

// The counterpart of body_of. A load that throws passes straight through to the caller, which the
// refusal tests depend on; bytes left over after a successful load are not checked here.
template <class T>
void read_body(T& object, const std::string& bytes) {
    std::stringbuf buffer(bytes);
    tolva::io::IStream in(&buffer);
    object.load(in);
}

// Taking unsigned char lets tables hold values such as 0xFF without a narrowing error. Building
// from the iterator range keeps zero bytes, where a C string would end at the first one.
std::string bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }

}  // namespace

TEST(StreamForm, StraightWayBody) {
    const auto way = logic::Way::straight(Point(0, 0), Point(100, 0));
    const std::string expected = bytes({
        0x02,                                            // version
        0x00,                                            // description version
        0x02, 0x00, 0x00, 0x00,                          // two points
        0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,           // (0, 0)
        0x00, 0, 0, 0xC8, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,     // (100, 0)
        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,  // entry mark: absent
        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,  // end mark
        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,  // third mark
        0x02, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0xC8, 0x42,  // lengths 0, 100
        0x00, 0x00, 0x80, 0xFF,                          // entry distance -infinity
        0x00, 0x00, 0x80, 0x7F,                          // end distance +infinity
        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,  // no hittable point
        0x00,                                            // closed
        0x02, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,  // portal counts 0, 0
    });
    EXPECT_EQ(body_of(*way), expected);
    logic::Way read;
    // Loading the literal table and saving again shows that the reader restores each field the
    // writer puts out, not merely that it accepts the bytes.
    read_body(read, expected);
    EXPECT_EQ(body_of(read), expected);
    EXPECT_FLOAT_EQ(read.distance(logic::WayPos{0, Point(40, 0)}), 40);
}

TEST(StreamForm, WayOfAnOlderVersionGetsZeroPortalCounts) {
    const auto way = logic::Way::straight(Point(0, 0), Point(100, 0));
    std::string body = body_of(*way);
    // Byte 0 is the way's own version; the description's version at byte 1 stays as it was.
    body[0] = 0x00;
    // The tail is 1 byte for the open-ended flag plus 12 for the portal counts (a 4-byte count and
    // two 4-byte entries), hence 13. The reader must fill in one zero per point instead.
    body.resize(body.size() - 13);  // no open-ended byte, no portal counts
    logic::Way read;
    read_body(read, body);
    EXPECT_EQ(read.portal_counts(), (std::vector<int>{0, 0}));
    EXPECT_FALSE(read.is_open_ended());
}

TEST(StreamForm, WayWhoseTablesDisagreeWithItsPointsIsRefused) {
    const auto way = logic::Way::straight(Point(0, 0), Point(100, 0));
    std::string body = body_of(*way);
    // Offset 78 is 2 version bytes, 4 for the point count, 2 points of 18 bytes and 3 marks of 12
    // bytes. It holds the low byte of the lengths count, so the table says 1 where the way has 2
    // points. Any change to the fields before it moves this offset.
    body[78] = 0x01;  // the lengths table now claims one entry
    logic::Way read;
    EXPECT_ANY_THROW(read_body(read, body));
}

TEST(StreamForm, MissionBody) {
    logic::Mission m(4);
    m.add_balls(2);
    m.set_won();
    const std::string expected = bytes({0x00, 0x01, 0, 0, 0, 0x83, 0x00, 0x48, 0x42, 0x83, 0x00, 0xC8, 0x41});
    EXPECT_EQ(body_of(m), expected);
    logic::Mission read;
    read_body(read, expected);
    EXPECT_EQ(read.result(), logic::Mission::kWon);
    EXPECT_EQ(read.progress(), m.progress());
    EXPECT_EQ(read.progress_per_ball(), m.progress_per_ball());
    // The game is not part of the body, so a mission read back has no game attached.
    EXPECT_EQ(read.game(), nullptr);
    std::string out_of_range = expected;
    // Byte 1 follows the version byte and is the low byte of the stored result; a value outside
    // the known results must throw rather than be kept.
    out_of_range[1] = 0x07;
    EXPECT_ANY_THROW(read_body(read, out_of_range));
}

TEST(StreamForm, APointCountWrittenThroughTheEscapeReadsAsTheCountAfterIt) {
    const auto way = logic::Way::straight(Point(0, 0), Point(100, 0));
    std::string body = body_of(*way);
    ASSERT_EQ(body.substr(2, 4), bytes({0x02, 0, 0, 0}));
    // The escape goes in front of the real count, which stays in place right after it, so the
    // reader has to skip one and take the next.
    body.insert(2, bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    logic::Way read;
    read_body(read, body);
    ASSERT_EQ(read.point_count(), 2);
    EXPECT_EQ(read.points()[1].point(), Point(100, 0));
    EXPECT_EQ(body_of(read), body_of(*way));  // written back in the plain form
}

TEST(StreamForm, EveryStoredLogicClassIsMadeFromItsNameAlone) {
    const char* stored[] = {"Way", "Mission", "Platform", "Sequence", "Ball", "BallFree", "BallBomb", "BallLightning",
                            "BallAimingHit", "BallEmpty", "ZarvokRegion", "BonusWordBonus", "BonusWordLife",
                            "BonusSpeed", "BonusPullInApplier", "BonusIntensifierApplier", "BonusWildBall",
                            "BonusSlowing", "BonusGoBack", "BonusStop", "BonusBomb", "BonusLightning",
                            "BonusColorBomb", "BonusPullIn", "BonusIntensifier", "BonusProgress", "BonusJewel",
                            "BonusCoin", "BonusLetter", "BonusAimingHit", "BonusSequenceAcceleration", "Door", "Lift"};
    for (const char* cls : stored) {
        const std::string name = std::string("class tolva::orx::logic::") + cls;
        tolva::AbstractFactory* factory = tolva::find_factory(name);
        ASSERT_NE(factory, nullptr) << name;
        auto* made = static_cast<tolva::io::Object*>(factory->create_obj());
        ASSERT_NE(made, nullptr) << name;
        const char* made_as = tolva::readable_name(typeid(*made));
        // A null name would be undefined behaviour in the std::string constructor, so it becomes
        // an empty string, which fails the comparison with a readable message. Comparing the
        // object's run-time type catches a factory registered under another class's name.
        EXPECT_EQ(made_as ? std::string(made_as) : std::string(), name);
        // The object goes back to the factory that created it, which owns the matching way to
        // destroy it.
        factory->destroy_obj(made);
    }
    // Bases are never stored as themselves.
    for (const char* base : {"Obj", "BallBonus", "BonusFall", "BonusBase", "BonusWord"}) {
        EXPECT_EQ(tolva::find_factory(std::string("class tolva::orx::logic::") + base), nullptr) << base;
    }
}
