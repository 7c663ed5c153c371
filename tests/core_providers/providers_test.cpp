/*
 * Checks the provider container with synchronous providers: building, rebuilding, notifying,
 * disposal, overrides, notifiers and misuse. Builders record their runs in locals captured by
 * reference, which are declared before the container so that they are still there when its
 * destruction disposes of what is left. A change made by set or invalidate rebuilds a listened
 * provider within that call, while one without a listener waits for the next read. Subscriptions
 * are therefore kept in locals, since dropping one changes what gets rebuilt or disposed. The
 * include at the end brings in the moc output that Session needs, because its Q_OBJECT stands in a
 * source file.
 */
#include "core/providers/provider_signal.h"
#include "core/providers/providers.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace ostrel::core;

namespace {

// Tallies that builders and onDispose callbacks raise through a captured reference, so a test can
// tell a rebuild from a cached value.
struct Counts {
    int builds = 0;
    int disposals = 0;
};

// A service object that changes in place and says so by a signal.
class Session : public QObject {
    Q_OBJECT
public:
    // Emits even when the flag was already true. The test that signs in twice relies on this to
    // get a rebuild whose result is unchanged.
    void signIn() { m_signedIn = true; emit changed(); }
    bool signedIn() const { return m_signedIn; }
signals:
    void changed();

private:
    bool m_signedIn = false;
};

}  // namespace

TEST(ProviderContainer, BuildsLazilyOnceAndKeepsTheValue)
{
    Counts counts;
    const Provider service{"serviceProvider", [&counts](Ref &) {
                               ++counts.builds;
                               return std::make_shared<int>(5);
                           }};
    ProviderContainer container;
    EXPECT_FALSE(container.exists(service));
    auto first = container.read(service);
    // Comparing two shared pointers compares addresses, so this shows the same object was returned
    // and not a second one that also holds 5.
    EXPECT_EQ(first, container.read(service));
    EXPECT_EQ(*first, 5);
    EXPECT_EQ(counts.builds, 1);
    EXPECT_TRUE(container.exists(service));
}

TEST(ProviderContainer, AWatcherRebuildsWhenWhatItWatchesChanges)
{
    Counts counts;
    const StateProvider count{"countProvider", [](Ref &) { return 1; }};
    const Provider doubled{"doubledProvider", [&](Ref &ref) {
                               ++counts.builds;
                               return ref.watch(count) * 2;
                           }};
    ProviderContainer container;
    // Pairs of previous and next value. The previous one is optional because a listener called at
    // once has none.
    std::vector<std::pair<std::optional<int>, int>> heard;
    auto subscription = container.listen(doubled, [&](const std::optional<int> &previous, int next) {
        heard.emplace_back(previous, next);
    });
    EXPECT_EQ(container.read(doubled), 2);

    container.set(count, 3);
    // Nothing has read the provider since the set, so the second build was made inside set on
    // behalf of the listener.
    EXPECT_EQ(counts.builds, 2);
    EXPECT_EQ(container.read(doubled), 6);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, std::optional<int>(2));
    EXPECT_EQ(heard[0].second, 6);

    // Without a listener the rebuild waits for the next read.
    subscription.cancel();
    container.update(count, [](int value) { return value + 1; });
    EXPECT_EQ(counts.builds, 2);
    // The count went from 3 to 4, so this read makes the third build and gets 4 * 2 = 8. The
    // cancelled listener hears nothing of it.
    EXPECT_EQ(container.read(doubled), 8);
    EXPECT_EQ(counts.builds, 3);
    EXPECT_EQ(heard.size(), 1u);
}

TEST(ProviderContainer, AnEqualValueNotifiesNobodyUnlessTheProviderAlwaysNotifies)
{
    Counts parityBuilds;
    Counts labelBuilds;
    const StateProvider count{"countProvider", [](Ref &) { return 1; }};
    const Provider parity{"parityProvider", [&](Ref &ref) {
                              ++parityBuilds.builds;
                              return ref.watch(count) % 2;
                          }};
    const Provider label{"labelProvider", [&](Ref &ref) {
                             ++labelBuilds.builds;
                             return QString::number(ref.watch(parity));
                         }};
    // The only provider here that skips the comparison of old and new value.
    const StateProvider pulse{"pulseProvider", [](Ref &) { return 0; }, {.alwaysNotify = true}};
    ProviderContainer container;
    int countHeard = 0;
    int labelHeard = 0;
    int pulseHeard = 0;
    // A listener may take just the new value, or the previous and the new one as in the test
    // above.
    auto a = container.listen(count, [&](int) { ++countHeard; });
    auto b = container.listen(label, [&](const QString &) { ++labelHeard; });
    auto c = container.listen(pulse, [&](int) { ++pulseHeard; });

    // Setting 1 over 1 is no change, so it reaches neither the listener nor the parity build.
    container.set(count, 1);
    EXPECT_EQ(countHeard, 0);
    EXPECT_EQ(parityBuilds.builds, 1);

    // The parity is rebuilt and stays the same, so the label is not rebuilt.
    container.set(count, 3);
    // 1 and 3 differ, so the count notifies, but 1 % 2 and 3 % 2 are both 1 and the change ends at
    // the parity.
    EXPECT_EQ(countHeard, 1);
    EXPECT_EQ(parityBuilds.builds, 2);
    EXPECT_EQ(labelBuilds.builds, 1);
    EXPECT_EQ(labelHeard, 0);

    // Both sets repeat the value already there and still count as two notifications.
    container.set(pulse, 0);
    container.set(pulse, 0);
    EXPECT_EQ(pulseHeard, 2);
}

TEST(ProviderContainer, ADiamondRebuildsOnceWithConsistentValues)
{
    const StateProvider source{"sourceProvider", [](Ref &) { return 1; }};
    const Provider left{"leftProvider", [&](Ref &ref) { return ref.watch(source) + 1; }};
    const Provider right{"rightProvider", [&](Ref &ref) { return ref.watch(source) * 10; }};
    std::vector<std::pair<int, int>> seen;
    const Provider joined{"joinedProvider", [&](Ref &ref) {
                              // Records what each build saw of its two inputs, so that a build
                              // made with only one of them updated would leave a trace.
                              seen.emplace_back(ref.watch(left), ref.watch(right));
                              return seen.back().first + seen.back().second;
                          }};
    ProviderContainer container;
    std::vector<int> heard;
    auto subscription = container.listen(joined, [&](int value) { heard.push_back(value); });
    container.set(source, 2);
    // A pair such as {3, 10} would mean that joined ran after left was updated but before right
    // was. Only the pairs for source 1 and source 2 may appear, and the listener hears 3 + 20 = 23
    // once.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 10}, {3, 20}}));
    EXPECT_EQ(heard, std::vector<int>{23});
}

TEST(ProviderContainer, ReadTakesNoDependencyAndListenCanFireImmediately)
{
    Counts counts;
    const StateProvider count{"countProvider", [](Ref &) { return 1; }};
    const Provider snapshot{"snapshotProvider", [&](Ref &ref) {
                                ++counts.builds;
                                // read takes the value without subscribing to it, so the snapshot
                                // stays at 1 after the count becomes 2.
                                return ref.read(count);
                            }};
    ProviderContainer container;
    EXPECT_EQ(container.read(snapshot), 1);
    container.set(count, 2);
    EXPECT_EQ(container.read(snapshot), 1);
    EXPECT_EQ(counts.builds, 1);

    std::vector<std::pair<std::optional<int>, int>> heard;
    auto subscription = container.listen(count, [&](const std::optional<int> &previous, int next) {
        heard.emplace_back(previous, next);
    }, {.fireImmediately = true});
    container.set(count, 4);
    // The first pair comes from listen itself, which has no previous value to give; the second
    // comes from the set.
    EXPECT_EQ(heard, (std::vector<std::pair<std::optional<int>, int>>{{std::nullopt, 2}, {2, 4}}));
}

TEST(ProviderContainer, AutoDisposeProvidersLiveWhileUsedOrKeptAlive)
{
    Counts counts;
    // Kept outside the builder because the link has to be closed by the test, long after the build
    // that took it has returned.
    std::optional<KeepAliveLink> hold;
    bool holdWanted = false;
    const Provider screen{"screenProvider", [&](Ref &ref) {
                              ++counts.builds;
                              ref.onDispose([&] { ++counts.disposals; });
                              if (holdWanted)
                                  hold = ref.keepAlive();
                              // Returning the build number lets a read show which build it was
                              // answered from.
                              return counts.builds;
                          },
                          {.autoDispose = true}};
    ProviderContainer container;

    // A read alone does not keep it.
    EXPECT_EQ(container.read(screen), 1);
    // The read built the value, returned it and left no user behind, so the provider was disposed
    // before read came back to the test.
    EXPECT_FALSE(container.exists(screen));
    EXPECT_EQ(counts.disposals, 1);

    auto subscription = container.listen(screen, [](int) {});
    // Gives 2 and not 1: the first build is gone, and the listener started another.
    EXPECT_EQ(container.read(screen), 2);
    subscription.cancel();
    EXPECT_FALSE(container.exists(screen));
    EXPECT_EQ(counts.disposals, 2);

    // Has to be set before listening, because the builder looks at the flag only while it runs.
    holdWanted = true;
    subscription = container.listen(screen, [](int) {});
    subscription.cancel();
    EXPECT_TRUE(container.exists(screen));
    // Answered by the held build 3; a fourth build would have given 4.
    EXPECT_EQ(container.read(screen), 3);
    // The listener has already gone, so closing the link removes the last hold and the provider is
    // disposed within this call.
    hold->close();
    EXPECT_FALSE(container.exists(screen));
    EXPECT_EQ(counts.disposals, 3);
}

TEST(ProviderContainer, AnAutoDisposeDependencyGoesWhenItsLastWatcherStopsWatching)
{
    Counts counts;
    const Provider detail{"detailProvider", [&](Ref &ref) {
                              ref.onDispose([&] { ++counts.disposals; });
                              return 7;
                          },
                          {.autoDispose = true}};
    const StateProvider showDetail{"showDetailProvider", [](Ref &) { return true; }};
    // What page watches depends on the value of showDetail, so its dependencies have to be
    // gathered afresh by each build.
    const Provider page{"pageProvider", [&](Ref &ref) { return ref.watch(showDetail) ? ref.watch(detail) : 0; }};
    ProviderContainer container;
    auto subscription = container.listen(page, [](int) {});
    EXPECT_TRUE(container.exists(detail));
    // A rebuild that watches it again keeps it.
    container.invalidate(page);
    EXPECT_TRUE(container.exists(detail));
    // During the rebuild there is a moment when page has not watched detail again yet. Disposing
    // then would count 1 here, so the decision has to wait until the build is over.
    EXPECT_EQ(counts.disposals, 0);
    // The listener makes page rebuild at once. That build takes the other branch, never reaches
    // the watch of detail, and so leaves it without a watcher.
    container.set(showDetail, false);
    EXPECT_FALSE(container.exists(detail));
    EXPECT_EQ(counts.disposals, 1);
}

TEST(ProviderContainer, InvalidateEndsTheBuildAndRebuildsWhenNeeded)
{
    Counts counts;
    int next = 10;
    const Provider loaded{"loadedProvider", [&](Ref &ref) {
                              ++counts.builds;
                              ref.onDispose([&] { ++counts.disposals; });
                              return next;
                          }};
    ProviderContainer container;
    EXPECT_EQ(container.read(loaded), 10);
    next = 11;
    container.invalidate(loaded);
    // Disposal happens inside invalidate, the rebuild only at the next read: one disposal here,
    // but still one build.
    EXPECT_EQ(counts.disposals, 1);
    EXPECT_EQ(counts.builds, 1);
    EXPECT_EQ(container.read(loaded), 11);

    // Listened to, it rebuilds at once and tells the listener.
    std::vector<int> heard;
    // Listening to a value that is already built makes no build, so the count stays at 2 until the
    // next invalidate.
    auto subscription = container.listen(loaded, [&](int value) { heard.push_back(value); });
    next = 12;
    container.invalidate(loaded);
    EXPECT_EQ(counts.builds, 3);
    EXPECT_EQ(heard, std::vector<int>{12});
    next = 13;
    // refresh drops the old value and returns the new one in a single call, so it has to see the
    // 13 set just before.
    EXPECT_EQ(container.refresh(loaded), 13);
}

TEST(ProviderContainer, FamiliesKeepOneIndependentProviderPerArgument)
{
    Counts counts;
    const Family<QString, QString> greeting{"greetingProvider", [&](Ref &, const QString &name) {
                                                ++counts.builds;
                                                return QStringLiteral("hello ") + name;
                                            }};
    const StateFamily<std::optional<int>, QString> offlineSince{"offlineSinceProvider",
                                                                [](Ref &, const QString &) { return std::optional<int>{}; }};
    ProviderContainer container;
    EXPECT_EQ(container.read(greeting(QStringLiteral("ann"))), QStringLiteral("hello ann"));
    EXPECT_EQ(container.read(greeting(QStringLiteral("bob"))), QStringLiteral("hello bob"));
    EXPECT_EQ(container.read(greeting(QStringLiteral("ann"))), QStringLiteral("hello ann"));
    // Three reads but two arguments: the second read for ann is answered from the first.
    EXPECT_EQ(counts.builds, 2);
    // The name carries the argument, so that a message can tell the members of a family apart.
    EXPECT_EQ(greeting(QStringLiteral("ann")).name(), QStringLiteral("greetingProvider(ann)"));

    container.set(offlineSince(QStringLiteral("call")), std::optional<int>(9));
    EXPECT_EQ(container.read(offlineSince(QStringLiteral("call"))), std::optional<int>(9));
    // Setting the entry for call leaves the one for esim at its initial empty value.
    EXPECT_EQ(container.read(offlineSince(QStringLiteral("esim"))), std::nullopt);

    // Invalidating the family itself reaches both members built so far, so reading them again
    // takes the builds from 2 to 4.
    container.invalidate(greeting);
    container.read(greeting(QStringLiteral("ann")));
    container.read(greeting(QStringLiteral("bob")));
    EXPECT_EQ(counts.builds, 4);
}

TEST(ProviderContainer, OverridesReplaceValuesFactoriesAndFamilies)
{
    const Provider base{"baseProvider", [](Ref &) { return 1; }};
    const Provider client{"clientProvider", [](Ref &) { return QStringLiteral("default"); }};
    const Family<int, int> scaled{"scaledProvider", [](Ref &, int factor) { return factor; }};
    int overrideBuilds = 0;
    ProviderContainer container({
        base.overrideWithValue(40),
        client.overrideWith([&](Ref &ref) {
            ++overrideBuilds;
            return QStringLiteral("client on %1").arg(ref.watch(base));
        }),
        scaled.overrideWith([&](Ref &ref, int factor) { return factor * ref.watch(base); }),
        scaled(2).overrideWithValue(-2),
    });
    // Creating a container with overrides runs no factory; a replacement is built as lazily as the
    // original would be.
    EXPECT_EQ(overrideBuilds, 0);
    // The replacing factory gets a Ref of its own, and its watch sees the overridden base of 40
    // and not the default 1.
    EXPECT_EQ(container.read(client), QStringLiteral("client on 40"));
    EXPECT_EQ(container.read(client), QStringLiteral("client on 40"));
    EXPECT_EQ(overrideBuilds, 1);
    // 3 * 40 through the factory that replaces the whole family.
    EXPECT_EQ(container.read(scaled(3)), 120);
    // Argument 2 has an override of its own, which wins over that of the family; the family's
    // factory would have given 2 * 40 = 80.
    EXPECT_EQ(container.read(scaled(2)), -2);

    // Another container is not affected.
    ProviderContainer plain;
    // Overrides belong to the container they were given to. The provider objects are only keys and
    // descriptions shared by both.
    EXPECT_EQ(plain.read(client), QStringLiteral("default"));
}

TEST(ProviderContainer, AnOverrideOnlyProviderFailsWithoutItsOverride)
{
    const auto preferences = Provider<std::shared_ptr<int>>::overrideOnly("sharedPreferencesProvider");
    const Provider reader{"readerProvider", [&](Ref &ref) { return *ref.watch(preferences) + 1; }};
    ProviderContainer missing;
    // Caught by hand because the test looks at the error's contents, while EXPECT_THROW checks the
    // type alone.
    try {
        missing.read(preferences);
        // Without this a read that returned normally would skip the catch block and let these
        // checks pass unnoticed.
        FAIL() << "expected the unimplemented error";
    } catch (const UnimplementedProviderError &error) {
        EXPECT_EQ(error.providerName(), QStringLiteral("sharedPreferencesProvider"));
        EXPECT_STREQ(error.what(),
                     "sharedPreferencesProvider is unimplemented: override it when the provider container is created at start-up");
    }
    // The error raised while building the dependency passes through the builder that watches it
    // and keeps its type.
    EXPECT_THROW(missing.read(reader), UnimplementedProviderError);

    ProviderContainer started({preferences.overrideWithValue(std::make_shared<int>(41))});
    EXPECT_EQ(started.read(reader), 42);
}

namespace {

// A counter whose rebuild depends on its earlier state, which makes it visible whether object and
// state survive an invalidation.
class CounterNotifier : public Notifier<int> {
public:
    // Goes through setState so that listeners are told; the container is not involved on the
    // caller's side.
    void increment() { setState(state() + 1); }
    // Counts the builds of this one object, so 2 means that build ran again on it and not on a
    // replacement.
    int builds = 0;

protected:
    int build(Ref &) override
    {
        // stateOrNull gives nothing on the first build, so the counter starts at 0. After two
        // increments a rebuild finds 2 and starts from 20.
        ++builds;
        // A rebuild starts from the last state.
        return stateOrNull() ? *stateOrNull() * 10 : 0;
    }
};

}  // namespace

TEST(ProviderContainer, NotifiersKeepTheirObjectAcrossRebuildsAndStopWhenDisposed)
{
    const NotifierProvider<CounterNotifier> counter{"counterProvider"};
    const NotifierProvider<CounterNotifier> screenCounter{"screenCounterProvider", {.autoDispose = true}};
    ProviderContainer container;
    std::vector<int> heard;
    auto subscription = container.listen(counter, [&](int value) { heard.push_back(value); });
    auto notifier = container.notifier(counter);
    notifier->increment();
    notifier->increment();
    EXPECT_EQ(container.read(counter), 2);
    container.invalidate(counter);
    // Invalidating reruns build on the existing object, so code that holds the notifier can go on
    // using it.
    EXPECT_EQ(container.notifier(counter), notifier);
    EXPECT_EQ(notifier->builds, 2);
    // 1 and 2 come from the increments and 20 from the rebuild. The initial 0 is not a change and
    // is not heard.
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 20}));

    auto screen = container.listen(screenCounter, [](int) {});
    auto screenNotifier = container.notifier(screenCounter);
    EXPECT_TRUE(screenNotifier->mounted());
    // Ends the only use of an autoDispose provider, so its notifier is unmounted within this call.
    screen.cancel();
    EXPECT_FALSE(screenNotifier->mounted());
    screenNotifier->increment();  // reaches nobody, harmlessly
    // After disposal a new object is made, unlike after the invalidation above, where the old one
    // stayed.
    EXPECT_NE(container.notifier(screenCounter), screenNotifier);
}

TEST(ProviderContainer, AServiceThatChangesInPlaceNotifiesThroughItsSignal)
{
    const Provider session{"sessionProvider", [](Ref &ref) {
                               auto created = std::make_shared<Session>();
                               // Signing in leaves the pointer the same, so comparing old and new
                               // value would find no change. The signal has to announce it.
                               ref.notifyOn(created.get(), &Session::changed);
                               return created;
                           }};
    Counts counts;
    const Provider signedIn{"signedInProvider", [&](Ref &ref) {
                                ++counts.builds;
                                return ref.watch(session)->signedIn();
                            }};
    ProviderContainer container;
    std::vector<bool> heard;
    auto subscription = container.listen(signedIn, [&](bool value) { heard.push_back(value); });
    container.read(session)->signIn();
    container.read(session)->signIn();
    // One build at the start and one for each emission. The second emission yields true again, so
    // it costs a build but the listener hears true once.
    EXPECT_EQ(counts.builds, 3);
    EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST(ProviderContainer, ARefIsDeadOnceItsBuildIsOver)
{
    std::optional<Ref> kept;
    const StateProvider count{"countProvider", [](Ref &) { return 1; }};
    const Provider holder{"holderProvider", [&](Ref &ref) {
                              // Copies the Ref out of the build, which is what a callback or a
                              // stored member would do.
                              kept = ref;
                              return ref.watch(count);
                          }};
    ProviderContainer container;
    container.read(holder);
    // The end of the builder function does not end the Ref: it stays mounted until that build is
    // replaced or disposed.
    EXPECT_TRUE(kept->mounted());
    // Copied now because the rebuild below assigns a new Ref to kept, and the old one would be
    // lost.
    auto stale = *kept;
    container.set(count, 2);
    // Without a listener the set alone rebuilds nothing; this read does, and with that the first
    // build's Ref expires.
    container.read(holder);
    EXPECT_FALSE(stale.mounted());
    // A read through an expired Ref throws and can be caught, whereas a late watch stops the
    // program, as the next test shows.
    EXPECT_THROW(stale.read(count), ProviderDisposedError);
}

// A watch after the build has finished is a fault in the code that made it: a callback, a
// timer or a coroutine that resumed would rebuild the provider under itself. It stops the
// program, naming both providers, wherever it happens, so that no event loop or detached
// coroutine swallows it.
TEST(ProviderContainerDeathTest, AWatchAfterTheBuildStopsTheProgramNamingBothProviders)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    enum class From { TheBuildsRef, AListener, ATimer };
    for (const From from : {From::TheBuildsRef, From::AListener, From::ATimer}) {
        // Names the failing case by its position in the enum, since the three share one
        // EXPECT_DEATH.
        SCOPED_TRACE(int(from));
        // The whole setup sits in the lambda because a death check runs it in a child process; the
        // test's own process never executes it.
        const auto lateWatch = [from] {
            std::optional<Ref> kept;
            const StateProvider source{"sourceProvider", [](Ref &) { return 1; }};
            const StateProvider other{"otherProvider", [](Ref &) { return 5; }};
            const Provider holder{"holderProvider", [&](Ref &ref) {
                                      kept = ref;
                                      // The listener copies ref because the builder's parameter is
                                      // a reference that is no longer valid for it once the build
                                      // has returned. The other provider may be captured by
                                      // reference, as it is declared before the container.
                                      if (from == From::AListener)
                                          ref.listen(source, [ref, &other](int) { ref.watch(other); });
                                      // A read and not a watch, so that setting the source reaches
                                      // the listener without making the holder itself rebuild.
                                      return ref.read(source);
                                  }};
            ProviderContainer container;
            auto subscription = container.listen(holder, [](int) {});
            switch (from) {
            case From::TheBuildsRef:
                kept->watch(other);
                break;
            case From::AListener:
                container.set(source, 2);
                break;
            case From::ATimer: {
                // Lets the loop below end if the watch should return, so that the death check
                // fails instead of hanging.
                bool ran = false;
                QTimer::singleShot(0, [&] {
                    kept->watch(other);
                    ran = true;
                });
                while (!ran)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                break;
            }
            }
        };
        // The provider whose build is over comes first in the message, the one it tried to watch
        // second.
        EXPECT_DEATH(lateWatch(), "holderProvider watched otherProvider after its build had finished");
    }
}

TEST(ProviderContainer, ACircleOfWatchesFailsInsteadOfLooping)
{
    // A pointer is needed because ping has to refer to pong before pong exists. It is set before
    // the first read, and no builder runs earlier than that.
    const Provider<int> *other = nullptr;
    const Provider<int> ping{"pingProvider", [&](Ref &ref) { return ref.watch(*other) + 1; }};
    const Provider<int> pong{"pongProvider", [&](Ref &ref) { return ref.watch(ping) + 1; }};
    other = &pong;
    ProviderContainer container;
    // Building pong asks for ping, which asks for pong while that is still being built. The error
    // is raised there and passes out through both builders.
    EXPECT_THROW(container.read(pong), CircularDependencyError);
}

TEST(ProviderContainer, ListenersAndSubscriptionsMayOutliveTheContainer)
{
    const StateProvider count{"countProvider", [](Ref &) { return 1; }};
    // The optional lets the test destroy the container and create a new one at chosen moments.
    std::optional<ProviderContainer> container(std::in_place);
    auto subscription = container->listen(count, [](int) {});
    container.reset();
    // The container is already gone, so cancelling must do without it and still leave the
    // subscription inactive.
    subscription.cancel();
    EXPECT_FALSE(subscription.active());

    // A listener may even destroy its container.
    container.emplace();
    // The reset runs while set is still on the stack, so after this listener returns, the
    // notifying code must not rely on the container still existing.
    auto closer = container->listen(count, [&](int) { container.reset(); });
    container->set(count, 2);
    EXPECT_FALSE(container.has_value());
}

TEST(ProviderContainer, AThrowingListenerDoesNotStopTheOthers)
{
    const StateProvider count{"countProvider", [](Ref &) { return 1; }};
    ProviderContainer container;
    std::vector<int> heard;
    auto failing = container.listen(count, [](int) { throw std::runtime_error("listener failed"); });
    auto working = container.listen(count, [&](int value) { heard.push_back(value); });
    // The exception does not come out of set: the other listener is called and the new value
    // stays.
    container.set(count, 2);
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_EQ(container.read(count), 2);
}

TEST(ProviderSignal, EmitsChangedWhenATrackedProviderChanges)
{
    const StateProvider count{"countProvider", [](Ref &) { return 1; }};
    // Never changes; it is here to show that tracking counts as use of an autoDispose provider.
    const Provider screen{"screenProvider", [](Ref &) { return 0; }, {.autoDispose = true}};
    ProviderContainer container;
    // Created with new so that its destruction is a step of the test.
    auto *watch = new ProviderSignal;
    watch->track(container, count);
    watch->track(container, screen);
    QSignalSpy spy(watch, &ProviderSignal::changed);
    container.set(count, 2);
    // Repeats the value, so changed is not emitted again and the spy stays at 1.
    container.set(count, 2);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(container.exists(screen));
    // Destroying the signal object ends its tracking, and the screen provider loses its only user.
    delete watch;
    EXPECT_FALSE(container.exists(screen));
}

#include "providers_test.moc"
