#pragma once

#include <stdexcept>
#include <string>

namespace ostrel::api {

// Bytes or text that do not have the expected format: a body that is not JSON where the
// caller wants the reader's own error, a text that is not valid in its character set, a
// record member that a reader cannot use, a download over its cap.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation this build cannot carry out (web push, for one).
class UnsupportedOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace ostrel::api
