#include "util/json_parse.h"

#include <string>

namespace ostrel::api {

bool jsonNestsDeeperThan(QByteArrayView text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return true;
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

Json parseJson(QByteArrayView utf8)
{
    if (jsonNestsDeeperThan(utf8))
        throw Json::parse_error::create(
            101, 0, "the text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
    return Json::parse(utf8.begin(), utf8.end());
}

}  // namespace ostrel::api
