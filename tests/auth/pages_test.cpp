#include "auth_test_support.h"
#include "qml_harness.h"

#include "features/auth/application/pending_registration.h"
#include "features/auth/presentation/auth_screens.h"
#include "features/onboarding/presentation/onboarding_screens.h"

#include <QQuickItem>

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
    QQuickItem *page = open(harness, onboarding::onboardWelcomeScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = qobject_cast<onboarding::OnboardWelcomeViewModel *>(viewModel(page));
    ASSERT_TRUE(vm);
    ASSERT_TRUE(waitUntil([&] { return vm->qr() && vm->qr()->hasGrant(); }));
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

}  // namespace
}  // namespace ostrel::auth::test
