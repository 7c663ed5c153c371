#pragma once

#include <QFunctionPointer>

namespace ostrel::platform {

// A function of a module that sits beside the program ("lib<module>.so" in its directory),
// loaded on the first call for it: libraries that only a few pages use stay out of the start.
// Null, with one warning per module, when the module or the function cannot be loaded.
QFunctionPointer appModuleFunction(const char *module, const char *function);

// Whether the module beside the program loads (it is loaded now if it was not), so that a page
// can say what is unavailable without it. A missing module is logged once, as above.
bool appModuleAvailable(const char *module);

// The same for a library of the system, by its name and major version ("secret-1", 0 for
// libsecret-1.so.0). May be called from any thread.
QFunctionPointer systemLibraryFunction(const char *library, int version, const char *function);

// As the type of its declaration, which only names it (decltype), so that nothing links to
// the library: systemFunction<decltype(&QRcode_free)>("qrencode", 4, "QRcode_free").
template <typename Function>
Function systemFunction(const char *library, int version, const char *function)
{
    return reinterpret_cast<Function>(systemLibraryFunction(library, version, function));
}

}  // namespace ostrel::platform
