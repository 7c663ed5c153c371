#pragma once

#include <QFunctionPointer>

namespace ostrel::platform {

// A function of a module that sits beside the program ("lib<module>.so" in its directory),
// loaded on the first call for it: libraries that only a few pages use stay out of the start.
// Null, with one warning per module, when the module or the function cannot be loaded.
QFunctionPointer appModuleFunction(const char *module, const char *function);

}  // namespace ostrel::platform
