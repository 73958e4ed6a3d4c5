// links: zarvok_engine_resources zarvok_lyra
// XML text built to make a reader work per character for every earlier character: '&' with no
// ';' after it for the entity decoders, and deep nesting for the parser's path of open elements.
// Each input is measured at a size and at four times that size; linear work shows as four times
// the time (items per second stays level), quadratic work as sixteen.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/support/strings.hpp"
#include "engine/resources/xml_parser.hpp"
#include "lyra/xml_prepare.hpp"

namespace {

constexpr int kSmall = 16384;
constexpr int kLarge = 4 * kSmall;
constexpr int kShallow = 2000;
constexpr int kDeep = 4 * kShallow;

void BM_DecodeEntities_LoneAmpersands(benchmark::State& state) {
    const std::wstring text(static_cast<std::size_t>(state.range(0)), L'&');
    for (auto _ : state) benchmark::DoNotOptimize(Lyra::DecodeXmlEntities(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeEntities_LoneAmpersands)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

// Ordinary entities, the work the decoder does on real files: it must not get slower.
void BM_DecodeEntities_Named(benchmark::State& state) {
    std::wstring text;
    for (int i = 0; i < state.range(0); ++i) text += (i % 2 == 0) ? L"&lt;" : L"x&amp;";
    for (auto _ : state) benchmark::DoNotOptimize(Lyra::DecodeXmlEntities(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeEntities_Named)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

void BM_ResolveReferences_Unterminated(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += "&#";
    text += ";";  // one far-off ';' that every reference would otherwise search up to
    for (auto _ : state) benchmark::DoNotOptimize(tolva::lyra::xml::resolve_character_references(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResolveReferences_Unterminated)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

void BM_ResolveReferences_Valid(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += (i % 2 == 0) ? "&#233;" : "&#x4E2D;";
    for (auto _ : state) benchmark::DoNotOptimize(tolva::lyra::xml::resolve_character_references(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResolveReferences_Valid)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

// Items are elements: depth start tags and as many end tags.
void BM_ParseNested(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<element>";
    for (std::size_t i = 0; i < depth; ++i) text += "</element>";
    for (auto _ : state) {
        Lyra::XMLParser parser;
        parser.OpenBuffer(text, "nested");
        Lyra::XMLElement element;
        std::size_t elements = 0;
        while (parser.NextElement(&element)) ++elements;
        if (elements != 2 * depth || parser.HasFailed()) state.SkipWithError("the nesting did not parse");
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_ParseNested)->Arg(kShallow)->Arg(kDeep)->Unit(benchmark::kMicrosecond);

}  // namespace
