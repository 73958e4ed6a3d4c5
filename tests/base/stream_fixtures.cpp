// The registered factories of the test classes, one global each as every serialisable class has.
#include "stream_fixtures.hpp"

namespace stream_fixtures {

tolva::Factory<TestWay, 3> test_way_factory;
tolva::Factory<Node, 3> node_factory;
tolva::Factory<Part, 3> part_factory;
tolva::Factory<Assembly, 3> assembly_factory;
tolva::Factory<ShortReader, 3> short_reader_factory;

}  // namespace stream_fixtures
