#include "auth_test_support.h"
#include "qml_harness.h"

#include "features/auth/application/pending_registration.h"
#include "features/auth/presentation/auth_screens.h"
#include "features/onboarding/presentation/onboarding_screens.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace ostrel::auth::test {
namespace {

// The sign-in pages built offscreen against the test back end: each must load and show its
// states without a single QML warning.
class SignInPagesTest : public BackendTest {
public:
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        shared.reset();
        BackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // The pages' singletons serve one engine for the whole run, so they keep the first
        // test's container.
        if (!shared)
            shared = makeContainer();
        container = shared.get();
        static AuthNavigation navigation{[](const QString &location) { visited().push_back(location); },
                                         [] { return false; }, [] {}};
        static auto *screens = [&] {
            auto *made = new AuthScreens(*container, navigation);
            registerAuthQmlTypes(made);
            auto *onboarding = new onboarding::OnboardingScreens(*container, navigation);
            onboarding::registerOnboardingQmlTypes(onboarding);
            return made;
        }();
        Q_UNUSED(screens);
        visited().clear();
    }

    static std::vector<QString> &visited()
    {
        static std::vector<QString> locations;
        return locations;
    }

    QQuickItem *open(QmlHarness &harness, const QUrl &page, const QVariantMap &arguments = {})
    {
        return harness.showPage(page, arguments);
    }

    static QObject *viewModel(QQuickItem *page) { return page->property("vm").value<QObject *>(); }
    // The welcome page once its QR code is granted; null (with a failure) when it is not.
    QQuickItem *openWelcome(QmlHarness &harness)
    {
        QQuickItem *page = open(harness, onboarding::onboardWelcomeScreenUrl());
        auto *vm = page ? qobject_cast<onboarding::OnboardWelcomeViewModel *>(viewModel(page)) : nullptr;
        if (!vm) {
            ADD_FAILURE() << harness.warnings().join('\n').toStdString();
            return nullptr;
        }
        if (!waitUntil([&] { return vm->qr() && vm->qr()->hasGrant(); })) {
            ADD_FAILURE() << "no QR code was granted";
            return nullptr;
        }
        return page;
    }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    core::ProviderContainer *container = nullptr;
};

TEST_F(SignInPagesTest, TheVerifyPageShowsItsFailure)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, magicLinkVerifyScreenUrl(), {{QStringLiteral("token"), QString()}});
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    ASSERT_TRUE(viewModel(page));
    EXPECT_EQ(viewModel(page)->property("stage").toString(), QStringLiteral("failure"));
    harness.waitForFrame();
    QObject *button = page->findChild<QObject *>(QStringLiteral("verifyBackToSignIn"));
    ASSERT_TRUE(button);
    QMetaObject::invokeMethod(button, "press");
    EXPECT_EQ(visited(), std::vector<QString>{QStringLiteral("/onboard/welcome")});
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(SignInPagesTest, TheRegistrationPageShowsTheLeadAndTheConsentError)
{
    container->set(pendingRegistrationProvider,
                   std::optional<api::PendingRegistration>(api::PendingRegistration{
                       QStringLiteral("reg"), QStringLiteral("2025-01"), QDateTime::currentDateTime().addSecs(900),
                       QStringLiteral("new@example.com")}));
    QmlHarness harness;
    QQuickItem *page = open(harness, registrationDeclarationScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    QObject *vm = viewModel(page);
    QMetaObject::invokeMethod(vm, "create");
    harness.waitForFrame();
    QObject *error = page->findChild<QObject *>(QStringLiteral("register-error"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->property("visible").toBool());
    EXPECT_EQ(error->property("text").toString(), QStringLiteral("Tick the box to confirm you are 18 or older."));
    QObject *create = page->findChild<QObject *>(QStringLiteral("register-create"));
    ASSERT_TRUE(create);
    EXPECT_FALSE(create->property("disabled").toBool());
    QMetaObject::invokeMethod(vm, "leave");
    harness.waitForFrame();
    EXPECT_TRUE(create->property("disabled").toBool());
    EXPECT_EQ(visited(), std::vector<QString>{QStringLiteral("/onboard/welcome")});
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(SignInPagesTest, TheWelcomePageShowsTheQrCodeTheFormAndTheSentCard)
{
    QmlHarness harness;
    QQuickItem *page = openWelcome(harness);
    ASSERT_TRUE(page);
    auto *vm = qobject_cast<onboarding::OnboardWelcomeViewModel *>(viewModel(page));
    harness.waitForFrame();
    QObject *code = page->findChild<QObject *>(QStringLiteral("desktop-qr-code"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->property("text").toString(), vm->qr()->userCode());
    QObject *image = page->findChild<QObject *>(QStringLiteral("desktop-qr-image"));
    ASSERT_TRUE(image);
    EXPECT_GE(image->property("modules").toInt(), 21);

    vm->qr()->useEmail();
    harness.waitForFrame();
    vm->setEmailText(QStringLiteral("page@example.com"));
    vm->sendMagicLink();
    ASSERT_TRUE(waitUntil([&] { return vm->panel() == QStringLiteral("sent"); }));
    harness.waitForFrame();
    EXPECT_TRUE(page->findChild<QObject *>(QStringLiteral("welcome-paste")));
    vm->useDifferentEmail();
    vm->selectSlide(1);
    harness.waitForFrame();
    EXPECT_TRUE(page->findChild<QObject *>(QStringLiteral("welcome-send")));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// The object name of the control that holds the keyboard focus (the input around a focused
// field included).
QString focusedName(QQuickWindow *window)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            return item->objectName();
    }
    return {};
}

// Presses Tab until the control of that name holds the focus; false after `most` presses.
bool tabTo(QQuickWindow *window, const QString &name, int most = 12)
{
    for (int i = 0; i < most; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        if (focusedName(window) == name)
            return true;
    }
    return false;
}

// Signing in by the keyboard alone: the page has the focus on entry, Tab reaches the e-mail
// choice, the field, Send and the other ways in, in reading order and back with Shift+Tab,
// and Return on Send sends the link. Escape runs the back action with nothing clicked.
TEST_F(SignInPagesTest, TheWelcomePageBytheKeyboardAlone)
{
    QmlHarness harness;
    QQuickItem *page = openWelcome(harness);
    ASSERT_TRUE(page);
    auto *vm = qobject_cast<onboarding::OnboardWelcomeViewModel *>(viewModel(page));
    QQuickWindow *window = harness.window();
    window->requestActivate();
    harness.waitForFrame();
    EXPECT_TRUE(page->hasActiveFocus());
    visited().clear();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(visited(), std::vector<QString>{QStringLiteral("/home")});

    ASSERT_TRUE(tabTo(window, QStringLiteral("desktop-qr-use-email"))) << focusedName(window).toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return vm->panel() == QStringLiteral("form"); })) << vm->panel().toStdString();
    harness.waitForFrame();
    // The pressed choice went with the QR panel: the field that took its place has the keyboard.
    ASSERT_EQ(focusedName(window), QStringLiteral("welcome-email"));
    typeText(window, QStringLiteral("keys@example.com"));
    EXPECT_EQ(vm->emailText(), QStringLiteral("keys@example.com"));
    const QStringList order{QStringLiteral("welcome-send"), QStringLiteral("welcome-use-phone"),
                            QStringLiteral("welcome-create-account")};
    for (const QString &name : order) {
        QTest::keyClick(window, Qt::Key_Tab);
        EXPECT_EQ(focusedName(window), name);
    }
    for (const QString &name : {QStringLiteral("welcome-use-phone"), QStringLiteral("welcome-send"), QStringLiteral("welcome-email")}) {
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusedName(window), name);
    }
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(focusedName(window), QStringLiteral("welcome-send"));
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("welcome_send_focused")));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return vm->panel() == QStringLiteral("sent"); })) << vm->panel().toStdString();
    // Send went with the form: the keyboard goes on in the sent card, and Tab from there.
    harness.waitForFrame();
    EXPECT_EQ(focusedName(window), QStringLiteral("welcome-paste"));
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(focusedName(window), QStringLiteral("welcome-different-email"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace ostrel::auth::test
