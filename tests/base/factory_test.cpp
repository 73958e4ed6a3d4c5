// Factories: registration by readable name with displacement and restoration, alias lookup, the
// factory exception, copies by type name, and the counter factory of shared-pointer reads.
#include "base/objects/factory.hpp"

#include <gtest/gtest.h>

#include "base/objects/ptr_io.hpp"
#include "stream_fixtures.hpp"

namespace {

// Checks how factories are registered, found and used, mainly by asking find_factory which object
// a name leads to. Constructing a named factory puts it in a registry shared by the whole process
// and destroying it takes it out, so the tests drop their own factories before they end. The copy
// and null tests depend instead on the factories that come with the stream fixtures. Expected
// addresses are compared directly, so a lookup must return the very object that was registered.
struct Probe : tolva::io::Object {
    int value = 0;
    void save(tolva::io::OStream&) const override {}
    void load(tolva::io::IStream&) override {}
};

// A factory under any name, for the registration rules.
class NamedFactory : public tolva::AbstractFactory {
public:
    explicit NamedFactory(const char* name) : AbstractFactory(name) {}
    // The lookup tests compare only factory addresses and make no objects, so null results and
    // empty bodies are enough.
    void* allocate() override { return nullptr; }
    void destroy_obj(void*) override {}
    void* create_obj() override { return nullptr; }
    void uninitialized_copy(void*, const void*) override {}
};

TEST(Factory, SecondOfANameDisplacesTheFirstAndRestoresItWhenDestroyed) {
    // Both live on the heap so that the test can check the registry between the two deletions.
    auto* first = new NamedFactory("class test::Twice");
    auto* second = new NamedFactory("class test::Twice");
    EXPECT_EQ(tolva::find_factory("class test::Twice"), second);
    EXPECT_EQ(second->previous(), first);
    delete second;
    EXPECT_EQ(tolva::find_factory("class test::Twice"), first);
    delete first;
    EXPECT_EQ(tolva::find_factory("class test::Twice"), nullptr);
}

TEST(Factory, LookupRewritesLongNamespaceSpellings) {
    NamedFactory shortly("class tolva::math::Probe<struct tolva::g::Key>");
    // Registered under the long spelling, so it is found only if the name is also looked up as
    // given, not just after rewriting.
    NamedFactory longly("class tolva::mathematics::Only");
    struct Case {
        const char* name;
        tolva::AbstractFactory* expected;
    };
    const Case cases[] = {
        {"class tolva::math::Probe<struct tolva::g::Key>", &shortly},
        {"class tolva::mathematics::Probe<struct tolva::graphics::Key>", &shortly},
        {"class tolva::mathematics::Only", &longly},
        {"class tolva::math::Only", nullptr},  // the reverse is not done
        {"class tolva::math::Missing", nullptr},
        {"class tolva::windows::Missing", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(tolva::find_factory(c.name), c.expected) << c.name;
}

TEST(Factory, NormaliseReplacesEveryOccurrenceInOrder) {
    // "windows" stands at both ends, so replacing only the first match would fail. The result
    // tells whether anything was changed.
    std::string name = "windows::graphics::scene_graph::direct3d::windows::x";
    EXPECT_TRUE(tolva::normalize_factory_name(name));
    EXPECT_EQ(name, "win::g::sg::d3d::win::x");
    std::string plain = "class tolva::orx::logic::Way";
    EXPECT_FALSE(tolva::normalize_factory_name(plain));
}

TEST(Factory, FactoryExceptionNamesTheFactory) {
    try {
        tolva::throw_factory_exception("class tolva::orx::logic::Way");
        FAIL() << "no exception";
    } catch (const tolva::FactoryExc& e) {
        EXPECT_STREQ(e.what(), "Factory<class tolva::orx::logic::Way> not found");
        EXPECT_EQ(e.code(), 0);
    }
}

TEST(Factory, CopyByTypeNameCopiesThroughTheRegisteredFactory) {
    stream_fixtures::TestWay source;
    source.id = 42;
    source.label = "copied";
    // The copy comes back untyped and belongs to the caller, who must cast it to the type the name
    // stands for and delete it.
    auto* copy = static_cast<stream_fixtures::TestWay*>(
        tolva::copy_by_type_name("class tolva::orx::logic::Way", &source));
    EXPECT_EQ(copy->id, 42);
    EXPECT_EQ(copy->label, "copied");
    delete copy;
    EXPECT_THROW(tolva::copy_by_type_name("class test::Unknown", &source), tolva::FactoryExc);
}

TEST(Factory, DynamicTypeNameOfABasePointerIsTheObjectsOwnClass) {
    stream_fixtures::TestWay way;
    const tolva::io::Object* base = &way;
    // Dereferencing makes typeid look at the object itself; typeid(base) would describe the
    // pointer type.
    EXPECT_STREQ(tolva::readable_name(typeid(*base)), "class tolva::orx::logic::Way");
    EXPECT_STREQ(tolva::dynamic_type_name(&way), "class tolva::orx::logic::Way");
    // With no object to ask, the name comes from the template argument.
    EXPECT_STREQ(tolva::dynamic_type_name<stream_fixtures::Node>(nullptr), "class test::Node");
}

TEST(Factory, RegisteredFactoryIgnoresNullAndCounterFactoryRefusesCopies) {
    tolva::AbstractFactory* factory = tolva::find_factory("class test::Node");
    ASSERT_NE(factory, nullptr);
    // No result to check: the test passes if both calls return without touching the null pointers.
    factory->destroy_obj(nullptr);
    factory->uninitialized_copy(nullptr, nullptr);

    tolva::RefsIoFactory<Probe> counters(nullptr);
    EXPECT_TRUE(counters.name().empty());
    EXPECT_THROW(counters.uninitialized_copy(nullptr, nullptr), tolva::FactoryExc);
    // The factory makes the block of counters, not a Probe, and both counts start at zero.
    void* block = counters.create_obj();
    EXPECT_EQ(static_cast<tolva::PtrRefsData*>(block)->use_count, 0);
    EXPECT_EQ(static_cast<tolva::PtrRefsData*>(block)->weak_count, 0);
    counters.destroy_obj(block);
}

TEST(Factory, UnregisteredFactoryLeavesTheMapAlone) {
    // Outlives the unnamed factory below, so that one's destructor runs while this entry is in the
    // map.
    NamedFactory registered("class test::Kept");
    { tolva::RefsIoFactory<Probe> unnamed(nullptr); }
    EXPECT_EQ(tolva::find_factory("class test::Kept"), &registered);
    EXPECT_EQ(tolva::find_factory(""), nullptr);
}

}  // namespace
