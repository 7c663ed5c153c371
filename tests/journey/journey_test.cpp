// A user's journey through the whole product: the test back end with demo data, the VPN
// service beside the tunnel-core stand-in, and the app, placed side by side as an installation
// lays them out (this very program as `ostrel`, which the service alone answers). The app
// runs three times from there: a first run, one that ends on SIGTERM with the tunnel up, and
// one after it; the steps themselves are in journey_steps_test.cpp.

#include "journey_window.h"

#include <vpn_placed_install.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>

using namespace ostrel::testing::placed;

namespace {

namespace fs = std::filesystem;

// The back end with demo data, its output in a file: the app's run reads the sign-in link
// there, as a person reads it in the mail.
class DemoBackend {
public:
    explicit DemoBackend(QString log) : m_log(std::move(log)) {}
    ~DemoBackend()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    bool start()
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_log);
        m_process.start(QStringLiteral(OSTREL_BACKEND_BIN), {QStringLiteral("--demo")});
        if (!m_process.waitForStarted(10000))
            return false;
        const QRegularExpression listening(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)"), QRegularExpression::MultilineOption);
        for (int i = 0; i < 400 && port == 0; ++i) {
            QFile file(m_log);
            if (file.open(QIODevice::ReadOnly))
                port = listening.match(QString::fromUtf8(file.readAll())).captured(1).toUShort();
            if (port == 0)
                QThread::msleep(25);
        }
        return port != 0;
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    quint16 port = 0;

private:
    QString m_log;
    QProcess m_process;
};

struct AppRunResult {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// One run of the placed app with the steps that the test filter `steps` names. When the run
// prints that it is connected, `whenConnected` runs and the app gets a SIGTERM.
AppRunResult runTheApp(const QString &root, const QProcessEnvironment &env, const QString &steps, int limitMs,
                       const std::function<void()> &whenConnected = {})
{
    AppRunResult result;
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.setWorkingDirectory(root);
    app.start(root + QStringLiteral("/ostrel"), {QStringLiteral("--gtest_filter=") + steps});
    if (!app.waitForStarted(10000))
        return result;
    QByteArray output;
    bool signalled = false;
    QElapsedTimer running;
    running.start();
    while (app.state() != QProcess::NotRunning && running.elapsed() < limitMs) {
        app.waitForReadyRead(200);
        output += app.readAll();
        if (whenConnected && !signalled && output.contains("[ JOURNEY CONNECTED ]")) {
            signalled = true;
            whenConnected();
            ::kill(pid_t(app.processId()), SIGTERM);
        }
    }
    result.finished = app.state() == QProcess::NotRunning || app.waitForFinished(1000);
    if (!result.finished) {
        app.kill();
        app.waitForFinished(10000);
    }
    result.output = QString::fromUtf8(output + app.readAll());
    result.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    return result;
}

QStringList skipsIn(const QString &output)
{
    QStringList skips;
    const QRegularExpression line(QStringLiteral("^\\[ JOURNEY SKIP \\] (.*)$"), QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator found = line.globalMatch(output); found.hasNext();)
        skips.append(found.next().captured(1));
    return skips;
}

// The installation as scripts/run lays it out, in a temporary folder: the service, the
// stand-in core, this program as the app with its modules, the back end with demo data, and
// the app's surroundings (its own home: its preferences and secure store, on a key file with no
// session bus, outlive each run).
class Journey : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!placedRoot().isEmpty())
            GTEST_SKIP() << "the placed copy runs only the steps";
        ASSERT_TRUE(install.isValid());
        root = install.path();
        const fs::path at = root.toStdString();
        fs::copy_file(OSTREL_SERVICE_BIN, at / "OstrelVpnService");
        fs::copy_file(OSTREL_STANDIN_BIN, at / "mihomo");
        fs::copy_file(fs::read_symlink("/proc/self/exe"), at / "ostrel");
        // The modules the app loads from its own folder (phone numbers, media player).
        for (const fs::path module : {OSTREL_PHONE_NUMBERS_MODULE, OSTREL_MEDIA_PLAYER_MODULE})
            fs::copy_file(module, at / module.filename());
        QFile wintun(root + QStringLiteral("/wintun.dll"));
        ASSERT_TRUE(wintun.open(QIODevice::WriteOnly));
        wintun.close();
        for (const char *dir : {"pipe", "home", "runtime", "tmp"})
            fs::create_directory(at / dir);
        fs::permissions(at / "runtime", fs::perms::owner_all, fs::perm_options::replace);

        backend = std::make_unique<DemoBackend>(root + QStringLiteral("/backend.log"));
        ASSERT_TRUE(backend->start()) << "the test back end did not start";
        service = std::make_unique<ServiceProcess>(root);
        ASSERT_TRUE(service->start()) << service->log().toStdString();

        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OSTREL_E2E_ROOT"), root);
        env.insert(QStringLiteral("OSTREL_JOURNEY_BACKEND_LOG"), root + QStringLiteral("/backend.log"));
        env.insert(QStringLiteral("OSTREL_API_HOSTS"), backend->origin() + QStringLiteral("/api"));
        env.insert(QStringLiteral("OSTREL_WEB_ORIGIN"), backend->origin());
        env.insert(QStringLiteral("OSTREL_CONNECTIVITY_CHECK_URL"), backend->origin() + QStringLiteral("/generate_204"));
        env.insert(QStringLiteral("OSTREL_LATENCY_ORIGIN"), backend->origin());
        env.insert(QStringLiteral("OSTREL_PIPE_DIR"), root + QStringLiteral("/pipe"));
        env.insert(QStringLiteral("OSTREL_MIXED_PORT"), QString::number(freePort()));
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "OSTREL_DATA_DIR",
                                 "DBUS_SESSION_BUS_ADDRESS", "LANGUAGE", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    }

    // Runs the app with the steps that `steps` (a test filter) names, and fails when a step did.
    void runSteps(const QString &steps, int limitMs = 240000, const std::function<void()> &whenConnected = {})
    {
        const AppRunResult run = runTheApp(root, env, steps, limitMs, whenConnected);
        std::cout << run.output.toStdString();
        ASSERT_TRUE(run.finished) << steps.toStdString() << ": the app's run did not end";
        ASSERT_EQ(run.exitCode, 0) << steps.toStdString() << ": a step failed\n" << service->log().toStdString();
        skips += skipsIn(run.output);
    }

    QTemporaryDir install;
    QString root;
    std::unique_ptr<DemoBackend> backend;
    std::unique_ptr<ServiceProcess> service;
    QProcessEnvironment env;
    QStringList skips;
};

TEST_F(Journey, FromSignInThroughEveryTabToARestart)
{
    for (const QString &old : QDir(ostrel::journey::screensDirectory()).entryList({QStringLiteral("*.png")}))
        QFile::remove(QDir(ostrel::journey::screensDirectory()).filePath(old));
    // The staged configurations, the app's and the service's, are where the server's uuid
    // would stay behind.
    const QStringList stagedConfigs{root + QStringLiteral("/tmp"), root + QStringLiteral("/run")};
    QByteArray uuid;
    const auto noteTheUuid = [&] { uuid = serverUuidIn(activeCoreConfig(root)); };
    ASSERT_NO_FATAL_FAILURE(runSteps(QStringLiteral("FirstStart.*")));
    {
        const AppRunResult run = runTheApp(root, env, QStringLiteral("QuitConnected.*"), 240000, noteTheUuid);
        std::cout << run.output.toStdString();
        ASSERT_TRUE(run.finished) << "QuitConnected: the app's run did not end";
        EXPECT_FALSE(uuid.isEmpty()) << "the service held no configuration with a server uuid while connected";
        EXPECT_TRUE(filesHolding({root + QStringLiteral("/tmp")}, uuid).isEmpty())
            << "after SIGTERM with the tunnel up the server's uuid stays in "
            << filesHolding({root + QStringLiteral("/tmp")}, uuid).join(QStringLiteral(", ")).toStdString();
        ASSERT_EQ(run.exitCode, 0) << "QuitConnected: a step failed\n" << service->log().toStdString();
        skips += skipsIn(run.output);
    }
    ASSERT_NO_FATAL_FAILURE(runSteps(QStringLiteral("StartAgain.*")));
    EXPECT_TRUE(filesHolding(stagedConfigs, uuid).isEmpty())
        << "after the last disconnect the server's uuid stays in " << filesHolding(stagedConfigs, uuid).join(QStringLiteral(", ")).toStdString();
    // The tunnel went down with the disconnects: no core is left.
    for (const pid_t pid : processesRunning(root + QStringLiteral("/mihomo"))) {
        ADD_FAILURE() << "a tunnel core outlived the runs";
        ::kill(pid, SIGKILL);
    }

    std::cout << "\njourney: screenshots in " << ostrel::journey::screensDirectory().toStdString() << "\n";
    if (!skips.isEmpty()) {
        std::cout << "journey: not walked:\n";
        for (const QString &skip : skips)
            std::cout << "  - " << skip.toStdString() << "\n";
    }
}

// The app left connected for longer than two usage periods, after a sign-in of its own. It
// lasts twelve minutes, so it runs only when asked for:
//     journey_tests --gtest_filter='Journey.DISABLED_*' --gtest_also_run_disabled_tests
TEST_F(Journey, DISABLED_StaysConnectedElevenMinutes)
{
    ASSERT_NO_FATAL_FAILURE(runSteps(QStringLiteral("FirstStart.Step1_*")));
    ASSERT_NO_FATAL_FAILURE(runSteps(QStringLiteral("Soak.*"), 15 * 60 * 1000));
}

// The VPN home's processor time at rest, after a sign-in of its own: about six minutes, so it runs
// only when asked for, best on a real display (scripts/measure-home-cpu).
TEST_F(Journey, DISABLED_HomeAtRest)
{
    ASSERT_NO_FATAL_FAILURE(runSteps(QStringLiteral("FirstStart.Step1_*")));
    ASSERT_NO_FATAL_FAILURE(runSteps(QStringLiteral("HomeAtRest.*"), 15 * 60 * 1000));
}

}  // namespace
