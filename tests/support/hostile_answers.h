#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ostrel::testing {

// The answers a hostile server sends one reader, built around one record of the reader's
// shape: `answerWith(members)` gives the whole answer with `members` (JSON members, no braces)
// added to that record, and `depth` is how many arrays and objects enclose them.
struct HostileAnswer {
    std::string name;
    std::string body;
    bool read;  // true: read as the record; false: refused with an error
};

inline std::string nestedArrays(int depth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// Nested 129 levels (refused) and 128 (read), a record of 26,000 members, and a body at its
// cap (read) and one byte over (refused).
inline std::vector<HostileAnswer> hostileAnswers(const std::function<std::string(const std::string &)> &answerWith,
                                                 int depth, std::int64_t cap, int maxDepth = 128)
{
    std::string wide = "\"m0\":0";
    for (int i = 1; i < 26000; ++i)
        wide += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
    const std::size_t empty = answerWith("\"pad\":\"\"").size();
    const std::string pad(std::size_t(cap) - empty, 'x');
    return {
        {"nested one level too deep", answerWith("\"x\":" + nestedArrays(maxDepth + 1 - depth)), false},
        {"nested as deep as allowed", answerWith("\"x\":" + nestedArrays(maxDepth - depth)), true},
        {"a record of 26,000 members", answerWith(wide), true},
        {"a body at its cap", answerWith("\"pad\":\"" + pad + "\""), true},
        {"a body one byte over its cap", answerWith("\"pad\":\"" + pad + "x\""), false},
    };
}

}  // namespace ostrel::testing
