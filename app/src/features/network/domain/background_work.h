#pragma once

#include "util/in_background.h"

namespace ostrel::network {

// Runs a pure function in the thread pool and awaits it; its exception is rethrown here as
// itself.
using api::inBackground;

}  // namespace ostrel::network
