#pragma once

#include "core/providers/providers.h"

#include <chrono>

namespace ostrel::core {

// Keeps the provider of `ref`'s build alive for `hold` after this call, even while nothing
// watches it; then it is disposed as soon as nothing does. The hold ends early when the build
// ends (a rebuild, an invalidation, a disposal), which also stops its timer. A build that is
// already over takes no hold. Typically called after a successful load:
//     auto value = co_await client->categories();
//     keepAliveFor(ref, 600s);
void keepAliveFor(const Ref &ref, std::chrono::milliseconds hold);

}  // namespace ostrel::core
