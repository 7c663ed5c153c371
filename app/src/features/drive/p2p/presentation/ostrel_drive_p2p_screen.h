#pragma once

#include "core/providers/providers.h"
#include "features/drive/presentation/drive_navigation.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::drive {

// Sending to the user's own devices: the state the controller publishes, and its actions.
// Its first showing builds and starts the controller, which then stays for the run.
class P2pScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // "starting", "running", "disabled", "failed" or "stopped".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString selfLine READ selfLine NOTIFY changed)
    // Maps of deviceId, name, code, connected, needsConfirm, meta and outgoing (maps of line
    // and done), in roster order.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    // Maps of location, name and meta, newest first.
    Q_PROPERTY(QVariantList inbox READ inbox NOTIFY changed)

public:
    P2pScreenModel(core::ProviderContainer &container, DriveNavigation navigation, QObject *parent = nullptr);

    QVariantMap texts() const;
    QString status() const;
    QString selfLine() const;
    QVariantList devices() const;
    QVariantList inbox() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void start();
    Q_INVOKABLE void stopReceiving();
    // Picked or dropped files, in order; those without a local path are skipped.
    Q_INVOKABLE void send(const QString &deviceId, const QList<QUrl> &files);
    Q_INVOKABLE void confirm(const QString &deviceId);
    Q_INVOKABLE void removeInboxItem(const QString &location);
    // The folder that holds the received file, in the file manager.
    Q_INVOKABLE void showInFolder(const QString &location);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    core::ProviderContainer &m_container;
    DriveNavigation m_navigation;
    core::Subscription m_watch;
};

}  // namespace ostrel::drive
