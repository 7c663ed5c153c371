#pragma once

#include <QFunctionPointer>

namespace ostrel::platform {

// A function of libcrypto, which is loaded by the first call for one: the start needs none of
// it. The program ends with a message when the library or the function is missing, as a
// missing link ended it at start before.
QFunctionPointer cryptoFunction(const char *name);

}  // namespace ostrel::platform

// OSTREL_CRYPTO(EVP_sha256)() calls libcrypto's EVP_sha256, looked up once per place of call.
// The declaration comes from OpenSSL's headers; it is only named (decltype), never linked.
#define OSTREL_CRYPTO(name)                                                                                  \
    ([] {                                                                                                  \
        static const auto function = reinterpret_cast<decltype(&::name)>(::ostrel::platform::cryptoFunction(#name)); \
        return function;                                                                                   \
    }())
