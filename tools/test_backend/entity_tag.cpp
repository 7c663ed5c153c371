/*
 * Compares a request's If-None-Match list with a resource's tag by first reducing both sides to
 * the same bare text.
 */
#include "entity_tag.h"

#include <sstream>

namespace ostrel::backend {

std::string bareEntityTag(std::string tag)
{
    // The search restarts after each erase, so every "W/" goes, wherever it stands: W/"a1" ends as
    // a1.
    for (std::size_t at; (at = tag.find("W/")) != std::string::npos;)
        tag.erase(at, 2);
    std::string out;
    for (char c : tag) {
        if (c != '"' && c != ' ')
            out += c;
    }
    return out;
}

bool ifNoneMatch(const Request &request, const std::string &tag)
{
    const std::string header = request.header("if-none-match");
    if (header.empty())
        return false;
    std::stringstream list(header);
    for (std::string item; std::getline(list, item, ',');) {
        const std::string bare = bareEntityTag(item);
        if (bare == "*" || bare == bareEntityTag(tag))
            return true;
    }
    return false;
}

}  // namespace ostrel::backend
