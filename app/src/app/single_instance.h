#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace ostrel::app {

// One run of the app per data folder, as desktop apps have: two runs on one folder would both
// own its stores and its tunnel. The run that holds the folder's lock listens on a socket only
// its user can reach; a later start hands its arguments (a location, a sign-in link) to that
// run and exits.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this run now holds the folder and listens for later starts.
    bool claim();

    // From a later start: gives `arguments` to the run that holds the folder, waiting up to
    // `limit` for it to listen and to take them. True once it has.
    bool handOver(const QStringList &arguments, std::chrono::milliseconds limit) const;

signals:
    // The arguments of a later start, on the event loop of the run that holds the folder.
    void handed(const QStringList &arguments);

private:
    void readFrom(QLocalSocket *socket);

    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

}  // namespace ostrel::app
