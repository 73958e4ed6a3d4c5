// The debug trace through an installed sink: formatting, no added line end, UTF-8 text, the
// previous sink coming back, and whole texts from several threads.
#include "engine/support/debug_trace.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(DebugTrace, FormatsIntoTheSinkWithoutAddingALineEnd) {
    std::vector<std::string> texts;
    {
        // The sink receives only a view, so the text is copied into a string that outlives the
        // call.
        Lyra::ScopedDebugTraceSink capture([&](std::string_view text) { texts.emplace_back(text); });
        Lyra::OutputDebugFormat(L"%ls failed: %d (%x)\n", L"Blt", -5, 0x1c2u);
        Lyra::OutputDebugFormat(L"no end");
        // The doubled percent sign must come out single, which shows that a text without arguments
        // still goes through the formatter.
        Lyra::OutputDebugFormat(L"100%%");
    }
    const std::vector<std::string> expected = {"Blt failed: -5 (1c2)\n", "no end", "100%"};
    EXPECT_EQ(texts, expected);
}

TEST(DebugTrace, TextBeyondLatin1ArrivesAsUtf8) {
    std::string text;
    Lyra::ScopedDebugTraceSink capture([&](std::string_view t) { text = t; });
    // The three characters need two, two and three bytes in UTF-8. The cast matters because %lc
    // takes a wint_t from the variable arguments.
    Lyra::OutputDebugFormat(L"%ls|%lc", L"\u00e9\u0416", static_cast<wint_t>(0x20AC));
    EXPECT_EQ(text, "\xC3\xA9\xD0\x96|\xE2\x82\xAC");
}

TEST(DebugTrace, ScopedSinkPutsThePreviousSinkBack) {
    std::string outer, inner;
    Lyra::ScopedDebugTraceSink outerCapture([&](std::string_view t) { outer += t; });
    {
        Lyra::ScopedDebugTraceSink innerCapture([&](std::string_view t) { inner += t; });
        Lyra::OutputDebugFormat(L"a");
    }
    // The inner sink has gone out of scope, so this text must reach the outer one and leave the
    // inner string as it was.
    Lyra::OutputDebugFormat(L"b");
    EXPECT_EQ(inner, "a");
    EXPECT_EQ(outer, "b");
}

TEST(DebugTrace, TextsFromManyThreadsArriveWhole) {
    constexpr int kThreads = 4;
    constexpr int kTextsEach = 200;
    std::vector<std::string> texts;  // the sink runs under the trace's lock
    Lyra::ScopedDebugTraceSink capture([&](std::string_view t) { texts.emplace_back(t); });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kTextsEach; ++i) Lyra::OutputDebugFormat(L"thread %d text %d\n", t, i);
        });
    }
    // All writers must be finished before the vector is read, since the reads below do not hold
    // the trace's lock.
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(kThreads * kTextsEach));
    // Holds the number expected next from each thread. Texts of different threads may mix in any
    // order, so only the order within one thread is checked.
    std::vector<int> nextOfThread(kThreads, 0);
    for (const std::string& text : texts) {
        int t = -1, i = -1;
        // Both numbers must parse; a text broken up by another thread's output would fail here or
        // give a wrong number below.
        ASSERT_EQ(std::sscanf(text.c_str(), "thread %d text %d\n", &t, &i), 2) << text;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, nextOfThread[t]++);  // each thread's texts in its own order
    }
}

}  // namespace
