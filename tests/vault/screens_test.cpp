/*
 * Drives the vault's list, lock, item and add view models end to end against a test back end, then
 * checks two pure entry rules by themselves. A provider container carries the state the models
 * share: the session, the vault key, the stored profile, the loaded items and a recovery code not
 * yet confirmed. Tests therefore destroy and rebuild models on one container to show what outlives
 * a page. Much of the work is asynchronous, so a test triggers an action, waits for a visible
 * state and only then checks the result. Navigation is recorded as strings, while back-end faults
 * are queued just before the request they should hit.
 */
#include "vault_test_support.h"

#include "features/vault/domain/vault_entry_rules.h"
#include "features/vault/presentation/vault_add_model.h"
#include "features/vault/presentation/vault_item_model.h"
#include "features/vault/presentation/vault_lock_model.h"
#include "features/vault/presentation/vault_screen_model.h"

#include <QSignalSpy>

using namespace ostrel::vault;
using namespace ostrel::vault::test;
namespace core = ostrel::core;
namespace auth = ostrel::auth;

namespace {

// The pages' view models against the test back end.
class VaultScreensTest : public VaultBackendTest {
protected:
    // The callbacks write into this fixture's log, so a model must not navigate after the fixture
    // is gone. Pushed locations are stored as they are, replacements get a "go " prefix and a pop
    // is the word "pop". canPop answers false; the list test then expects back() to end as "go
    // /settings", while saving and deleting still expect "pop".
    VaultNavigation navigation()
    {
        return VaultNavigation{
            .push = [this](const QString &location) { visited.push_back(location); },
            .pop = [this] { visited.push_back(QStringLiteral("pop")); },
            .canPop = [] { return false; },
            .go = [this](const QString &location) { visited.push_back(QStringLiteral("go ") + location); },
        };
    }
    // Waits only for "loading" to end, so the model may come back as "ready" or as "error" and the
    // caller checks which. The check is an EXPECT because gtest's ASSERT macros need a function
    // that returns void. The model keeps working with the container, so tests declare the
    // container first and it is destroyed last.
    std::unique_ptr<VaultScreenModel> screen(core::ProviderContainer &container)
    {
        auto model = std::make_unique<VaultScreenModel>(container, navigation());
        EXPECT_TRUE(waitUntil([&] { return model->status() != QStringLiteral("loading"); }));
        return model;
    }
    // Types into the lock view and presses its primary button, then waits for it to settle.
    // A profile that only names its iteration count.
    static api::VaultProfileState profileWith(qint64 iterations)
    {
        api::VaultProfileState state;
        state.profile = api::VaultProfile{};
        state.profile->kdfIterations = iterations;
        return state;
    }
    // Both fields are overwritten on each call; leaving out the second argument empties that
    // field. An input refused at once leaves busy() false and the wait ends immediately, while a
    // real attempt derives keys, hence the limit of 30 seconds.
    static void submit(VaultLockModel &lock, const QString &first, const QString &second = {})
    {
        lock.setFirst(first);
        lock.setSecond(second);
        lock.primary();
        EXPECT_TRUE(waitUntil([&] { return !lock.busy(); }, 30000));
    }
    // Presses "Create vault" with a good password; the derivation is then under way.
    static void startSetUp(VaultLockModel &lock)
    {
        lock.setFirst(QStringLiteral("master password"));
        lock.setSecond(QStringLiteral("master password"));
        lock.primary();
    }
    // An unlocked vault holding these entries.
    void unlockedWith(core::ProviderContainer &container, const std::vector<Json> &entries)
    {
        // Creates the vault through the repository and puts the key into the container by hand,
        // bypassing the lock view. The key is set before the entries are saved.
        const auto repository = container.read(vaultRepositoryProvider);
        container.set(vaultKeyProvider, waitOrThrow(repository->create(QStringLiteral("master password"), 600000,
                                                                       QStringLiteral("AAAA"))));
        for (const Json &entry : entries)
            waitOrThrow(repository->save(entry));
        // An item list loaded earlier would lack the new entries, so it is dropped and loaded
        // again. Waiting for it here lets callers build an item model and check found() straight
        // away.
        container.invalidate(vaultItemsProvider);
        waitOrThrow(container.future(vaultItemsProvider));
    }

    // Navigation log shared by the models of one test, oldest first. gtest builds a new fixture
    // for each test, so it starts empty; a test that checks for silence later on clears it first.
    std::vector<QString> visited;
};

Json entryOf(const char *text) { return Json::parse(text); }

TEST_F(VaultScreensTest, SetUpShowsTheRecoveryCodeUntilItIsConfirmed)
{
    auto container = makeContainer(freshBundle());
    auto model = screen(*container);
    ASSERT_TRUE(model->locked());
    // This reference belongs to the current screen model and dangles once model.reset() runs
    // below. From there on the test goes through model->lock() again.
    VaultLockModel &lock = *model->lock();
    EXPECT_EQ(lock.view(), "setup");
    EXPECT_EQ(lock.title(), "Set a master password");

    // The length rule comes first, and counts blanks as typed.
    const struct {
        const char *first, *second, *error;
    } refusals[] = {
        {"123456789", "123456789", "Use at least 10 characters."},
        {"123456789", "different!", "Use at least 10 characters."},
        {"1234567890", "1234567899", "The passwords don't match."},
    };
    // The second row breaks both rules, nine characters and no match, and must report the length.
    // The third has ten characters on both sides and differs only in the last digit, so only the
    // match rule can refuse it.
    for (const auto &r : refusals) {
        submit(lock, QString::fromUtf8(r.first), QString::fromUtf8(r.second));
        EXPECT_EQ(lock.error(), r.error) << r.first;
    }
    // The refusals are decided locally: after three of them the back end has seen no attempt to
    // create a vault.
    EXPECT_TRUE(requestsTo("POST", "/api/me/vault/profile").empty());

    // Ten characters only because of the trailing blank. If the model trimmed the input, nine
    // would be left and the length rule would refuse it.
    submit(lock, QStringLiteral("master pw "), QStringLiteral("master pw "));
    EXPECT_EQ(lock.error(), "");
    ASSERT_EQ(lock.view(), "recoveryCode");
    const QString code = lock.recoveryCode();
    EXPECT_EQ(code.size(), 39);
    EXPECT_EQ(lock.title(), "Save your recovery code");
    EXPECT_TRUE(model->locked());

    // Copying turns the button into "Copied"; the code leaves the clipboard after 30 s.
    EXPECT_EQ(lock.copyLabel(), "Copy code");
    lock.copyCode();
    EXPECT_EQ(lock.copyLabel(), "Copied");
    EXPECT_EQ(clipboard->held, code);

    // Leaving and coming back shows the same code.
    model.reset();
    // A new screen model on the same container finds the code again, so the code is held by the
    // container and not by the page.
    model = screen(*container);
    EXPECT_EQ(model->lock()->view(), "recoveryCode");
    EXPECT_EQ(model->lock()->recoveryCode(), code);

    model->lock()->primary();  // "I've saved it"
    EXPECT_TRUE(waitUntil([&] { return !model->locked() && model->status() == QStringLiteral("ready"); }));
    // Confirming is what ends the pending state. Until then the vault exists but the screen stays
    // locked, so that the code cannot be skipped.
    EXPECT_FALSE(container->read(vaultPendingRecoveryProvider));

    // The trailing blank belongs to the password.
    model->lockVault();
    EXPECT_TRUE(waitUntil([&] { return model->locked() && model->lock()->view() == QStringLiteral("unlock"); }));
    // Nine characters, yet the answer is a wrong password and not the length message: the length
    // rule applies when a password is chosen, not when one is tried.
    submit(*model->lock(), QStringLiteral("master pw"));
    EXPECT_EQ(model->lock()->error(), "That password didn't unlock the vault.");
    submit(*model->lock(), QStringLiteral("master pw "));
    EXPECT_TRUE(waitUntil([&] { return !model->locked(); }));
}

// The page closes while the keys are derived: the vault is stored on the back end, so its code
// must wait for the next visit, and that visit must not offer the set-up again.
TEST_F(VaultScreensTest, ACodeCreatedAfterThePageClosedWaitsForTheNextVisit)
{
    auto container = makeContainer(freshBundle());
    auto model = screen(*container);
    startSetUp(*model->lock());
    ASSERT_TRUE(model->lock()->busy());
    // Destroys the lock model in the middle of its work. What follows the derivation must
    // therefore reach the container without touching the model.
    model.reset();

    ASSERT_TRUE(waitUntil([&] { return container->read(vaultPendingRecoveryProvider).has_value(); }, 30000));
    EXPECT_EQ(requestsTo("POST", "/api/me/vault/profile").size(), 1u);
    // The profile is asked for again, so the vault is known to exist.
    ASSERT_TRUE(waitUntil([&] {
        const auto profile = container->read(vaultProfileProvider);
        return profile.hasValue() && profile.value().profile.has_value();
    }));

    model = screen(*container);
    ASSERT_EQ(model->lock()->view(), "recoveryCode");
    const QString code = model->lock()->recoveryCode();
    const api::VaultProfile stored = *waitOrThrow(container->read(vaultRepositoryProvider)->profile()).profile;
    // Opens the stored profile with the shown code, apart from the view models. The key bytes are
    // compared below with those the confirmed screen uses, which ties the code to the vault that
    // was really stored.
    const VaultKeyRef byCode = waitOrThrow(container->read(vaultCryptoProvider)->unlock(code, stored, true));
    model->lock()->primary();  // "I've saved it"
    ASSERT_TRUE(waitUntil([&] { return !model->locked() && model->status() == QStringLiteral("ready"); }));
    EXPECT_EQ(container->read(vaultKeyProvider)->bytes(), byCode->bytes());
    EXPECT_EQ(requestsTo("POST", "/api/me/vault/profile").size(), 1u);
}

TEST_F(VaultScreensTest, APendingRecoveryCodeGoesWithTheUser)
{
    auto container = makeContainer(freshBundle());
    auto model = screen(*container);
    submit(*model->lock(), QStringLiteral("master password"), QStringLiteral("master password"));
    ASSERT_EQ(model->lock()->view(), "recoveryCode");
    // Signs another fresh account into the same container. The pending code must be gone as soon
    // as signIn completes, so it is checked without waiting; the view follows a little later and
    // falls back to "setup", because the new account has no vault.
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(freshBundle()));
    EXPECT_FALSE(container->read(vaultPendingRecoveryProvider));
    EXPECT_TRUE(waitUntil([&] { return model->lock()->view() == QStringLiteral("setup"); }));
}

TEST_F(VaultScreensTest, ACodeCreatedForAnAccountThatLeftMeanwhileIsNotKept)
{
    auto container = makeContainer(freshBundle());
    auto model = screen(*container);
    startSetUp(*model->lock());
    ASSERT_TRUE(model->lock()->busy());
    // The session changes while the set-up of the previous account is still running. Its result
    // arrives under a different user and must be dropped, or the new user would be shown a code
    // for someone else's vault.
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(freshBundle()));
    ASSERT_TRUE(waitUntil([&] { return !model->lock()->busy(); }, 30000));
    EXPECT_FALSE(container->read(vaultPendingRecoveryProvider));
    EXPECT_NE(model->lock()->view(), "recoveryCode");
}

TEST_F(VaultScreensTest, UnlockAndRecoveryModes)
{
    auto container = makeContainer(demoBundle());
    auto model = screen(*container);
    VaultLockModel &lock = *model->lock();
    ASSERT_EQ(lock.view(), "unlock");
    EXPECT_TRUE(lock.firstHidden());
    EXPECT_FALSE(lock.hasSecond());

    // An empty password is tried, and fails.
    submit(lock, QString());
    EXPECT_EQ(lock.error(), "That password didn't unlock the vault.");

    // Switching modes empties the fields and clears the error.
    lock.setFirst(QStringLiteral("typed"));
    lock.secondary();
    EXPECT_TRUE(lock.recoveryMode());
    EXPECT_EQ(lock.first(), "");
    EXPECT_EQ(lock.error(), "");
    EXPECT_FALSE(lock.firstHidden());
    EXPECT_TRUE(lock.hasSecond());
    EXPECT_EQ(lock.primaryLabel(), "Unlock and set new password");
    EXPECT_EQ(lock.body(),
              "Enter the recovery code from when you created the vault, and choose a new master password. The recovery "
              "code itself doesn't change — keep it safe.");

    // The code is right here, so the length message shows that the new password is checked even
    // when the code would open the vault.
    submit(lock, kDemoRecoveryCode, QStringLiteral("short"));
    EXPECT_EQ(lock.error(), "Use at least 10 characters.");
    submit(lock, QStringLiteral("0000-0000"), QStringLiteral("a new master password"));
    EXPECT_EQ(lock.error(), "That recovery code didn't unlock the vault.");

    // A back end that cannot be reached is no wrong code.
    backend->addFault({{"path", "/api/me/vault/profile"}, {"method", "PUT"}, {"mode", "drop"}, {"times", 20}});
    // Only PUT is made to fail, so reaching "Couldn't load" means the lower-case code had already
    // been accepted: letter case in a recovery code does not matter. Faults that were not used up
    // are cleared afterwards, so they cannot hit the next attempts.
    submit(lock, kDemoRecoveryCode.toLower(), QStringLiteral("a new master password"));
    EXPECT_EQ(lock.error(), "Couldn't load");
    backend->clearFaults();
    backend->addFault({{"path", "/api/me/vault/profile"}, {"method", "PUT"}, {"mode", "status"}, {"status", 500},
                       {"body", R"({"ok":false,"error":{"code":"server","message":"no"}})"}, {"times", 1}});
    submit(lock, kDemoRecoveryCode, QStringLiteral("a new master password"));
    EXPECT_EQ(lock.error(), "Couldn't load");
    // The vault stays locked until the back end has accepted the new wrapping. The same code works
    // again right below, so the failed attempts changed nothing.
    EXPECT_TRUE(model->locked());

    submit(lock, kDemoRecoveryCode, QStringLiteral("a new master password"));
    EXPECT_TRUE(waitUntil([&] { return !model->locked() && model->status() == QStringLiteral("ready"); }));
    EXPECT_EQ(model->title(), "Vault · 3");

    // The new password opens it now.
    model->lockVault();
    EXPECT_TRUE(waitUntil([&] { return model->locked() && model->status() == QStringLiteral("ready"); }));
    submit(*model->lock(), QStringLiteral("a new master password"));
    EXPECT_TRUE(waitUntil([&] { return !model->locked(); }));
    // Leave the demo vault as the other suites expect it.
    const auto repository = container->read(vaultRepositoryProvider);
    const api::VaultProfile profile = *waitOrThrow(repository->profile()).profile;
    // Recovery is used once more to put the demo password back. It needs the profile as stored
    // now, which is why that is read again just above, and it works because setting a new password
    // leaves the recovery code valid.
    const VaultKeyRef key = waitOrThrow(repository->recover(profile, 600000, kDemoMasterPassword, kDemoRecoveryCode));
    ASSERT_TRUE(key);
}

TEST_F(VaultScreensTest, AVaultWithoutRecoveryKitCannotBeRecovered)
{
    auto container = makeContainer(freshBundle());
    VaultLockModel lock(*container);
    // The lock model is used without a screen model, so the profile is handed to it directly. With
    // only an iteration count set there is nothing a recovery code could open: the primary button
    // is disabled, while the secondary stays enabled as the way back.
    lock.setProfileState(profileWith(600000));
    lock.secondary();
    EXPECT_EQ(lock.body(), "This vault has no recovery code, so a forgotten master password can't be recovered.");
    EXPECT_FALSE(lock.primaryEnabled());
    EXPECT_TRUE(lock.secondaryEnabled());
}

// A key profile refused before any password is tried leaves its reason in the log, so that
// it can be told apart from a wrong password; the password never reaches the log.
QStringList vaultLogLines;

TEST_F(VaultScreensTest, AKeyProfileRefusalIsLoggedWithItsReason)
{
    auto container = makeContainer(freshBundle());
    VaultLockModel lock(*container);
    // One more than the limit named in the expected log text. The salt and the wrapped key are
    // filled in as well, so that the iteration count is the reason that gets logged.
    api::VaultProfileState state = profileWith(10000001);
    state.profile->kdfSalt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA==");
    state.profile->wrappedByMaster = QStringLiteral("d3JhcHBlZA==");
    lock.setProfileState(state);
    vaultLogLines.clear();
    // Qt takes a plain function pointer here, and only a lambda without captures converts to one;
    // that is why the lines go to a variable at namespace scope. While this handler is installed,
    // messages without the "[vault]" prefix are swallowed.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        if (text.startsWith(QStringLiteral("[vault]")))
            vaultLogLines.append(text);
    });
    submit(lock, QStringLiteral("my master password"));
    // Restored before the first ASSERT, which returns from the test on failure and would otherwise
    // leave the handler installed for the tests that follow.
    qInstallMessageHandler(previous);
    ASSERT_EQ(vaultLogLines.size(), 1) << vaultLogLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(vaultLogLines[0].contains(QStringLiteral("above 10,000,000"))) << vaultLogLines[0].toStdString();
    EXPECT_FALSE(vaultLogLines[0].contains(QStringLiteral("my master password")));
}

TEST_F(VaultScreensTest, TheListSearchesAndCountsAllLoadedEntries)
{
    auto container = makeContainer(freshBundle());
    unlockedWith(*container, {entryOf(R"({"title":"github.com","username":"ME@EXAMPLE.COM","strength":"strong"})"),
                              entryOf(R"({"title":"bank","username":"other","strength":"strong"})"),
                              entryOf(R"({"title":"mail.example","username":"x"})")});
    auto model = screen(*container);
    ASSERT_FALSE(model->locked());
    EXPECT_EQ(model->title(), "Vault · 3");
    EXPECT_TRUE(model->healthShown());
    // Two entries are stored as strong. The third has no strength, counts as medium and so makes
    // up the 1: whatever is not strong is included in this number.
    EXPECT_EQ(model->weakText(), "1 weak or reused");
    EXPECT_FALSE(model->unreadableShown());
    const auto *rows = model->rows();
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->index(2).data(VaultEntryRow::StrengthRole), "medium");

    // Lower case finds the user name in upper case; the counts stay those of the load.
    model->setSearch(QStringLiteral("me@ex"));
    ASSERT_EQ(model->listed().size(), 1);
    EXPECT_EQ(model->listed()[0].site(), "github.com");
    EXPECT_EQ(model->title(), "Vault · 3");
    model->setSearch(QStringLiteral("BANK"));
    EXPECT_EQ(model->listed().size(), 1);

    // The search for "BANK" is still active, so listed()[0] is the bank entry and the pushed
    // location carries its id.
    model->openEntry(model->listed()[0].id);
    model->addEntry();
    model->back();
    EXPECT_EQ(visited, (std::vector<QString>{QStringLiteral("/vault/") + QString::number(model->listed()[0].id),
                                             QStringLiteral("/vault/add"), QStringLiteral("go /settings")}));

    model->lockVault();
    EXPECT_TRUE(model->locked());
}

TEST_F(VaultScreensTest, SearchesAndReloadsChangeOnlyTheRowsThatChange)
{
    auto container = makeContainer(freshBundle());
    unlockedWith(*container, {entryOf(R"({"title":"github.com","username":"me","strength":"strong"})"),
                              entryOf(R"({"title":"bank","username":"other","strength":"weak"})"),
                              entryOf(R"({"title":"git.example","username":"x"})")});
    auto model = screen(*container);
    auto *rows = model->rows();
    ASSERT_EQ(rows->rowCount(), 3);
    const auto column = [&](int role) {
        QStringList out;
        for (int i = 0; i < rows->rowCount(); ++i)
            out << rows->index(i).data(role).toString();
        return out;
    };
    EXPECT_EQ(column(VaultEntryRow::SiteRole), (QStringList{"github.com", "bank", "git.example"}));
    EXPECT_EQ(column(VaultEntryRow::InitialRole), (QStringList{"G", "B", "G"}));
    // A stored "weak" is shown as "other" and a missing strength as "medium", so the page has to
    // deal with three values only.
    EXPECT_EQ(column(VaultEntryRow::StrengthRole), (QStringList{"strong", "other", "medium"}));
    // Only the last row of the card has no hairline under it.
    EXPECT_EQ(column(VaultEntryRow::LastRole), (QStringList{"false", "false", "true"}));

    // The spies are attached after the first load and count only what searches and reloads cause.
    // The reset spy is never cleared, so its final zero covers the searches too.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy notices(model.get(), &VaultScreenModel::changed);

    // A keystroke drops the rows that no longer match; the row that stays becomes the last.
    model->setSearch(QStringLiteral("git"));
    EXPECT_EQ(column(VaultEntryRow::SiteRole), (QStringList{"github.com", "git.example"}));
    EXPECT_EQ(column(VaultEntryRow::LastRole), (QStringList{"false", "true"}));
    // "git" matches github.com and git.example but not bank, so a single row leaves from the
    // middle and one signal is enough.
    EXPECT_EQ(removed.size(), 1);
    // The page's other lines are not told of a keystroke.
    EXPECT_EQ(notices.size(), 0);
    model->setSearch(QString());
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(column(VaultEntryRow::LastRole), (QStringList{"false", "false", "true"}));

    // A reload with the same entries changes no row.
    removed.clear();
    inserted.clear();
    changed.clear();
    container->invalidate(vaultItemsProvider);
    waitOrThrow(container->future(vaultItemsProvider));
    // The notice proves that the reload has reached the model. Without waiting for it, the zero
    // counts below could be read too early and would pass for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return model->status() == QStringLiteral("ready") && !notices.isEmpty(); }));
    EXPECT_EQ(removed.size() + inserted.size() + changed.size(), 0);
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(VaultScreensTest, UnreadableItemsAreCountedNotListed)
{
    const api::MobileAuthBundle bundle = freshBundle();
    auto container = makeContainer(bundle);
    unlockedWith(*container, {});
    // These items go in through the client, past the repository and its encryption. They are valid
    // base64 but were not made with the vault's key, so the back end stores them and decryption
    // fails. The token comes from the same bundle as the container, which puts them in the vault
    // that is open.
    for (int i = 0; i < 2; ++i)
        waitOrThrow(client->create(bundle.tokens.accessToken, QString::fromLatin1(QByteArray(40, 'g').toBase64()),
                                   QString::fromLatin1(QByteArray(12, 'n').toBase64())));
    container->invalidate(vaultItemsProvider);
    auto model = screen(*container);
    EXPECT_TRUE(waitUntil([&] { return model->unreadableShown(); }));
    EXPECT_EQ(model->title(), "Vault · 0");
    EXPECT_EQ(model->unreadableText(), "2 entries couldn't be decrypted");
    EXPECT_FALSE(model->healthShown());
    EXPECT_EQ(model->rows()->rowCount(), 0);
}

TEST_F(VaultScreensTest, LoadFailuresShowTheErrorState)
{
    auto container = makeContainer(freshBundle());
    // Queued before the screen exists, so that its first profile request meets the 403. It applies
    // once, and later profile requests succeed.
    backend->addFault({{"path", "/api/me/vault/profile"}, {"method", "GET"}, {"mode", "status"}, {"status", 403},
                       {"body", R"({"ok":false,"error":{"code":"forbidden","message":"no"}})"}, {"times", 1}});
    auto model = screen(*container);
    EXPECT_EQ(model->status(), "error");
    EXPECT_TRUE(model->errorForbidden());
    EXPECT_EQ(model->errorTitle(), "Couldn't load");
    EXPECT_EQ(model->errorBody(), "You don't have access to this. Check your plan or account.");

    unlockedWith(*container, {});
    // Added after unlockedWith(), which loads the list itself: an earlier fault would be used up
    // there and make waitOrThrow fail.
    backend->addFault({{"path", "/api/me/vault/items"}, {"method", "GET"}, {"mode", "status"}, {"status", 500},
                       {"body", R"({"ok":false,"error":{"code":"server","message":"no"}})"}, {"times", 1}});
    container->invalidate(vaultItemsProvider);
    EXPECT_TRUE(waitUntil([&] { return model->status() == QStringLiteral("error"); }));
    EXPECT_FALSE(model->errorForbidden());
    EXPECT_EQ(model->errorBody(), "Something went wrong on our side. Please try again later.");
}

TEST_F(VaultScreensTest, TheItemScreenCopiesOpensAndDeletes)
{
    auto container = makeContainer(freshBundle());
    // Shared pointers, because the opener is copied into the override. The test can still read the
    // opened addresses and switch the answer from outside.
    auto opened = std::make_shared<std::vector<QUrl>>();
    auto answer = std::make_shared<bool>(true);
    auto withOpener = makeContainer(freshBundle(), {vaultOpenUrlProvider.overrideWithValue(
                                                       OpenUrl([opened, answer](QUrl url) -> QCoro::Task<bool> {
                                                           opened->push_back(url);
                                                           co_return *answer;
                                                       }))});
    unlockedWith(*withOpener, {entryOf(R"({"title":"site","url":"site.example/login","username":"me","password":"pw"})"),
                               entryOf(R"({"title":"nodot","password":"x"})"),
                               entryOf(R"({"title":"mail","url":"mailto:me@example.com"})")});
    const VaultContents contents = waitOrThrow(withOpener->future(vaultItemsProvider));
    ASSERT_EQ(contents.entries.size(), 3);

    // Not in the list, or locked: not found.
    EXPECT_FALSE(VaultItemModel(*withOpener, navigation(), 999999).found());
    // The id is a real one, but this container was never unlocked, so the model has no list to
    // find it in.
    EXPECT_FALSE(VaultItemModel(*container, navigation(), contents.entries[0].id).found());

    VaultItemModel item(*withOpener, navigation(), contents.entries[0].id);
    ASSERT_TRUE(item.found());
    QSignalSpy toasts(&item, &VaultItemModel::toast);
    // The mask has a fixed 14 bullets although the password is "pw", so it gives no hint of the
    // length. Copying takes the real password even while it is masked.
    EXPECT_EQ(item.passwordText(), QString(14, QChar(0x2022)));
    item.copyPassword();
    EXPECT_EQ(clipboard->held, "pw");
    EXPECT_TRUE(clock.pending());
    item.togglePassword();
    EXPECT_EQ(item.passwordText(), "pw");
    EXPECT_EQ(item.texts()[QStringLiteral("togglePassword")], "Hide password");
    EXPECT_EQ(item.texts()[QStringLiteral("copyUsername")], "Copy username");
    item.openSite();
    EXPECT_TRUE(waitUntil([&] { return !opened->empty(); }));
    EXPECT_EQ(opened->back().toString(), "https://site.example/login");
    *answer = false;
    item.openSite();
    // One toast was already emitted by the steps above, so the refusal is the second and the last
    // one is read.
    EXPECT_TRUE(waitUntil([&] { return toasts.size() == 2; }));
    EXPECT_EQ(toasts.last()[0].toString(), "Couldn't open the website");

    VaultItemModel noDot(*withOpener, navigation(), contents.entries[1].id);
    EXPECT_FALSE(noDot.hasUrl());
    QSignalSpy noDotToasts(&noDot, &VaultItemModel::toast);
    noDot.openSite();
    ASSERT_EQ(noDotToasts.size(), 1);
    EXPECT_EQ(noDotToasts[0][0].toString(), "This entry has no website address");
    // This entry does have an address, but its scheme is not one the vault opens. It is refused
    // before the opener is called, so the toast is there without waiting.
    VaultItemModel mail(*withOpener, navigation(), contents.entries[2].id);
    QSignalSpy mailToasts(&mail, &VaultItemModel::toast);
    mail.openSite();
    ASSERT_EQ(mailToasts.size(), 1);
    EXPECT_EQ(mailToasts[0][0].toString(), "Couldn't open the website");

    // Deleting pops the screen; the entry is gone from the list.
    noDot.deleteEntry();
    EXPECT_TRUE(noDot.deleting());
    EXPECT_TRUE(waitUntil([&] { return !visited.empty(); }));
    EXPECT_EQ(visited.back(), "pop");
    EXPECT_EQ(waitOrThrow(withOpener->future(vaultItemsProvider)).entries.size(), 2);
    // The model follows the item list instead of holding a copy of its entry, so a deletion makes
    // found() turn false on a model that is still alive.
    EXPECT_TRUE(waitUntil([&] { return !noDot.found(); }));

    // A failed delete only re-enables the button.
    backend->addFault({{"path", "/api/me/vault/items/" + std::to_string(contents.entries[2].id)}, {"method", "DELETE"},
                       {"mode", "status"}, {"status", 500}, {"body", R"({"ok":false,"error":{"code":"x","message":"x"}})"},
                       {"times", 1}});
    // Emptied so that the check below can tell that a failed delete does not leave the screen.
    visited.clear();
    mail.deleteEntry();
    EXPECT_TRUE(waitUntil([&] { return !mail.deleting(); }));
    EXPECT_TRUE(visited.empty());
    EXPECT_TRUE(mail.found());
}

TEST_F(VaultScreensTest, SiteAddresses)
{
    const struct {
        const char *url;
        const char *opened;  // "" for none
    } cases[] = {
        {"github.com", "https://github.com"},
        {"  http://x.example/a  ", "http://x.example/a"},
        {"HTTPS://Y.example", "https://y.example"},
        {"mailto:me@example.com", ""},
        {"file:///etc/passwd", ""},
        {"javascript://x.example/%0aalert(1)", ""},
        {"", ""},
        {"https://", ""},
    };
    for (const auto &c : cases) {
        const std::optional<QUrl> uri = vaultSiteUri(QString::fromUtf8(c.url));
        EXPECT_EQ(uri ? uri->toString().toStdString() : std::string(), c.opened) << c.url;
    }
}

TEST_F(VaultScreensTest, TheAddScreenSavesWhatTheFieldsHold)
{
    auto container = makeContainer(freshBundle());
    unlockedWith(*container, {});
    VaultAddModel add(*container, navigation());
    const QRegularExpression generated(QStringLiteral("^[a-zA-Z0-9!#]{16}$"));
    EXPECT_TRUE(generated.match(add.password()).hasMatch()) << add.password().toStdString();
    EXPECT_EQ(add.strengthNote(), "● STRONG · 16 CHARS · GENERATED");
    // Any edit makes the password the user's own, so "GENERATED" goes while 16 + 1 = 17 characters
    // remain strong.
    add.setPassword(add.password() + QStringLiteral("x"));
    EXPECT_EQ(add.strengthNote(), "● STRONG · 17 CHARS");
    add.setPassword(QStringLiteral("12345678901"));
    EXPECT_EQ(add.strengthNote(), "● MEDIUM · 11 CHARS");
    EXPECT_FALSE(add.strong());
    QSignalSpy replaced(&add, &VaultAddModel::passwordReplaced);
    add.generate();
    EXPECT_EQ(replaced.size(), 1);
    EXPECT_EQ(add.strengthNote(), "● STRONG · 16 CHARS · GENERATED");

    // No website: nothing happens.
    add.save();
    EXPECT_FALSE(add.saving());

    add.setWebsite(QStringLiteral("  nodot  "));
    add.setUsername(QStringLiteral(" me "));
    // Eleven digits and a blank make 12 characters, which is strong; trimmed, it would be 11 and
    // medium. Website and user name do lose their blanks, and "nodot" contains no dot, so the
    // saved entry has a title but no url.
    add.setPassword(QStringLiteral("12345678901 "));
    add.save();
    EXPECT_TRUE(add.saving());
    EXPECT_TRUE(waitUntil([&] { return !visited.empty(); }));
    EXPECT_EQ(visited.back(), "pop");
    const VaultContents contents = waitOrThrow(container->future(vaultItemsProvider));
    ASSERT_EQ(contents.entries.size(), 1);
    EXPECT_EQ(contents.entries[0].data.dump(),
              R"({"title":"nodot","username":"me","password":"12345678901 ","strength":"strong"})");

    // Locked meanwhile: "Couldn't load", and the screen stays.
    VaultAddModel later(*container, navigation());
    EXPECT_TRUE(later.website().isEmpty()) << "a saved entry is no draft";
    later.setWebsite(QStringLiteral("a.example"));
    // An empty key is what locks the vault for the models. The add screen was built before this,
    // so the save has to notice the lock itself and keep what was typed.
    container->set(vaultKeyProvider, VaultKeyRef());
    QSignalSpy toasts(&later, &VaultAddModel::toast);
    visited.clear();
    later.save();
    EXPECT_TRUE(waitUntil([&] { return !later.saving(); }));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), "Couldn't load");
    EXPECT_TRUE(visited.empty());
    EXPECT_EQ(later.website(), "a.example");
}

TEST(VaultEntryRules, NewEntriesAndGeneratedPasswords)
{
    // With a dot in it the trimmed website serves as both title and url. An empty user name is
    // still written, and 11 characters stay just below strong.
    EXPECT_EQ(vaultNewEntry(QStringLiteral(" a.b "), QStringLiteral(""), QStringLiteral("12345678901")).dump(),
              R"({"title":"a.b","url":"a.b","username":"","password":"12345678901","strength":"medium"})");
    EXPECT_EQ(vaultPasswordStrength(QStringLiteral("123456789012")), "strong");
    // Each symbol is the random byte & 63.
    EXPECT_EQ(vaultGeneratePassword([](int count) {
                  QByteArray bytes;
                  for (int i = 0; i < count; ++i)
                      bytes.append(char(i * 17 + 60));
                  return bytes;
              }),
              "8nEVarIZevM3izQ7");
}

}  // namespace
