#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace ostrel::app {

namespace {

// A later start's arguments are a few locations and links; more is no start of ours.
constexpr qint64 kMostHanded = 64 * 1024;
// The longest a socket path may be (the address of a Unix socket holds 108 bytes).
constexpr qsizetype kLongestSocketPath = 100;
const QByteArray kTaken = QByteArrayLiteral("taken\n");

QString socketPathFor(const QString &folder)
{
    const QString beside = folder + QStringLiteral("/ostrel.instance");
    if (beside.toUtf8().size() <= kLongestSocketPath)
        return beside;
    // A deep folder: the user's own runtime folder, under a name the folder's path gives.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return runtime + QStringLiteral("/ostrel-") + QString::fromLatin1(digest);
}

}  // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_socketPath(socketPathFor(QDir(dataFolder).absolutePath())),
      m_lock(QDir(dataFolder).absoluteFilePath(QStringLiteral("ostrel.lock")))
{
    QDir().mkpath(dataFolder);
    // Only a run that has ended leaves a lock to take over, however old the lock.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (!m_lock.tryLock(0))
        return m_lock.error() != QLockFile::LockFailedError;  // an unwritable folder keeps no one out
    // A socket left by a run that crashed: the lock says that run is gone.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        qWarning().noquote() << QStringLiteral("[instance] later starts cannot reach this run: %1").arg(m_server->errorString());
        m_server.reset();
        return true;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > kMostHanded) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(socket->readLine());
    socket->disconnect(this);
    QStringList arguments;
    for (const QJsonValue &value : document.array())
        arguments.append(value.toString());
    socket->write(kTaken);
    socket->disconnectFromServer();
    if (document.isArray())
        emit handed(arguments);
}

bool SingleInstance::handOver(const QStringList &arguments, std::chrono::milliseconds limit) const
{
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    const QDeadlineTimer deadline(limit);
    // The running one may still be starting up: it holds the lock before it listens.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(message);
            while (!socket.canReadLine() && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            }
            return socket.canReadLine() && socket.readLine() == kTaken;
        }
        QThread::msleep(50);
    }
    return false;
}

}  // namespace ostrel::app
