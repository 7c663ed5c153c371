// The invoice and affiliate pages built offscreen against the test back end: each loads
// without a single QML warning; screenshots land in screens/ of the working directory.

#include "affiliate_test_support.h"
#include "qml_harness.h"

#include "features/affiliate/application/affiliate_sharing.h"
#include "features/affiliate/presentation/affiliate_screens.h"
#include "features/settings/presentation/invoice_screens.h"

#include <QTemporaryDir>
#include <QTextLayout>

#include <QQuickItem>
#include <QTest>

using namespace ostrel;
using namespace ostrel::affiliate::test;

namespace {

// The engine, the container and both screens objects are static and outlive a single test, while
// googletest makes a new PagesTest object for each one. What a test changes through the shared
// container is therefore still there for the next. Each page gets its own QmlHarness, so warnings
// are collected per page.
class PagesTest : public AffiliateBackendTest {
public:
    static void TearDownTestSuite()
    {
        // The order runs from user to used: the engine goes first, as its QML types were
        // registered with raw pointers to the screens. The screens go next, since they were built
        // on a reference to the container. The container follows, and the base class ends its part
        // last.
        QmlHarness::shutdownEngine();
        invoiceScreens.reset();
        affiliateScreens.reset();
        shared.reset();
        AffiliateBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        AffiliateBackendTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on with a half-made set-up.
        if (HasFatalFailure())
            return;
        // The singletons serve one engine for the run, so they keep one container.
        if (!shared) {
            // The clipboard and the saved pictures stay inside the test.
            shared = makeContainer(demoBundle(), {platform::clipboardProvider.overrideWithValue(clipboard()),
                                                  affiliate::affiliateImageSaverProvider.overrideWithValue(
                                                      affiliate::folderImageSaver(pictures().path()))});
            // The navigation callbacks capture nothing and write to the static visited(). A
            // captured this would dangle, because these objects are made in the first test and
            // stay in use after that test's fixture object is gone.
            invoiceScreens = std::make_unique<settings::InvoiceScreens>(
                *shared, settings::InvoiceNavigation{
                             .push = [](const QString &location) { visited().push_back(location); },
                             .pop = [] { visited().push_back(QStringLiteral("pop")); },
                             .canPop = [] { return false; },
                             .go = [](const QString &location) { visited().push_back(location); },
                             .openNewTicketSheet = [](QQuickItem *, QString) -> QCoro::Task<bool> { co_return false; },
                         });
            // Registration takes a raw pointer, ownership stays with the static unique_ptr. The
            // object has to stay alive until the engine is shut down.
            settings::registerInvoiceQmlTypes(invoiceScreens.get());
            // canPop answers true here and false for the invoices. In both cases navigating only
            // adds an entry to visited(), a location or the word "pop", and no other page is
            // opened.
            affiliateScreens = std::make_unique<affiliate::AffiliateScreens>(
                *shared, affiliate::AffiliateNavigation{
                             .push = [](const QString &location) { visited().push_back(location); },
                             .pop = [] { visited().push_back(QStringLiteral("pop")); },
                             .canPop = [] { return true; },
                             .go = [](const QString &location) { visited().push_back(location); },
                         });
            affiliate::registerAffiliateQmlTypes(affiliateScreens.get());
        }
        container = shared.get();
        // The list is shared by the whole suite, so it is emptied here to keep one test's
        // navigation out of the next.
        visited().clear();
    }

    // Keeps the text in memory in place of the system clipboard, so a run neither reads nor
    // overwrites what the user has copied.
    class RecordingClipboard : public platform::ClipboardAccess {
    public:
        QString text() const override { return m_text; }
        void setText(const QString &text) override { m_text = text; }

    private:
        QString m_text;
    };
    static std::shared_ptr<platform::ClipboardAccess> clipboard()
    {
        // Built on the first call and kept to the end of the process, so later callers get the
        // same clipboard as the container.
        static const auto held = std::make_shared<RecordingClipboard>();
        return held;
    }
    static QTemporaryDir &pictures()
    {
        // A QTemporaryDir deletes its folder when it is destroyed. Being static, it outlasts the
        // tests, and the path given to the image saver stays valid through all of them.
        static QTemporaryDir dir;
        return dir;
    }

    static std::vector<QString> &visited()
    {
        static std::vector<QString> locations;
        return locations;
    }

    // Opens a page at the usual phone size of 400 by 820. Tests that depend on another size call
    // showPage themselves.
    QQuickItem *open(QmlHarness &harness, const QUrl &page, const QVariantMap &arguments = {})
    {
        return harness.showPage(page, arguments, QSize(400, 820));
    }

    // A screenshot that can't be saved fails the test, but does not stop it.
    static void screenshot(QmlHarness &harness, const QString &name) { EXPECT_TRUE(harness.saveScreenshot(name)); }

    // Gives the text of a named item. For an item that isn't there it gives a marker such as "<no
    // invoice-total>", so a comparison fails with the name in its message instead of crashing on a
    // null pointer.
    static QString textOf(QQuickItem *page, const QString &name)
    {
        QQuickItem *item = findNamedItem(page, name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<settings::InvoiceScreens> invoiceScreens;
    static inline std::unique_ptr<affiliate::AffiliateScreens> affiliateScreens;
    // Points at the shared container without owning it; it is set again in each SetUp.
    core::ProviderContainer *container = nullptr;
};

TEST_F(PagesTest, TheInvoiceListAndAnInvoice)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, settings::invoicesScreenUrl());
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *list = pageModel<settings::InvoicesModel>(page);
    ASSERT_TRUE(list);
    // The page exists before its invoices do, so the rows and the summary are looked at only once
    // the model reports data and a frame has been drawn.
    ASSERT_TRUE(waitUntil([&] { return list->state() == QStringLiteral("data"); }));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("invoice-1003")));
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("invoices.filter.call")));
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("invoices-email-note"))->isVisible());
    // The year's summary shows what the list holds, not the empty list the page opened on.
    // Early in a year some of the demo's invoices fall into the last one.
    if (QDate::currentDate().dayOfYear() > 41) {
        // The condition holds from day 42 of the year, 11 February. Before that date these two
        // figures go unchecked, while the rest of the test still runs.
        EXPECT_EQ(textOf(page, QStringLiteral("invoices-summary-spent")), "$83.78");
        EXPECT_EQ(textOf(page, QStringLiteral("invoices-summary-count")), "4");
    }
    screenshot(harness, QStringLiteral("invoices"));

    QmlHarness detailHarness;
    // The id goes in as a page argument, so the detail page is opened directly rather than by a
    // click on the list. Invoice 1003 is also the row looked for above.
    QQuickItem *detail = open(detailHarness, settings::invoiceDetailScreenUrl(), {{QStringLiteral("id"), 1003}});
    ASSERT_TRUE(detail) << detailHarness.warnings().join('\n').toStdString();
    detailHarness.waitForFrame();
    EXPECT_EQ(textOf(detail, QStringLiteral("invoice-number")), "OST-2026-1003");
    EXPECT_EQ(textOf(detail, QStringLiteral("invoice-total")), "$13.79");
    screenshot(detailHarness, QStringLiteral("invoice_detail"));

    QmlHarness appStore;
    QQuickItem *store = open(appStore, settings::invoiceDetailScreenUrl(), {{QStringLiteral("id"), 1006}});
    ASSERT_TRUE(store);
    appStore.waitForFrame();
    EXPECT_TRUE(findNamedItem(store, QStringLiteral("invoice-app-store-note"))->isVisible());
    // The download item is expected to be in the page but hidden, while the note is shown in its
    // place.
    EXPECT_FALSE(findNamedItem(store, QStringLiteral("invoice-download"))->isVisible());

    QmlHarness missing;
    QQuickItem *none = open(missing, settings::invoiceDetailScreenUrl(), {{QStringLiteral("id"), 1005}});
    ASSERT_TRUE(none);
    missing.waitForFrame();
    // For this id the page must still load without a warning and show its message item, not fail
    // to open.
    EXPECT_TRUE(findNamedItem(none, QStringLiteral("invoice-message"))->isVisible());

    // Checked at the end, with all four pages still alive, so that a warning raised after a page
    // first loaded counts too.
    for (QmlHarness *each : {&harness, &detailHarness, &appStore, &missing})
        EXPECT_TRUE(each->warnings().isEmpty()) << each->warnings().join('\n').toStdString();
}

// Every affiliate page, as the demo affiliate sees it.
TEST_F(PagesTest, EveryAffiliatePage)
{
    // One row per page to open. A page that behaves differently by argument appears once per case:
    // the method detail is opened for paypal, which is set up, and for bank, which is not.
    const struct {
        const char *page;
        QVariantMap arguments;
        const char *shows;  // an item that is there once the page has its data
    } pages[] = {
        {"AffiliateScreen", {}, "aff-available"},
        {"AffiliateReferralsScreen", {}, "ref-filter-paid"},
        {"AffiliateBalanceScreen", {}, "bal-total"},
        {"AffiliatePayoutsScreen", {{QStringLiteral("ref"), QStringLiteral("WD-0001")}}, "payout-detail-WD-0001"},
        {"AffiliatePayoutMethodsScreen", {}, "pm-row-paypal"},
        {"AffiliatePayoutMethodDetailScreen", {{QStringLiteral("type"), QStringLiteral("paypal")}}, "pm-detail-status"},
        {"AffiliatePayoutMethodDetailScreen", {{QStringLiteral("type"), QStringLiteral("bank")}}, "pm-not-set"},
        {"AffiliatePaypalScreen", {}, "pp-current"},
        {"AffiliateBankScreen", {}, "bank-routing_number-help"},
        {"AffiliateShareScreen", {}, "share-qr"},
        {"AffiliateWithdrawScreen", {}, "wd-pay-paypal"},
    };
    for (const auto &entry : pages) {
        const QString name = QString::fromLatin1(entry.page);
        SCOPED_TRACE(entry.page);
        QmlHarness harness;
        QQuickItem *page = open(harness, affiliate::affiliateScreenUrl(name), entry.arguments);
        // A fatal assertion inside the loop leaves the whole test, so a page that doesn't load
        // also ends the visits to the pages after it. The trace above names the page in the
        // failure.
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        // The item is looked up again on each poll, because it may be created only when the data
        // arrives.
        EXPECT_TRUE(waitUntil([&] {
            QQuickItem *item = findNamedItem(page, QString::fromLatin1(entry.shows));
            return item && item->isVisible();
        })) << entry.shows;
        harness.waitForFrame();
        if (name == QStringLiteral("AffiliateScreen")) {
            EXPECT_EQ(textOf(page, QStringLiteral("aff-payout-methods-value")), "PayPal j***@example.com");
            screenshot(harness, QStringLiteral("affiliate_home"));
        } else if (name == QStringLiteral("AffiliateShareScreen")) {
            QQuickItem *tag = findNamedItem(page, QStringLiteral("share-tag"));
            ASSERT_TRUE(tag);
            tag->setProperty("text", QStringLiteral("youtube-march"));
            // The tag is given to the model directly, so the link check below doesn't depend on
            // the field passing on a text that was set by code.
            pageModel<affiliate::AffiliateShareModel>(page)->setTag(QStringLiteral("youtube-march"));
            harness.waitForFrame();
            EXPECT_TRUE(textOf(page, QStringLiteral("share-link")).endsWith(QStringLiteral("?s=youtube-march")));
            screenshot(harness, QStringLiteral("affiliate_share"));
        } else if (name == QStringLiteral("AffiliateWithdrawScreen")) {
            auto *flow = pageModel<affiliate::AffiliateWithdrawModel>(page);
            ASSERT_TRUE(flow);
            // The flow fills in an amount by itself. Waiting for it means that 84.50 replaces a
            // filled amount, rather than going into a field that is still to be filled.
            ASSERT_TRUE(waitUntil([&] { return !flow->amountText().isEmpty(); }));
            screenshot(harness, QStringLiteral("affiliate_withdraw_amount"));
            flow->setAmountText(QStringLiteral("84.50"));
            flow->proceed();
            // proceed() doesn't have to finish before it returns, so the review step is awaited.
            ASSERT_TRUE(waitUntil([&] { return flow->step() == 1; }));
            harness.waitForFrame();
            EXPECT_TRUE(findNamedItem(page, QStringLiteral("wd-summary"))->isVisible());
            // The button shows what is left after the deduction, not the typed amount: 84.50 -
            // 1.69 = 82.81, and 1.69 is 2% of 84.50.
            EXPECT_EQ(findNamedItem(page, QStringLiteral("wd-confirm"))->property("label").toString(), "Confirm \u00b7 $82.81");
            screenshot(harness, QStringLiteral("affiliate_withdraw_review"));
        } else {
            screenshot(harness, name);
        }
        // Read after the page's own steps, so warnings caused by the tag or the withdrawal count
        // as well.
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }

    // Someone who has not joined yet.
    control("/__control/affiliate/account", {{"email", "demo@example.com"}, {"enrolled", false}});
    {
        // The block ends the harness, and with it the page, before the account is changed back
        // below.
        QmlHarness harness;
        QQuickItem *page = open(harness, affiliate::affiliateScreenUrl(QStringLiteral("AffiliateScreen")));
        ASSERT_TRUE(page);
        EXPECT_TRUE(waitUntil([&] {
            QQuickItem *item = findNamedItem(page, QStringLiteral("aff-opt-in"));
            return item && item->isVisible();
        }));
        screenshot(harness, QStringLiteral("affiliate_not_enrolled"));
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
    // Puts the account back to enrolled, the state the other affiliate tests here expect.
    control("/__control/affiliate/account", {{"email", "demo@example.com"}, {"enrolled", true}});
}

// On a narrow phone the referral link takes more than one line: its lines break at the link's
// separators, never inside the code or a word of the tag, and nothing of it is cut off.
TEST_F(PagesTest, TheReferralLinkBreaksOnlyAtItsSeparatorsOnANarrowScreen)
{
    const struct {
        const char *page;
        const char *label;
    } links[] = {{"AffiliateScreen", "aff-link"}, {"AffiliateShareScreen", "share-link"}};
    for (const auto &link : links) {
        SCOPED_TRACE(link.page);
        QmlHarness harness;
        QQuickItem *page = harness.showPage(affiliate::affiliateScreenUrl(QString::fromLatin1(link.page)), {}, QSize(360, 600));
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        QQuickItem *label = nullptr;
        // The label can be there before the link is, so the wait goes on until its text contains
        // "/r/". The pointer found by the last poll is the one used below.
        ASSERT_TRUE(waitUntil([&] {
            label = findNamedItem(page, QString::fromLatin1(link.label));
            return label && label->isVisible() && label->property("text").toString().contains(QStringLiteral("/r/"));
        }));
        // The home page has a different model, so the pointer is null there and its link is
        // checked without a tag. On the share page the long tag forces more line breaks.
        if (auto *share = pageModel<affiliate::AffiliateShareModel>(page))
            share->setTag(QStringLiteral("youtube-march-promo"));
        harness.waitForFrame();
        screenshot(harness, QStringLiteral("affiliate_link_360_") + QString::fromLatin1(link.label));
        EXPECT_FALSE(label->property("truncated").toBool());
        const QString text = label->property("text").toString();
        // The label doesn't tell where its lines break, so the text is laid out a second time with
        // the same font, wrap mode and width, and the breaks are read from that layout.
        QTextLayout layout(text, label->property("font").value<QFont>());
        QTextOption option;
        // The wrap modes of a QML Text have the same numbers as QTextOption::WrapMode, which is
        // what makes the cast valid.
        option.setWrapMode(static_cast<QTextOption::WrapMode>(label->property("wrapMode").toInt()));
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it must be set before the next
            // line is created. createLine() returns an invalid line once the text is used up.
            line.setLineWidth(label->width());
            const int at = line.textStart();
            if (at > 0) {
                // A break is wrong when a letter or digit stands on both sides of it. In
                // "youtube-march", a line starting at "march" has "-" before it and passes; one
                // starting at "arch" has "m" before it and fails. The first line starts at 0 and
                // has nothing before it.
                EXPECT_FALSE(text[at - 1].isLetterOrNumber() && text[at].isLetterOrNumber())
                    << "breaks inside " << text.mid(at - 4, 8).toStdString();
            }
        }
        layout.endLayout();
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }
}

// By the keyboard alone on the affiliate home: Tab from the page as it opens reaches the share
// link, each stat card and the payout methods, and Return on each opens the page a click opens.
TEST_F(PagesTest, TabAndReturnOnTheAffiliateHomeOpenWhatAClickOpens)
{
    for (const char *name : {"aff-share", "aff-available", "aff-paid", "aff-visitors", "aff-payout-methods"}) {
        SCOPED_TRACE(name);
        std::vector<QString> clicked;
        // The click has to come first: it fills clicked, which the keyboard round then compares
        // with. Each round opens a fresh page, so focus left by the click can't help the keyboard.
        for (const bool keyboard : {false, true}) {
            QmlHarness harness;
            // Tall enough for every card without scrolling, for the click.
            QQuickItem *page = harness.showPage(affiliate::affiliateScreenUrl(QStringLiteral("AffiliateScreen")), {}, QSize(400, 1400));
            ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
            QQuickItem *item = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                item = findNamedItem(page, QString::fromLatin1(name));
                return item && item->isVisible() && findNamedItem(page, QStringLiteral("aff-share"))->isVisible();
            }));
            harness.waitForFrame();
            QQuickWindow *window = harness.window();
            window->requestActivate();
            // Cleared after the page has loaded, so only the navigation caused by this click or
            // key press is compared.
            visited().clear();
            if (keyboard) {
                ASSERT_TRUE(tabTo(*window, QString::fromLatin1(name), 40));
                QTest::keyClick(window, Qt::Key_Return);
                EXPECT_EQ(visited(), clicked);
            } else {
                // Clicks the middle of the item, converted from its own coordinates to those of
                // the scene, which the window uses.
                QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
                clicked = visited();
                // Exactly one location is required here; otherwise a click and a key press that
                // both did nothing would count as equal.
                EXPECT_EQ(clicked.size(), 1u);
            }
            EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
        }
    }
}

// Payout details typed and left by Escape are there again when the form opens again.
TEST_F(PagesTest, PayoutDetailsTypedAreThereAgainWhenTheFormOpensAgain)
{
    // fields and typed are matched by index, so the two lists of a form must have the same length
    // and order.
    const struct {
        const char *page;
        QStringList fields;
        QStringList typed;
    } forms[] = {
        {"AffiliateBankScreen",
         {QStringLiteral("bank-holder_name"), QStringLiteral("bank-account_number"), QStringLiteral("bank-routing_number")},
         {QStringLiteral("Jo Doe"), QStringLiteral("12345678"), QStringLiteral("021000021")}},
        {"AffiliatePaypalScreen", {QStringLiteral("pp-email")}, {QStringLiteral("jo.doe@example.com")}},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.page);
        const QUrl url = affiliate::affiliateScreenUrl(QString::fromLatin1(form.page));
        {
            // This first page is destroyed at the end of the block, before the second is opened.
            // The text found later must come from something that outlives the page.
            QmlHarness harness;
            QQuickItem *page = open(harness, url);
            ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
            harness.waitForFrame();
            QQuickWindow &window = *harness.window();
            window.requestActivate();
            // typeWord returns an empty string when the typing worked, hence the isEmpty() check.
            for (int i = 0; i < form.fields.size(); ++i)
                EXPECT_TRUE(typeWord(window, findNamedItem(page, form.fields[i]), form.typed[i]).isEmpty()) << form.fields[i].toStdString();
            // The form is left without any step that submits it, so the values found later can't
            // be explained by a saved payout method.
            QTest::keyClick(&window, Qt::Key_Escape);
            EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
        }
        QmlHarness again;
        QQuickItem *page = open(again, url);
        ASSERT_TRUE(page) << again.warnings().join('\n').toStdString();
        again.waitForFrame();
        for (int i = 0; i < form.fields.size(); ++i)
            EXPECT_EQ(textOf(page, form.fields[i]), form.typed[i]);
        EXPECT_TRUE(again.warnings().isEmpty()) << again.warnings().join('\n').toStdString();
    }
}

}  // namespace
