/*
 * Drives the presentation models of the calling feature against a test backend and checks what
 * they show, what they request and where they navigate. The fixture tests build a provider
 * container and sign in, then create a model on it with a recording platform; most of them poll
 * with waitUntil, because state arrives asynchronously. What the models did is read back from
 * three places: PlatformLog for toasts, moves and confirmations, AudioLog for playback, and
 * callRequests for the traffic the backend saw. PlatformLog also carries hand-driven timers, so
 * delays in the keypad are stepped and not slept through. The plain TEST cases check free
 * functions and need no container.
 */
#include "call_screens_support.h"
#include "fake_audio_player.h"

#include "features/call/presentation/call_add_sheet_model.h"
#include "features/call/presentation/call_in_call_model.h"
#include "features/call/presentation/call_keypad_model.h"
#include "features/call/application/call_voice.h"
#include "test_voice_channel.h"
#include "features/call/presentation/call_numbers_model.h"
#include "features/call/presentation/call_person_model.h"
#include "features/call/presentation/call_sms_thread_model.h"
#include "features/call/presentation/call_voicemail_model.h"

#include <QCryptographicHash>
#include "l10n/country_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <algorithm>

namespace ostrel::call::test {
namespace {

using namespace std::chrono_literals;

// The two logs are shared pointers, so they outlive the models and players that write to them. A
// test can therefore destroy a model and still check what its teardown recorded.
class CallScreensTest : public CallBackendTest {
protected:
    std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
    std::shared_ptr<AudioLog> audio = std::make_shared<AudioLog>();
    QTemporaryDir directory;
    // Not owned here. It is null until the player factory has run, and it must not be used once
    // the model that holds the player is gone.
    FakeAudioPlayer *player = nullptr;
    // Read through the captured fixture each time a player is asked for, so setting it takes
    // effect on the next request even if the container already exists.
    bool withoutPlayer = false;
    // Filled in by lineContainer. Tests that change the account's data with replaceLine need it,
    // so they must build the container first.
    QString email;

    // Builds a signed-in container whose voicemail files and audio player are under the test's
    // control. The directory and the player factory are overridden before anything reads them, so
    // no model can pick up the real ones.
    std::unique_ptr<core::ProviderContainer> lineContainer()
    {
        CallVoicemailIo io;
        // Recordings go to the fixture's temporary directory, which starts empty; filesInDirectory
        // can then show exactly what a model left behind.
        io.directory = [path = directory.path()]() -> QCoro::Task<QString> { co_return path; };
        io.newPlayer = [this]() -> std::unique_ptr<CallAudioPlayer> {
            if (withoutPlayer)
                return nullptr;  // the media module could not be loaded
            auto made = std::make_unique<FakeAudioPlayer>(audio);
            // Keeps a plain pointer before ownership moves to the caller, so that the test can
            // report positions and endings as the audio backend would.
            player = made.get();
            return made;
        };
        auto container = makeCallContainer({callVoicemailIoProvider.overrideWithValue(io)});
        email = signIn(*container).email;
        return container;
    }
    QStringList filesInDirectory() const { return QDir(directory.path()).entryList(QDir::Files); }
    // Counts the download requests recorded for one voicemail. Tests use it to tell a replay from
    // the kept file from a second download.
    std::size_t audioRequests(const std::string &id) { return callRequests("/voicemails/" + id + "/audio").size(); }
};

// An id of at most 64 letters, digits, hyphens or underscores appears in the name as it is. Other
// ids are replaced by their SHA-256 in hex, so that an id from the server cannot steer the path:
// "../../x" becomes "vm-", 64 hex digits and ".mp3".
TEST(CallVoicemailFiles, NamesNeverCarryAPath)
{
    const QString hashed = QStringLiteral("vm-") +
                           QString::fromLatin1(QCryptographicHash::hash("../../x", QCryptographicHash::Sha256).toHex()) +
                           QStringLiteral(".mp3");
    struct Case {
        QString id;
        QString name;
    } cases[] = {
        {"vm_ada", "vm-vm_ada.mp3"},
        {"A-9_z", "vm-A-9_z.mp3"},
        {QString(64, 'a'), "vm-" + QString(64, 'a') + ".mp3"},
        {"../../x", hashed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(callVoicemailFileName(c.id), c.name) << c.id.toStdString();
    // Each of these breaks the rule in one way: one character too long, a separator, dots, a
    // control character or nothing at all. "ok\n" is there because a pattern ending in $ also
    // matches before a final newline and would let it through.
    for (const QString &odd : {QString(65, 'a'), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral(".."),
                               QStringLiteral("a\nb"), QStringLiteral("ok\n"), QString(QChar(0)), QString()}) {
        const QString name = callVoicemailFileName(odd);
        // "vm-" is 3 characters, a SHA-256 in hex is 64 and ".mp3" is 4, so a hashed name is 71
        // characters whatever the id was.
        EXPECT_EQ(name.size(), 3 + 64 + 4) << odd.toStdString();
        EXPECT_FALSE(name.contains('/') || name.contains('\\') || name.contains(QChar(0)) || name.contains(".."));
    }
    // The full path is the directory plus the hashed name, so the result stays directly inside
    // /tmp/run.
    EXPECT_EQ(callVoicemailFilePath("/tmp/run", "../../x"), "/tmp/run/" + hashed);
}

// The rates go round 1, 1.5, 2 and back to 1, and a value outside the cycle, such as 0.7, returns
// to 1. Exact comparison works because 1, 1.5 and 2 have exact binary forms.
TEST(CallVoicemailFiles, RateCycle)
{
    EXPECT_EQ(callNextRate(1.0), 1.5);
    EXPECT_EQ(callNextRate(1.5), 2.0);
    EXPECT_EQ(callNextRate(2.0), 1.0);
    EXPECT_EQ(callNextRate(0.7), 1.0);
    EXPECT_EQ(callRateText(1.0), "1×");
    EXPECT_EQ(callRateText(1.5), "1.5×");
    EXPECT_EQ(callRateText(2.0), "2×");
}

// Follows one recording through play, pause, resume, finish and replay, then destroys the model.
// The order matters, since each step starts from the position, rate and file the step before it
// left.
TEST_F(CallScreensTest, VoicemailDownloadsOnceResumesAndCleansUp)
{
    auto container = lineContainer();
    auto model = std::make_unique<CallVoicemailModel>(*container, recordingPlatform(log), QStringLiteral("vm_ada"));
    ASSERT_TRUE(waitUntil([&] { return model->state() == "ready" && model->player().value("playEnabled").toBool(); }));
    EXPECT_EQ(model->body().value("name"), "Ada Lovelace");
    // Opening it marks it read.
    ASSERT_TRUE(waitUntil([&] { return callRequests("/voicemails/vm_ada/read").size() == 1; }));

    model->toggle();
    ASSERT_TRUE(waitUntil([&] { return !audio->plays.empty(); }));
    const QString file = QDir(directory.path()).filePath("vm-vm_ada.mp3");
    // The logged pair is the file and the start position in milliseconds; a first play starts at
    // 0.
    EXPECT_EQ(audio->plays.back(), std::make_pair(file, qint64(0)));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(audio->rates, std::vector<double>({1.0}));
    // The fake does not move by itself, so the test reports what a real player would. 1500 ms
    // shows as "0:01" because the display cuts to whole seconds.
    player->reportPlaying(true);
    player->reportPosition(1500);
    EXPECT_EQ(model->player().value("position"), "0:01");
    EXPECT_EQ(model->player().value("playLabel"), "Pause");

    model->toggle();
    ASSERT_TRUE(waitUntil([&] { return audio->pauses == 1; }));
    player->reportPlaying(false);
    // The rate cycles while paused and applies at the next play.
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        model->cycleRate();
        shown.append(model->player().value("rate").toString());
    }
    EXPECT_EQ(shown, QStringList({"1.5×", "2×", "1×"}));
    // A fourth step leaves the rate at 1.5, so the next play can be told apart from one at the
    // default rate. The log still holds a single rate, which shows that nothing reached the player
    // while it was paused.
    model->cycleRate();
    EXPECT_EQ(audio->rates.size(), 1u);

    // Play after a pause goes on where it paused, from the same file.
    model->toggle();
    ASSERT_TRUE(waitUntil([&] { return audio->plays.size() == 2; }));
    EXPECT_EQ(audio->plays.back(), std::make_pair(file, qint64(1500)));
    EXPECT_EQ(audio->rates.back(), 1.5);
    player->reportPlaying(true);
    // A finished recording starts again from the beginning.
    player->reportPosition(12000);
    // The position was moved to 12000 just before the end. A model that simply resumed from the
    // last position would log 12000 for the next play and not 0.
    player->reportFinished();
    model->toggle();
    ASSERT_TRUE(waitUntil([&] { return audio->plays.size() == 3; }));
    EXPECT_EQ(audio->plays.back().second, 0);
    // Three plays, but a single download: the later ones used the file on disk.
    EXPECT_EQ(audioRequests("vm_ada"), 1u);
    EXPECT_TRUE(log->toasts.empty());

    // Destroying the model removes the downloaded file and disposes of the player. From here on
    // the fixture's player pointer must not be used; the audio log is still valid.
    model.reset();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(audio->disposed, 1);
}

// The demo recording lasts as long as its voicemail is listed and is not silent, so that a
// pause and a resume can be heard.
TEST_F(CallScreensTest, TheDemoRecordingIsAsLongAsItsListing)
{
    auto container = lineContainer();
    const auto voicemail = waitOrThrow(container->future(voicemailProvider(QStringLiteral("vm_ada"))));
    ASSERT_TRUE(voicemail);
    const QString file = QDir(directory.path()).filePath(QStringLiteral("demo.wav"));
    waitOrThrow(container->read(callUiActionsProvider)->voicemailAudioTo(QStringLiteral("vm_ada"), file));
    QFile wav(file);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // A plain WAV header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the data
    // chunk's head. The check is fatal because the reads below go up to offset 40 plus 4 bytes.
    ASSERT_GE(bytes.size(), 44);
    // Bytes 4 to 7 hold the file size, which varies with the length, so the comparison skips them.
    ASSERT_TRUE(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt ") << bytes.left(16).toHex().toStdString();
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    EXPECT_EQ(u16(20), 1);   // PCM
    EXPECT_EQ(u16(34), 16);  // bits a sample
    ASSERT_EQ(bytes.mid(36, 4), "data");
    // Offset 40 holds the number of data bytes and offset 28 the bytes per second. For example,
    // 192000 bytes at 16000 a second last 12 seconds.
    const double seconds = double(u32(40)) / u32(28);
    EXPECT_NEAR(seconds, double(voicemail->duration.count()), 0.5);
    // Sound at the start of each second, quiet between.
    const int rate = int(u32(24));
    // Returns the loudest sample in the 20 ms that start at the given second. Sample n lies at
    // byte 44 + 2n, which takes the recording to be mono: at 8000 samples a second, 5.1 s is
    // sample 40800, at byte 81644. The raw 16 bits are cast to signed and then widened to int, so
    // that abs can also take -32768.
    const auto level = [&](double at) {
        int loudest = 0;
        for (int i = 0; i < rate / 50; ++i)
            loudest = std::max(loudest, std::abs(int(qint16(u16(44 + 2 * (int(at * rate) + i))))));
        return loudest;
    };
    // Checks the start, middle and end of the recording. The last window ends at 11.62 s, so the
    // recording has to be longer than that.
    for (int second : {0, 5, 11}) {
        EXPECT_GT(level(second + 0.1), 5000) << second;
        EXPECT_LT(level(second + 0.6), 100) << second;
    }
}

TEST_F(CallScreensTest, VoicemailLeftMidDownloadAndWithoutARecording)
{
    auto container = lineContainer();
    // Holds back the start of the answer for 800 ms, once, which leaves time to destroy the model
    // while the download is under way.
    callFault("/voicemails/vm_ada/audio", {{"mode", "delay_head"}, {"ms", 800}, {"times", 1}});
    auto model = std::make_unique<CallVoicemailModel>(*container, recordingPlatform(log), QStringLiteral("vm_ada"));
    ASSERT_TRUE(waitUntil([&] { return model->player().value("playEnabled").toBool(); }));
    model->toggle();
    // Checked without waiting: toggle marks the download before it returns, and Play goes off with
    // it, so a second press cannot start another one.
    EXPECT_TRUE(model->downloading());
    EXPECT_FALSE(model->player().value("playEnabled").toBool());
    model.reset();
    // Waits well past the 800 ms delay. A late answer that still wrote a file, showed a toast or
    // started playing would have done so by now.
    QTest::qWait(1500);
    EXPECT_TRUE(filesInDirectory().isEmpty()) << filesInDirectory().join(',').toStdString();
    EXPECT_TRUE(log->toasts.empty());
    EXPECT_TRUE(audio->plays.empty());

    // The older voicemail has no recording yet: the toast says so and play can be tried again.
    const int bumps = container->read(callRefreshProvider);
    auto old = std::make_unique<CallVoicemailModel>(*container, recordingPlatform(log), QStringLiteral("vm_old"));
    ASSERT_TRUE(waitUntil([&] { return old->player().value("playEnabled").toBool(); }));
    old->toggle();
    ASSERT_TRUE(waitUntil([&] { return !log->toasts.empty(); }));
    EXPECT_EQ(log->toasts.back(), "error: The recording isn't ready yet.");
    EXPECT_FALSE(old->downloading());
    EXPECT_FALSE(old->file().has_value());
    EXPECT_TRUE(filesInDirectory().isEmpty());
    // Opening it marked it read; that and the reload it starts end before the line goes.
    ASSERT_TRUE(waitUntil([&] {
        return container->read(callRefreshProvider) > bumps &&
               !container->read(voicemailProvider(QStringLiteral("vm_old"))).isLoading();
    }));
}

// A recording the player cannot decode, or no player at all: the friendly error, Play again,
// and the downloaded file kept for the next try.
TEST_F(CallScreensTest, VoicemailThatCannotPlaySaysSoAndShowsPlay)
{
    // Served with status 200, so the download itself succeeds and the failure comes only when the
    // file is played.
    const std::string undecodable = "<html>not a recording</html>";
    struct Case {
        const char *name;
        bool withPlayer;
    };
    for (const Case c : {Case{"undecodable", true}, Case{"no player", false}}) {
        callFault("/voicemails/vm_ada/audio", {{"mode", "status"}, {"status", 200}, {"body", undecodable}, {"times", 1}});
        withoutPlayer = !c.withPlayer;
        auto container = lineContainer();
        // Both passes share one log. Without clearing it, the first pass's toasts would end the
        // second pass's wait at once.
        log->toasts.clear();
        auto model = std::make_unique<CallVoicemailModel>(*container, recordingPlatform(log), QStringLiteral("vm_ada"));
        ASSERT_TRUE(waitUntil([&] { return model->player().value("playEnabled").toBool(); })) << c.name;
        model->toggle();
        ASSERT_TRUE(waitUntil([&] { return !log->toasts.empty(); })) << c.name;
        // Compares the whole list, so a second toast for the same failure would also fail the
        // test.
        EXPECT_EQ(log->toasts, std::vector<QString>{"error: Something went wrong. Please try again."}) << c.name;
        EXPECT_EQ(model->player().value("playLabel"), "Play") << c.name;
        EXPECT_FALSE(model->isPlaying()) << c.name;
        ASSERT_TRUE(model->file().has_value()) << c.name;
        EXPECT_TRUE(QFile::exists(*model->file())) << c.name;

        // The next play uses the kept file and fails the same way, without a new download.
        const std::size_t downloads = audioRequests("vm_ada");
        model->toggle();
        ASSERT_TRUE(waitUntil([&] { return log->toasts.size() == 2; })) << c.name;
        EXPECT_EQ(audioRequests("vm_ada"), downloads) << c.name;
        EXPECT_EQ(model->player().value("playLabel"), "Play") << c.name;
    }
}

TEST_F(CallScreensTest, VoicemailTextBackAndDelete)
{
    auto container = lineContainer();
    auto model = std::make_unique<CallVoicemailModel>(*container, recordingPlatform(log), QStringLiteral("vm_ada"));
    ASSERT_TRUE(waitUntil([&] { return model->actions().value("textEnabled").toBool(); }));
    EXPECT_FALSE(model->actions().value("callBackEnabled").toBool());
    model->textBack();
    // The plus is sent as %2B because a bare plus in a query may be read as a space.
    EXPECT_EQ(log->lastMove(), "push /call/sms/new?to=%2B14155550199");

    log->confirmAnswer = false;
    model->remove();
    ASSERT_TRUE(waitUntil([&] { return log->confirmations.size() == 1; }));
    // Reading and deleting a voicemail use the same path, so the method has to be looked at. After
    // a declined confirmation the latest request, if there is one, must not be a DELETE.
    EXPECT_TRUE(callRequests("/voicemails/vm_ada").empty() ||
                callRequests("/voicemails/vm_ada").back().value("method", std::string()) != "DELETE");
    log->confirmAnswer = true;
    // With no page to go back to, the model must go to the voicemail tab instead of popping.
    log->canPop = false;
    model->remove();
    ASSERT_TRUE(waitUntil([&] { return !log->toasts.empty(); }));
    EXPECT_EQ(log->toasts.back(), "success: Voicemail deleted.");
    EXPECT_EQ(log->lastMove(), "go /call?tab=voicemail");
    // The model is still alive after the delete, and its reload finds nothing.
    ASSERT_TRUE(waitUntil([&] { return model->state() == "notFound"; }));
}

TEST_F(CallScreensTest, ConversationSendMarkReadAndNewThread)
{
    auto container = lineContainer();
    auto thread = std::make_unique<CallSmsThreadModel>(*container, recordingPlatform(log), QStringLiteral("th_ada"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] {
        // The sender and the price arrive separately from the messages, so all three are awaited
        // before the checks below.
        return thread->state() == "ready" && thread->composer().value("fromShown").toBool() &&
               !thread->composer().value("price").toString().isEmpty();
    }));
    EXPECT_EQ(thread->header().value("title"), "Ada Lovelace");
    EXPECT_EQ(thread->header().value("subtitle"), "+1 415-555-0199");
    ASSERT_TRUE(waitUntil([&] { return callRequests("/threads/th_ada/read").size() == 1; }));
    // Messages apart from their day separators: the seeded ones lie minutes back, which can be
    // yesterday just after midnight.
    const auto messageCount = [](const QVariantList &list) {
        return std::count_if(list.begin(), list.end(), [](const QVariant &bubble) { return bubble.toMap().value("kind") != "day"; });
    };
    const QVariantList bubbles = thread->bubbleItems();
    ASSERT_EQ(messageCount(bubbles), 3);
    EXPECT_EQ(bubbles.at(0).toMap().value("kind"), "day");
    EXPECT_EQ(thread->composer().value("price"), "$0.01 per message");  // a +1 destination: the wallet's price

    // Blank text does not enable send. Spaces around real text are allowed while typing and are
    // cut only from the message that goes out.
    thread->setText(QStringLiteral("   "));
    EXPECT_FALSE(thread->sendEnabled());
    thread->setText(QStringLiteral("  On the way  "));
    EXPECT_TRUE(thread->sendEnabled());
    thread->send();
    ASSERT_TRUE(waitUntil([&] { return thread->text().isEmpty() && thread->sendEnabled() == false && messageCount(thread->bubbleItems()) == 4; }));
    std::string sent;
    // Loading the messages uses the same path, so only the POST entries count; the last one is
    // kept.
    for (const json &entry : callRequests("/threads/th_ada/messages")) {
        if (entry.value("method", std::string()) == "POST")
            sent = entry.value("body", std::string());
    }
    EXPECT_EQ(json::parse(sent, nullptr, false).value("body", std::string()), "On the way");

    // A failed send keeps the text and tells why.
    callAnswer("/threads/th_ada/messages", 402, R"({"error":{"code":"insufficient_balance","details":{}}})");
    thread->setText(QStringLiteral("again"));
    thread->send();
    ASSERT_TRUE(waitUntil([&] { return !log->toasts.empty(); }));
    EXPECT_EQ(log->toasts.back(), "error: Your balance is too low. Top up to continue.");
    EXPECT_EQ(thread->text(), "again");

    // A new conversation abroad is priced by its destination and becomes the server's thread.
    auto fresh = std::make_unique<CallSmsThreadModel>(*container, recordingPlatform(log), QStringLiteral("new"),
                                                      QStringLiteral("+447700900999"));
    // Known at once, since a new conversation has nothing to load before it can be written in.
    EXPECT_EQ(fresh->state(), "new");
    ASSERT_TRUE(waitUntil([&] { return fresh->composer().value("price").toString().contains("per message · "); }));
    // Only the price is compared; the rest of the line is left out of the check.
    EXPECT_EQ(fresh->composer().value("price").toString().left(6), "$0.05 ");
    fresh->setText(QStringLiteral("Hello"));
    fresh->send();
    ASSERT_TRUE(waitUntil([&] { return log->lastMove().startsWith("push /call/sms/th_"); }));
    // The pop comes before the push, so going back from the server's thread does not return to the
    // empty new one.
    EXPECT_EQ(log->moves.at(log->moves.size() - 2), "pop");

    // A new conversation without a number has no destination, so it ends as not found without
    // waiting for a request.
    auto missing = std::make_unique<CallSmsThreadModel>(*container, recordingPlatform(log), QStringLiteral("new"), std::nullopt);
    EXPECT_EQ(missing->state(), "notFound");
}

TEST_F(CallScreensTest, ConversationCoverAndRefusal)
{
    auto container = lineContainer();
    // A refused destination disables send and says why.
    auto refused = std::make_unique<CallSmsThreadModel>(*container, recordingPlatform(log), QStringLiteral("new"),
                                                        QStringLiteral("+5355512345"));
    // Text is set first, so that the refusal, and not an empty message, is what keeps send off.
    refused->setText(QStringLiteral("hi"));
    ASSERT_TRUE(waitUntil([&] { return !refused->composer().value("refusal").toString().isEmpty(); }));
    EXPECT_EQ(refused->composer().value("refusal"), "This country isn't supported yet.");
    EXPECT_FALSE(refused->sendEnabled());

    // A wallet with money, no debt and no SMS price does not block a message.
    CallWallet noPrice{.loaded = true, .balanceMicros = 5000000};
    EXPECT_TRUE(callWalletCovers(noPrice, std::nullopt));
    // A single micro of debt blocks the message, even with 5000000 on the balance.
    noPrice.debtMicros = 1;
    EXPECT_FALSE(callWalletCovers(noPrice, std::nullopt));
    EXPECT_FALSE(callWalletCovers(CallWallet{.loaded = true, .balanceMicros = 0}, std::nullopt));
    // One micro short of the price is not enough: 9999 against 10000.
    EXPECT_FALSE(callWalletCovers(CallWallet{.loaded = true, .balanceMicros = 9999, .smsPriceMicros = 10000}, 10000));
}

// The timers here are moved by hand, so the 400 ms quiet period is tested to the millisecond
// without real waiting.
TEST_F(CallScreensTest, KeypadSettlesBeforePricing)
{
    auto container = lineContainer();
    CallKeypadModel keypad(*container, recordingPlatform(log), true);
    ASSERT_TRUE(waitUntil([&] { return !keypad.fromLine().isEmpty() && keypad.fromLine().contains("left"); }));
    EXPECT_EQ(keypad.fromLine(), "From +1 415-555-0123 · $12.50 left");
    EXPECT_TRUE(keypad.notYet());

    for (const char *key : {"+", "4", "4", "2", "0", "7", "1", "8"})
        keypad.press(QString::fromLatin1(key));
    log->timers.advance(400ms);
    EXPECT_FALSE(keypad.rateAsked());  // a plus and seven digits
    // The eighth digit makes the number long enough to price. The request goes out 400 ms after
    // this key: not at 399, but at the next millisecond.
    keypad.press(QStringLiteral("3"));
    log->timers.advance(399ms);
    EXPECT_FALSE(keypad.rateAsked());
    log->timers.advance(1ms);
    EXPECT_TRUE(keypad.rateAsked());
    ASSERT_TRUE(waitUntil([&] { return !keypad.rateLine().isEmpty(); }));
    // The country name is looked up in the same table the app uses, so the expectation does not
    // fix its spelling.
    EXPECT_EQ(keypad.rateLine(), "$0.15 per minute · " + l10n::CountryNames::of("GB").value_or("GB"));
    EXPECT_EQ(callRequests("/rates").size(), 1u);

    // A long press on backspace empties the text; "0" held gives "+".
    keypad.clear();
    EXPECT_TRUE(keypad.typed().isEmpty());
    keypad.longPressZero();
    EXPECT_EQ(keypad.typed(), "+");
    keypad.clear();
    // Nine digits are more than the eight that were enough after a plus, so it is the 00 prefix
    // and not the length that prevents pricing.
    for (const char *key : {"0", "0", "1", "4", "1", "5", "5", "5", "5"})
        keypad.press(QString::fromLatin1(key));
    log->timers.advance(400ms);
    EXPECT_FALSE(keypad.rateAsked());  // 001 is never priced here

    // Two digits keep TEXT off; three open the conversation with them.
    keypad.clear();
    keypad.press("1");
    keypad.press("2");
    EXPECT_FALSE(keypad.textEnabled());
    keypad.press("3");
    EXPECT_TRUE(keypad.textEnabled());
    // Texting does not need a full international number; "123" is passed on as typed.
    keypad.text();
    EXPECT_EQ(log->moves.at(log->moves.size() - 2), "pop");
    EXPECT_EQ(log->lastMove(), "push /call/sms/new?to=123");
}

TEST_F(CallScreensTest, KeypadWalletReasons)
{
    auto container = lineContainer();
    // Set before the model exists, so no refresh is needed here. The later changes happen under a
    // live model and need bumpCallRefresh to make it load again.
    replaceLine(email, {{"wallet", {{"balance_micros", 5000000}, {"debt_micros", 1}}}});
    CallKeypadModel keypad(*container, recordingPlatform(log), false);
    ASSERT_TRUE(waitUntil([&] { return !keypad.reason().isEmpty(); }));
    EXPECT_EQ(keypad.reason(), "Calls and texts are paused until you top up and pay what you owe.");
    // Money, no debt and no per-minute rate: nothing blocks.
    replaceLine(email, {{"wallet", {{"balance_micros", 5000000}}}});
    // The new wallet has no debt field, which reads as no debt, and no rate, which does not block
    // a call either.
    bumpCallRefresh(*container);
    ASSERT_TRUE(waitUntil([&] { return keypad.notYet(); }));
    replaceLine(email, {{"wallet", {{"balance_micros", 0}, {"rate_per_minute_micros", 20000}}}});
    bumpCallRefresh(*container);
    ASSERT_TRUE(waitUntil([&] { return keypad.reason() == "Top up to call"; }));
}

TEST_F(CallScreensTest, NumbersSheetPicksTheNumberInUse)
{
    auto container = lineContainer();
    CallNumbersModel sheet(*container, recordingPlatform(log));
    // The balance shows a dash until the wallet has loaded, which can be later than the numbers,
    // so both are awaited.
    ASSERT_TRUE(waitUntil([&] { return sheet.loaded() && sheet.balance().value("balance") != "—"; }));
    EXPECT_EQ(sheet.activeCount(), "2 ACTIVE");
    QVariantList rows = sheet.numbers();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).toMap().value("selected").toBool());
    EXPECT_EQ(rows.at(1).toMap().value("label"), "London · calls only");
    // A number with unpaid rent is still listed and still counted in "2 ACTIVE"; its row carries
    // the warning.
    EXPECT_EQ(rows.at(1).toMap().value("rent"), "Rent unpaid · reclaimed in 5 days · top up to keep it");
    EXPECT_EQ(sheet.balance().value("reserve"), "Includes a $0.50 reserve for incoming texts and number rent.");
    EXPECT_FALSE(sheet.cardPayments());

    // The sheet closes at once, while the selection follows asynchronously. The choice is also
    // stored in the preferences, under the number's id.
    sheet.pick(QStringLiteral("num_gb"));
    EXPECT_EQ(log->lastMove(), "pop");
    ASSERT_TRUE(waitUntil([&] { return sheet.numbers().at(1).toMap().value("selected").toBool(); }));
    EXPECT_EQ(prefs->getString(kCallSelectedNumberPreference), "num_gb");
}

TEST(CallPersonRules, ContactForANumberAndTypedPhones)
{
    const QList<CallContact> contacts{{.id = "a", .phones = {"+1 (415) 555-0123"}}, {.id = "b", .phones = {"415-555-0199"}}};
    // Spaces, brackets and hyphens do not matter in the match, but the country code does:
    // "415-555-0199" is not taken for +14155550199.
    EXPECT_EQ(callContactFor(contacts, QStringLiteral("+14155550123"))->id, "a");
    EXPECT_FALSE(callContactFor(contacts, QStringLiteral("+14155550199")));  // no country code on the contact
    // Without digits there is nothing to match, and an empty value must not fit some contact by
    // accident.
    EXPECT_FALSE(callContactFor(contacts, QStringLiteral("()")));
    EXPECT_FALSE(callContactFor(contacts, std::nullopt));

    // Only text that starts with a plus and forms a full number is accepted, with its punctuation
    // removed: "+44 20 7183 8750" gives "+442071838750". The 00 prefix is not turned into a plus.
    struct Case {
        const char *typed;
        std::optional<QString> e164;
    } cases[] = {
        {"+44 20 7183 8750", "+442071838750"},
        {"00447700900123", std::nullopt},
        {"+1 (415) 555-0123", "+14155550123"},
        {"+80012345678", std::nullopt},  // non-geographic
        {"+", std::nullopt},
        {"4155550123", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(callContactE164(QString::fromLatin1(c.typed)), c.e164) << c.typed;
}

TEST_F(CallScreensTest, PersonViewsOfCallsAndContacts)
{
    auto container = lineContainer();
    CallPersonModel known(*container, recordingPlatform(log), CallPersonModel::Kind::call, QStringLiteral("call_2"));
    // Favourite and add exclude each other here: a caller found in the contacts can be marked as a
    // favourite, while an unknown one can be added.
    ASSERT_TRUE(waitUntil([&] { return known.state() == "ready" && known.person().value("favouriteShown").toBool(); }));
    EXPECT_EQ(known.person().value("title"), "Grace Hopper");
    EXPECT_FALSE(known.person().value("addShown").toBool());

    CallPersonModel spam(*container, recordingPlatform(log), CallPersonModel::Kind::call, QStringLiteral("call_4"));
    ASSERT_TRUE(waitUntil([&] { return spam.state() == "ready"; }));
    QVariantMap person = spam.person();
    EXPECT_EQ(person.value("subtitle"), "Likely spam · blocked");
    EXPECT_EQ(person.value("initials"), "!");
    EXPECT_TRUE(person.value("addShown").toBool());
    spam.addToContacts();
    EXPECT_EQ(log->lastMove(), "push /call/contacts/new?number=%2B18005550100");

    CallPersonModel missing(*container, recordingPlatform(log), CallPersonModel::Kind::call, QStringLiteral("nope"));
    ASSERT_TRUE(waitUntil([&] { return missing.state() == "notFound"; }));

    CallPersonModel ada(*container, recordingPlatform(log), CallPersonModel::Kind::contact, QStringLiteral("ct_ada"));
    // The call history loads apart from the contact, so ready alone would not make its first row
    // available.
    ASSERT_TRUE(waitUntil([&] { return ada.state() == "ready" && ada.history()->count() > 0; }));
    person = ada.person();
    EXPECT_EQ(person.value("subtitle"), "Analytical Engines");
    EXPECT_EQ(person.value("numbers").toList().at(0).toMap().value("value").toString(), "+1 (415) 555-0199");
    EXPECT_EQ(person.value("favouriteText"), QString::fromUtf8("★ FAVORITE"));
    const CallPersonCallRow &line = ada.history()->rows().at(0);
    // A missed call has no length, so its row shows a dash and not a zero duration.
    EXPECT_EQ(line.word, "Missed");
    EXPECT_EQ(line.duration, QString::fromUtf8("—"));
    ada.text();
    EXPECT_EQ(log->lastMove(), "push /call/sms/new?to=%2B14155550199");
    // The contact starts as a favourite, so the toggle turns it off and the single request must
    // carry false.
    ada.toggleFavourite();
    ASSERT_TRUE(waitUntil([&] { return !ada.person().value("favouriteOn").toBool(); }));
    const json favourite = callRequests("/contacts/ct_ada/favorite");
    ASSERT_EQ(favourite.size(), 1u);
    EXPECT_NE(favourite[0].dump().find("false"), std::string::npos);
}

TEST_F(CallScreensTest, NewContactFromAnUnknownCaller)
{
    auto container = lineContainer();
    CallContactNewModel form(*container, recordingPlatform(log), QStringLiteral("+442071838751"));
    // The number from the call is shown in its spaced form, while saving sends it without spaces.
    EXPECT_EQ(form.phone(), "+44 20 7183 8751");
    EXPECT_TRUE(form.phoneError().isEmpty());
    // The phone is valid but the name is still empty, and saving needs both.
    EXPECT_FALSE(form.canSave());
    form.setName(QStringLiteral("  Mary   Somerville "));
    EXPECT_EQ(form.initials(), "MS");
    EXPECT_TRUE(form.canSave());
    form.setPhone(QStringLiteral("00442071838751"));
    EXPECT_FALSE(form.canSave());
    EXPECT_EQ(form.phoneError(), QString::fromUtf8("Include the country code (+…)"));
    form.setPhone(QStringLiteral("+44 20 7183 8751"));
    // A company of spaces counts as none, so the request leaves the subtitle field out altogether.
    form.setCompany(QStringLiteral("  "));
    form.save();
    ASSERT_TRUE(waitUntil([&] { return !log->toasts.empty(); }));
    EXPECT_EQ(log->toasts.back(), "success: Contact saved.");
    EXPECT_EQ(log->lastMove(), "pop");
    std::string body;
    for (const json &entry : callRequests("/contacts")) {
        if (entry.value("method", std::string()) == "POST")
            body = entry.dump();
    }
    ASSERT_FALSE(body.empty());
    EXPECT_NE(body.find("+442071838751"), std::string::npos);
    // The three spaces inside the name are sent as typed; only the initials ignore them.
    EXPECT_NE(body.find("Mary   Somerville"), std::string::npos);
    EXPECT_EQ(body.find("subtitle"), std::string::npos);
}

// The current time is passed in, so one fixed moment serves all the checks and the results do not
// depend on how fast the test runs.
TEST(CallInCallRules, StateLineAndCutOffWarning)
{
    const QDateTime now = QDateTime::currentDateTime();
    ActiveCall call{.startedAt = now.addSecs(10), .status = CallLiveStatus::connected};
    EXPECT_EQ(callInCallStateLine(call, now), "00:00");  // a start in the future
    call.startedAt = now.addSecs(-65);
    EXPECT_EQ(callInCallStateLine(call, now), "01:05");
    // The start time is still set, yet a ringing call shows the word and not a timer.
    call.status = CallLiveStatus::ringing;
    EXPECT_EQ(callInCallStateLine(call, now), QString::fromUtf8("Ringing…"));
    struct Case {
        qint64 endsIn;
        std::optional<qint64> warning;
    } cases[] = {{31, std::nullopt}, {30, 30}, {-5, 0}};
    for (const Case &c : cases) {
        call.endsAt = now.addSecs(c.endsIn);
        EXPECT_EQ(callEndsInSeconds(call, now), c.warning) << c.endsIn;
    }
    call.endsAt.reset();
    EXPECT_EQ(callEndsInSeconds(call, now), std::nullopt);
}

TEST_F(CallScreensTest, InCallWithoutACallAndWithTheTestChannel)
{
    // The test keeps the concrete type so that it can feed events and read commands, while the
    // provider receives the same object as its base type.
    auto channel = std::make_shared<TestCallVoiceChannel>();
    auto container = makeCallContainer({callVoiceChannelProvider.overrideWithValue(std::static_pointer_cast<CallVoiceChannel>(channel))});
    signIn(*container);
    CallInCallModel screen(*container, recordingPlatform(log));
    ASSERT_TRUE(waitUntil([&] { return screen.state() == "none"; }));

    channel->feed(stateEvent("connected", "CA1"));
    ASSERT_TRUE(waitUntil([&] { return screen.state() == "call" && screen.live(); }));
    EXPECT_EQ(screen.call().value("name"), "+1 415-555-0199");
    const QVariantList controls = screen.controls();
    EXPECT_TRUE(controls.at(0).toMap().value("enabled").toBool());   // mute
    EXPECT_FALSE(controls.at(4).toMap().value("enabled").toBool());  // add, only for a call that is not live
    // Asking for a control that is off does nothing, even when it is called directly and not
    // through its button.
    screen.control(QStringLiteral("add"));
    EXPECT_FALSE(screen.addOpen());
    screen.control(QStringLiteral("mute"));
    ASSERT_TRUE(waitUntil([&] { return channel->commands.contains("muted=1"); }));
    screen.control(QStringLiteral("keypad"));
    EXPECT_TRUE(screen.padOpen());
    screen.tone(QStringLiteral("5"));
    screen.tone(QStringLiteral("#"));
    EXPECT_EQ(screen.tones(), "5#");
    ASSERT_TRUE(waitUntil([&] { return channel->commands.contains("digits=#"); }));
    screen.hidePad();
    screen.control(QStringLiteral("keypad"));
    EXPECT_EQ(screen.tones(), "5#");  // kept while the screen lives

    // A call that failed to connect says so once and closes the screen.
    channel->feed(stateEvent("failed", "CA1"));
    ASSERT_TRUE(waitUntil([&] { return log->lastMove() == "pop"; }));
    ASSERT_FALSE(log->toasts.empty());
    EXPECT_EQ(log->toasts.back(), "error: The call couldn't be connected. Try again.");
}

TEST_F(CallScreensTest, AddSheetHoldLineAndRecentCalls)
{
    // Leading blanks are skipped, and a tab ends a word as a space does. A name of blanks only
    // gives an empty word.
    struct Case {
        const char *name;
        const char *first;
    } cases[] = {{"  Ada   Lovelace ", "Ada"}, {"Grace\tHopper", "Grace"}, {"+1 415-555-0199", "+1"}, {"   ", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(callFirstWord(QString::fromLatin1(c.name)), QString::fromLatin1(c.first)) << c.name;

    auto container = lineContainer();
    CallAddSheetModel sheet(*container, recordingPlatform(log));
    sheet.setPartyName(QStringLiteral(" Ada Lovelace"));
    EXPECT_EQ(sheet.holdLine(), "Ada goes on hold while you connect.");
    ASSERT_TRUE(waitUntil([&] { return sheet.recent().size() == 4; }));
    EXPECT_EQ(sheet.recent().at(0).toMap().value("id"), "call_1");
    // Opening the sheet and loading its recent calls must not navigate anywhere.
    EXPECT_TRUE(log->moves.empty());
}

}  // namespace
}  // namespace ostrel::call::test
