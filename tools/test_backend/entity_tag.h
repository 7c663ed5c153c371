#pragma once

#include "http_message.h"

#include <string>

namespace ostrel::backend {

// The tag without a weak prefix and quotes, as revalidation compares it.
std::string bareEntityTag(std::string tag);

// Whether the request's If-None-Match names the tag (any of a list, "*" included).
bool ifNoneMatch(const Request &request, const std::string &tag);

}  // namespace ostrel::backend
