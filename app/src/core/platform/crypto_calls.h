#pragma once

#include <QFunctionPointer>

#include <openssl/crypto.h>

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

namespace ostrel::platform {

// Releases libcrypto's state of the calling thread when it goes out of scope. A pool thread
// can outlive the library's clean-up at exit, and its state would then be lost.
struct CryptoThreadStateRelease {
    CryptoThreadStateRelease() = default;
    CryptoThreadStateRelease(const CryptoThreadStateRelease &) = delete;
    CryptoThreadStateRelease &operator=(const CryptoThreadStateRelease &) = delete;
    ~CryptoThreadStateRelease() { OSTREL_CRYPTO(OPENSSL_thread_stop)(); }
};

}  // namespace ostrel::platform
