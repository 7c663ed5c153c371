#pragma once

// An installation laid out as the app's would be, for end-to-end tests of the tunnel: the
// service, the tunnel-core stand-in as its core, a wintun.dll and the test program itself as
// `ostrel`, plus loopback servers and the service process.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::testing::placed {

inline QString placedRoot()
{
    return qEnvironmentVariable("OSTREL_E2E_ROOT");
}

// A loopback TCP server on its own thread; each connection runs the handler.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(int)> handler) : handler_(std::move(handler))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(fd_, 16);
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection < 0)
                    return;
                std::thread([this, connection] {
                    handler_(connection);
                    ::close(connection);
                }).detach();
            }
        });
    }
    ~LoopbackServer()
    {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::uint16_t port = 0;

private:
    std::function<void(int)> handler_;
    int fd_ = -1;
    std::thread thread_;
};

// Runs the event loop until `done` or `limitMs` pass; the time it took, -1 on the limit.
inline qint64 waitWithin(const std::function<bool()> &done, qint64 limitMs)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (spent.count() > limitMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

inline std::uint16_t freePort()
{
    LoopbackServer probe([](int) {});
    return probe.port;
}

inline int connectLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

inline std::string receiveUntil(int fd, const std::string &end)
{
    std::string got;
    char c;
    while (got.find(end) == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
        got += c;
    return got;
}

inline std::string receiveExactly(int fd, std::size_t n)
{
    std::string got(n, '\0');
    std::size_t at = 0;
    while (at < n) {
        const ssize_t r = ::recv(fd, got.data() + at, n - at, 0);
        if (r <= 0)
            break;
        at += std::size_t(r);
    }
    got.resize(at);
    return got;
}

// A loopback server's handler that answers one request with 204 and no body (the connect
// probe's check address, the latency probe's health address).
inline void answerNoContent(int connection)
{
    receiveUntil(connection, "\r\n\r\n");
    const std::string answer = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
}

// Points this process's tunnel control at the placed service's pipe and the connect probe at
// a loopback check address (the stand-in reaches no internet).
inline void usePlacedService(const QString &root, std::uint16_t checkPort)
{
    qputenv("OSTREL_PIPE_DIR", (root + QStringLiteral("/pipe")).toUtf8());
    qputenv("OSTREL_CONNECTIVITY_CHECK_URL", QStringLiteral("http://127.0.0.1:%1/generate_204").arg(checkPort).toUtf8());
}

// A loopback server's handler that sends back whatever it receives.
inline void echoBack(int connection)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0 || ::send(connection, buffer, std::size_t(n), MSG_NOSIGNAL) != n)
            return;
    }
}

// A connection through the core's mixed port to localhost:`port` (HTTP CONNECT), and whether
// the core answered 200; the socket is -1 when the mixed port refused.
inline std::pair<int, bool> connectThroughMixedPort(std::uint16_t mixedPort, std::uint16_t port)
{
    const int tunnel = connectLoopback(mixedPort);
    if (tunnel < 0)
        return {tunnel, false};
    const std::string line = "CONNECT localhost:" + std::to_string(port) + " HTTP/1.1\r\nHost: localhost:" +
                             std::to_string(port) + "\r\n\r\n";
    ::send(tunnel, line.data(), line.size(), MSG_NOSIGNAL);
    return {tunnel, receiveUntil(tunnel, "\r\n\r\n").find(" 200") != std::string::npos};
}

// The service program of the placed installation, its log in a file beside it.
class ServiceProcess {
public:
    explicit ServiceProcess(QString root) : root_(std::move(root)) {}
    ~ServiceProcess() { stop(); }

    bool start()
    {
        QFile::remove(logPath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OSTREL_PIPE_DIR"), root_ + QStringLiteral("/pipe"));
        process_.setProcessEnvironment(env);
        process_.setProgram(root_ + QStringLiteral("/OstrelVpnService"));
        process_.setStandardErrorFile(logPath());
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start();
        if (!process_.waitForStarted(10000))
            return false;
        for (int i = 0; i < 400; ++i) {
            if (log().contains(QStringLiteral("pipe: listening on")))
                return true;
            QThread::msleep(25);
        }
        return false;
    }
    void kill()
    {
        process_.kill();
        process_.waitForFinished(10000);
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(30000))
            kill();
    }
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString logPath() const { return root_ + QStringLiteral("/service.log"); }
    QString root_;
    QProcess process_;
};

// The processes whose executable is `path` (the core the placed service started, say).
inline std::vector<pid_t> processesRunning(const QString &path)
{
    std::vector<pid_t> pids;
    const QString wanted = QFileInfo(path).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/") + entry + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty() && exe == wanted)
            pids.push_back(pid_t(pid));
    }
    return pids;
}

// The service's copy of the configuration its running core was started with.
inline QString activeCoreConfig(const QString &root)
{
    return root + QStringLiteral("/run/mihomo-active.yaml");
}

// The server's uuid in a core configuration; empty when the file holds none.
inline QByteArray serverUuidIn(const QString &configPath)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression uuid(QStringLiteral("uuid[\"']?\\s*:\\s*[\"']?([^\"'\\s,}]{8,})"));
    return uuid.match(QString::fromUtf8(file.readAll())).captured(1).toLatin1();
}

// The files anywhere under `dirs` whose bytes hold `secret`.
inline QStringList filesHolding(const QStringList &dirs, const QByteArray &secret)
{
    QStringList holding;
    for (const QString &dir : dirs) {
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
                holding.append(file.fileName());
        }
    }
    return holding;
}

// What a run of this program from a placed installation gave.
struct PlacedRun {
    bool laidOut = false;
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Lays an installation out in a temporary directory (the service, the stand-in as `mihomo`, a
// wintun.dll, this program as `ostrel`) and runs the copy with the gtest filter, OSTREL_E2E_ROOT
// naming the directory.
inline PlacedRun runPlaced(const std::string &serviceBin, const std::string &standinBin, const QString &filter,
                           int timeoutMs = 240000)
{
    namespace fs = std::filesystem;
    PlacedRun run;
    QTemporaryDir install;
    if (!install.isValid() || !fs::exists(serviceBin) || !fs::exists(standinBin))
        return run;
    const fs::path root = install.path().toStdString();
    fs::copy_file(serviceBin, root / "OstrelVpnService");
    fs::copy_file(standinBin, root / "mihomo");
    fs::copy_file(fs::read_symlink("/proc/self/exe"), root / "ostrel");
    QFile wintun(QString::fromStdString((root / "wintun.dll").string()));
    if (!wintun.open(QIODevice::WriteOnly))
        return run;
    wintun.close();
    fs::create_directory(root / "pipe");
    run.laidOut = true;

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OSTREL_E2E_ROOT"), install.path());
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.setWorkingDirectory(install.path());
    app.start(QString::fromStdString((root / "ostrel").string()), {QStringLiteral("--gtest_filter=") + filter});
    if (!app.waitForStarted(10000))
        return run;
    run.finished = app.waitForFinished(timeoutMs);
    run.output = QString::fromUtf8(app.readAll());
    if (!run.finished)
        app.kill();
    run.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    return run;
}

}  // namespace ostrel::testing::placed
