#pragma once

#include "core/providers/providers.h"
#include "features/drive/presentation/drive_entry_rows.h"
#include "features/drive/presentation/drive_navigation.h"
#include "features/drive/presentation/drive_toaster.h"

#include <models/drive_models.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::drive {

// "12% · 2.5MB/10240.0MB · ready": the used share (clamped, 0 without a quota), the sizes in
// MiB with one decimal, and the status as the server sent it.
QString driveVolumeUsageLine(const api::Volume &volume);

// The create dialog's reading: the trimmed name and the capacity in bytes, or none when the
// name is blank or the capacity is not a whole number of 1 to 2048 GB.
struct DriveNewVolume {
    QString name;
    qint64 quotaBytes = 0;
};
std::optional<DriveNewVolume> readNewVolume(const QString &name, const QString &capacityGb);

// The create dialog while it is open: the name (empty) and the capacity text ("10").
class DriveCreateVolumeForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString capacity READ capacity WRITE setCapacity NOTIFY changed)

public:
    explicit DriveCreateVolumeForm(QObject *parent = nullptr) : QObject(parent) {}

    QVariantMap texts() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString capacity() const { return m_capacity; }
    void setCapacity(const QString &capacity);

signals:
    void changed();

private:
    QString m_name;
    QString m_capacity = QStringLiteral("10");
};

// The volumes screen: the account's cloud volumes with their usage, create and delete.
class DriveVolumesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // "loading", "error", "empty" or "data".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    // The volumes in the server's order (DriveVolumeRow), changed row by row.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)

public:
    // The container must outlive the model.
    DriveVolumesModel(core::ProviderContainer &container, DriveNavigation navigation, QObject *parent = nullptr);

    QVariantMap texts() const;
    QString view() const;
    ui::KeyedRowsModel *rows() { return &m_rows; }
    // The rows as maps of id, name and usage.
    QVariantList volumes() const;

    Q_INVOKABLE void back();
    // Pull to refresh; refreshFinished once the new answer is in.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void open(qint64 id, const QString &name);
    Q_INVOKABLE ostrel::drive::DriveCreateVolumeForm *createForm(QObject *owner) { return new DriveCreateVolumeForm(owner); }
    // After the dialog said yes.
    Q_INVOKABLE void create(ostrel::drive::DriveCreateVolumeForm *form);
    Q_INVOKABLE QString deleteTitle(const QString &name) const;
    // After the delete confirmation.
    Q_INVOKABLE void remove(qint64 id, const QString &name);
    Q_INVOKABLE void setToastContext(QQuickItem *page) { m_toastContext = page; }
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void refreshFinished();
    void toast(const QString &message, const QString &kind);

private:
    DriveToast toaster();
    void syncRows();
    QCoro::Task<> runCreate(DriveNewVolume volume);
    QCoro::Task<> runRemove(qint64 id, QString name);

    core::ProviderContainer &m_container;
    DriveNavigation m_navigation;
    QPointer<QQuickItem> m_toastContext;
    core::Subscription m_watch;
    DriveVolumeRows m_rows;
};

}  // namespace ostrel::drive
