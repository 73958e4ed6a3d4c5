// Exceptions, error-description chains and the raise point's pieces that need no log file (the
// logged entry itself is checked end to end in log_probe_test.cpp).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sstream>
#include <stdexcept>
#include <string>

#include "base/errors/exception.hpp"
#include "platform/message_box.hpp"

namespace {

using tolva::ErrorInfo;
using tolva::Exception;
using tolva::FactoryExc;
using tolva::SystemErrorInfo;
using tolva::TextualErrorInfo;
namespace io = tolva::io;

// Checks how errors become text and how raise points become exceptions. Descriptions form chains,
// each with an optional cause and context; formatting follows the chain into a fixed buffer, and
// an exception can take that text as its message. Raising consults a global assertion switch: when
// it is off the helpers throw at once, when it is on a box decides. The switch is shared, so a
// test that sets it must put it back.
TEST(Exception, WhatGivesMessageOrDynamicTypeName) {
    const std::string long_text(3000, 'x');
    struct Case {
        const char* label;
        // A string rather than a pointer, because the exceptions in the table are temporaries,
        // gone before the loop reads it.
        std::string what;
        std::string expected;
    };
    const Case cases[] = {
        {"no message", Exception().what(), "class tolva::Exception"},
        {"empty text", Exception("").what(), "class tolva::Exception"},
        {"null text", Exception(static_cast<const char*>(nullptr)).what(), "class tolva::Exception"},
        {"text", Exception("bad thing").what(), "bad thing"},
        {"failure without text", io::Failure("").what(), "i/o error"},
        {"failure with text", io::Failure("short read").what(), "short read"},
        {"long text is cut", Exception(long_text).what(), long_text.substr(0, 2047)},
        {"factory", FactoryExc("class tolva::orx::logic::Way", 0).what(),
         "Factory<class tolva::orx::logic::Way> not found"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.what, c.expected) << c.label;
}

TEST(Exception, DefaultMessageNamesTheMostDerivedType) {
    // An empty description leaves no message, so the type name steps in. It is that of the object,
    // not of the reference it is called through, and it differs from Failure built on an empty
    // text, which says "i/o error".
    const io::Failure failure{tolva::ErrorInfo()};
    const Exception& base = failure;
    EXPECT_STREQ(base.what(), "class tolva::io::Failure");
}

TEST(Exception, CopyKeepsTheMessage) {
    const Exception original("kept");
    const Exception copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_STREQ(copy.what(), "kept");
    const FactoryExc factory("Name", 7);
    // The copy has to carry the name and the code as well as the finished message.
    const FactoryExc factory_copy = factory;
    EXPECT_EQ(factory_copy.name(), "Name");
    EXPECT_EQ(factory_copy.code(), 7);
    EXPECT_STREQ(factory_copy.what(), "Factory<Name> not found");
}

TEST(ErrorInfo, FormatsCauseBeforeContext) {
    // Each description is given the address of its cause, so causes are built first and must
    // outlive the formatting; as locals of this test they do.
    const TextualErrorInfo io_error("i/o error");
    const ErrorInfo stream_error("saves/profiles.dat", &io_error);
    const TextualErrorInfo outer("cannot load", "profiles", &stream_error);
    struct Case {
        const char* label;
        const ErrorInfo* info;
        std::string expected;
    };
    const ErrorInfo nothing;
    const ErrorInfo one_letter("x");
    const TextualErrorInfo null_text(nullptr, "ctx");
    // Own text comes first, then the cause, then the context in brackets and quotes. Nothing
    // separates own text from cause, hence "cannot loadi/o error". A missing or null part adds
    // nothing.
    const Case cases[] = {
        {"neither cause nor context", &nothing, ""},
        {"one-letter context", &one_letter, " ('x')"},
        {"null text", &null_text, " ('ctx')"},
        {"cause then context", &stream_error, "i/o error ('saves/profiles.dat')"},
        {"text, cause, context", &outer, "cannot loadi/o error ('saves/profiles.dat') ('profiles')"},
    };
    for (const Case& c : cases) {
        char buffer[256];
        const int written = c.info->format(buffer, sizeof buffer);
        EXPECT_EQ(buffer, c.expected) << c.label;
        // The count leaves out the terminator.
        EXPECT_EQ(written, static_cast<int>(c.expected.size())) << c.label;
    }
}

TEST(ErrorInfo, CutsAtTheBufferAndAlwaysTerminates) {
    const TextualErrorInfo long_text("abcdefghijklmnop", "context");
    char buffer[8];
    // Eight bytes hold seven characters and the terminator, so the text stops after g, and the
    // result is what was stored, not the full length.
    EXPECT_EQ(long_text.format(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "abcdefg");

    const TextualErrorInfo cause("abc");
    const ErrorInfo with_context("context", &cause);
    EXPECT_EQ(with_context.format(buffer, sizeof buffer), 7);
    // The cut may fall inside the context: "abc" takes three places, the space, bracket and quote
    // three more, which leaves one for the c.
    EXPECT_STREQ(buffer, "abc ('c");

    // Without a buffer or without room the result is 0.
    EXPECT_EQ(long_text.format(nullptr, 10), 0);
    EXPECT_EQ(long_text.format(buffer, 0), 0);
}

TEST(ErrorInfo, SystemErrorGivesTheSystemsTextAndStreams) {
    const SystemErrorInfo not_found(ENOENT, "game.cfg");
    char buffer[256];
    not_found.format(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "No such file or directory ('game.cfg')");

    // The default constructor picks up errno, so nothing that could change it may come between
    // these two lines.
    errno = EACCES;
    const SystemErrorInfo last_error;
    EXPECT_EQ(last_error.code(), static_cast<std::uint32_t>(EACCES));

    std::ostringstream out;
    out << not_found;
    EXPECT_EQ(out.str(), "No such file or directory ('game.cfg')");
}

TEST(Exception, BuiltFromADescription) {
    const TextualErrorInfo cause("i/o error");
    const ErrorInfo info("stream.bin", &cause);
    EXPECT_STREQ(io::Failure(info).what(), "i/o error ('stream.bin')");
}

TEST(RaisePoint, LocationAsTheLogWritesIt) {
    struct Case {
        const char* file;
        int line;
        const char* function;
        const char* expected;
    };
    const Case cases[] = {
        {"", 0, nullptr, ""},
        {nullptr, 5, "", ""},
        {"a.cpp", 75, nullptr, "a.cpp(75) : "},
        {nullptr, 0, "tolva::io::Stream::throw_failure_", "tolva::io::Stream::throw_failure_ : "},
        {"s.cpp", 75, "void tolva::io::Stream::throw_failure_(const char*) const",
         "s.cpp(75) : tolva::io::Stream::throw_failure_ : "},
        {"t.hpp", 3, "T tolva::read(std::map<int, T>&) [with T = int]", "t.hpp(3) : tolva::read : "},
        {"t.hpp", 3, "std::pair<int, int> tolva::Box<int, 2>::get(int)", "t.hpp(3) : tolva::Box<int, 2>::get : "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tolva::raise_location(tolva::RaisePoint(c.file, c.line, c.function)), c.expected)
            << (c.function ? c.function : "(null)");
}

TEST(RaisePoint, WithTheSwitchOffThrowHelpersThrowAtOnce) {
    // The rest relies on the switch being off; otherwise the helpers would bring up a box before
    // throwing.
    ASSERT_FALSE(tolva::assertion_switch());
    // False tells the caller to go on and throw.
    EXPECT_FALSE(tolva::on_raise(TOLVA_RAISE_POINT, std::runtime_error("x")));
    try {
        tolva::throw_runtime_error(TOLVA_RAISE_POINT, "runtime");
        FAIL() << "did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "runtime");
    }
    EXPECT_THROW(tolva::throw_logic_error(TOLVA_RAISE_POINT, std::string("logic")), std::logic_error);
    EXPECT_THROW(tolva::throw_domain_error(TOLVA_RAISE_POINT, "domain"), std::domain_error);
    EXPECT_THROW(tolva::throw_factory_exception(TOLVA_RAISE_POINT, "class X"), FactoryExc);
    try {
        tolva::throw_exception("NOT IMPLEMENTED");
        FAIL() << "did not throw";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
    }
}

TEST(RaisePoint, WithTheSwitchOnTheAssertionBoxDecides) {
    auto& boxes = platform::headless_message_boxes();
    boxes.set_sink([](const std::string&) {});
    // These boxes are shared by the whole process, so requests recorded earlier would upset the
    // count of two below.
    boxes.clear_shown();
    // Answers are used in order: Retry for the first raise, where it means debugging and gives
    // true, and Ignore for the second, which gives false.
    boxes.script_answers({platform::MessageAnswer::Retry, platform::MessageAnswer::Ignore});
    tolva::set_assertion_switch(true);
    const bool debug = tolva::on_raise(tolva::RaisePoint("f.cpp", 9, "tolva::f"), std::runtime_error("first"));
    const bool go_on = tolva::on_raise(tolva::RaisePoint("f.cpp", 9, "tolva::f"), std::runtime_error("second"));
    // Switched off before any check, because a failing ASSERT leaves the test at once and would
    // keep it on for those that follow.
    tolva::set_assertion_switch(false);
    boxes.set_sink(nullptr);
    EXPECT_TRUE(debug);
    EXPECT_FALSE(go_on);
    const auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Assertion failed!");
    EXPECT_EQ(shown[0].text.rfind("first\n\n", 0), 0u) << shown[0].text;
}

TEST(RaisePoint, AssertionChoices) {
    EXPECT_TRUE(tolva::apply_assertion_choice(0));
    EXPECT_FALSE(tolva::apply_assertion_choice(1));
    // Choice 2 aborts and does not return. EXPECT_EXIT runs it in a child process, so SIGABRT ends
    // that child and not the test run.
    EXPECT_EXIT(tolva::apply_assertion_choice(2), ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
