#pragma once

#include <exception>
#include <string>

namespace ostrel::testing {

// The error as E, or null when it is not an E; the pointer lives as long as `error`.
template <typename E>
const E *errorAs(const std::exception_ptr &error)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return &e;
    } catch (...) {
        return nullptr;
    }
}

// What the error says, for failure messages.
inline std::string errorText(const std::exception_ptr &error)
{
    if (!error)
        return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "an error that is not a std::exception";
    }
}

}  // namespace ostrel::testing
