/*
 * Checks functions looked up by name in libraries loaded at run time. A lookup gives a pointer or
 * null, a missing module is reported without flooding the log, and QR encoding works through a
 * library loaded this way.
 */
#include "core/platform/app_module.h"
#include "core/platform/qr_encode.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

using ostrel::platform::systemLibraryFunction;

TEST(SystemLibrary, FunctionsComeFromTheLibraryOrItsDependenciesAndAMissingOneIsNull)
{
    struct Case {
        const char *library;
        int version;
        const char *function;
        bool found;
    };
    // Null has two causes here: the library is there but lacks the function, or the library itself
    // is missing.
    const Case cases[] = {
        {"secret-1", 0, "secret_password_lookup_sync", true},
        {"secret-1", 0, "g_cancellable_new", true},  // from GIO, under libsecret
        {"secret-1", 0, "no_such_function", false},
        {"crypt", 1, "crypt_r", true},
        {"crypto", 3, "EVP_sha256", true},
        {"ostrel-no-such-library", 1, "anything", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(systemLibraryFunction(c.library, c.version, c.function) != nullptr, c.found) << c.library << " " << c.function;
}

// This is a global because Qt takes the message handler as a plain function pointer, and a lambda
// with captures does not convert to one.
QStringList warnings;

// A module missing beside the program is logged once, however often it is asked for, and is
// reported unavailable each time.
TEST(SystemLibrary, AMissingModuleIsLoggedOnceAndReportedUnavailable)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        warnings.append(text);
    });
    // Three rounds of two calls make six requests, which together may log one message.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ostrel::platform::appModuleAvailable("ostrel_no_such_module_here"));
        EXPECT_EQ(ostrel::platform::appModuleFunction("ostrel_no_such_module_here", "anything"), nullptr);
    }
    // The handler is set for the whole process, so it is put back before the ASSERT below can end
    // the test early.
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("[platform] module ostrel_no_such_module_here could not be loaded")));
}

TEST(SystemLibrary, QrCodesAreDrawnFromTheLibraryLoadedOnTheFirstCode)
{
    const ostrel::platform::QrCodePtr code = ostrel::platform::encodeQrData("https://ostrel.app/link", QR_ECLEVEL_M);
    ASSERT_TRUE(code);
    // A side has 17 + 4 * version modules, so version 2 gives 17 + 8 = 25. Version 1 holds only 14
    // bytes at this level.
    EXPECT_EQ(code->width, 25);  // version 2 holds these 23 bytes at level M
}

}  // namespace
