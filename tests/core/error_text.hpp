// The text of the exception a call throws, or "(no exception)": lets a table of cases compare
// error messages in one line each.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace tolva::orx::core::testing {

inline std::string message_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

}  // namespace tolva::orx::core::testing
