// links: zarvok_base
// Writing and reading back an object stream of 10,000 shared objects (records that each hold a
// pointer to another ball, a float, an int and a short name), as a saved game with many balls
// would. Items processed are objects; bytes processed are stream bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/objects/factory.hpp"
#include "base/streams/file_stream.hpp"
#include "base/logging/log.hpp"
#include "base/streams/object_stream.hpp"
#include "base/objects/ptr_io.hpp"
#include "base/streams/stream_ops.hpp"

namespace {

struct Ball : tolva::io::Object {
    int colour = 0;
    float distance = 0;
    std::string kind;
    tolva::Ptr<Ball> next;
    void save(tolva::io::OStream& s) const override { s << colour << distance << kind << next; }
    void load(tolva::io::IStream& s) override { s >> colour >> distance >> kind >> next; }
};

}  // namespace

TOLVA_READABLE_NAME(Ball, "class tolva::orx::logic::Ball");

namespace {

tolva::Factory<Ball, 3> ball_factory;
constexpr int kObjects = 10000;

// Each ball refers to one written before it (ball i to ball i / 2), so records repeat identities
// the way a game's cross references do, and the pointer graph stays shallow.
std::vector<tolva::Ptr<Ball>> make_balls() {
    std::vector<tolva::Ptr<Ball>> balls;
    balls.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        tolva::Ptr<Ball> ball(new Ball);
        ball->colour = i % 9;
        ball->distance = static_cast<float>(i) * 1.5f;
        ball->kind = "plain";
        if (!balls.empty()) ball->next = balls[static_cast<std::size_t>(i / 2)];
        balls.push_back(ball);
    }
    return balls;
}

std::string write_balls(const std::vector<tolva::Ptr<Ball>>& balls) {
    std::stringbuf buffer;
    tolva::io::OStream out(&buffer);
    out.write_header();
    out << balls;
    return buffer.str();
}

void close_the_log() { tolva::lower_log_limits(tolva::kLogAllBits, 0x80000001); }

void BM_WriteObjectStream(benchmark::State& state) {
    close_the_log();
    const auto balls = make_balls();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string data = write_balls(balls);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteObjectStream)->Unit(benchmark::kMillisecond);

void BM_ReadObjectStream(benchmark::State& state) {
    close_the_log();
    const std::string data = write_balls(make_balls());
    for (auto _ : state) {
        std::stringbuf buffer(data);
        std::vector<tolva::Ptr<Ball>> balls;
        {
            tolva::io::IStream in(&buffer);
            in.read_header();
            in >> balls;
            if (balls.size() != kObjects) state.SkipWithError("stream did not read back whole");
        }
        benchmark::DoNotOptimize(balls.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ReadObjectStream)->Unit(benchmark::kMillisecond);

// The same through a real file: the atomic replacement on writing, the buffered file stream
// buffer with its device seeks on reading.
std::string bench_file() { return (std::filesystem::temp_directory_path() / "zarvok_bench_objects.dat").string(); }

void BM_WriteObjectFile(benchmark::State& state) {
    close_the_log();
    const auto balls = make_balls();
    const std::string path = bench_file();
    for (auto _ : state) {
        tolva::io::OFStream out(path.c_str());
        out << balls;
        if (!out.close()) state.SkipWithError("file not written");
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteObjectFile)->Unit(benchmark::kMillisecond);

void BM_ReadObjectFile(benchmark::State& state) {
    close_the_log();
    const std::string path = bench_file();
    {
        tolva::io::OFStream out(path.c_str());
        out << make_balls();
    }
    for (auto _ : state) {
        std::vector<tolva::Ptr<Ball>> balls;
        {
            tolva::io::IFStream in(path.c_str());
            in >> balls;
            if (balls.size() != kObjects) state.SkipWithError("file did not read back whole");
        }
        benchmark::DoNotOptimize(balls.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadObjectFile)->Unit(benchmark::kMillisecond);

}  // namespace
