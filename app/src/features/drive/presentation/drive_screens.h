#pragma once

#include "core/providers/providers.h"
#include "features/drive/p2p/presentation/ostrel_drive_entry.h"
#include "features/drive/p2p/presentation/ostrel_drive_p2p_screen.h"
#include "features/drive/presentation/drive_navigation.h"
#include "features/drive/presentation/ostrel_drive_files_screen.h"
#include "features/drive/presentation/ostrel_drive_screen.h"

#include <QObject>
#include <QUrl>
#include <QVariant>

namespace ostrel::drive {

// Makes the drive pages' view models for QML, as the singleton DriveScreens of the module
// Ostrel.Drive; the page that asks owns its model.
class DriveScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    DriveScreens(core::ProviderContainer &container, DriveNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::drive::DriveEntryModel *entryModel(QObject *owner);
    Q_INVOKABLE ostrel::drive::DriveVolumesModel *volumesModel(QObject *owner);
    // `title` is the route's extra text, or nothing.
    Q_INVOKABLE ostrel::drive::DriveFilesModel *filesModel(qint64 volumeId, const QVariant &title, QObject *owner);
    Q_INVOKABLE ostrel::drive::P2pScreenModel *p2pModel(QObject *owner);
    // The pages the entry shows in its place.
    Q_INVOKABLE QUrl volumesPage() const;
    Q_INVOKABLE QUrl p2pPage() const;

private:
    core::ProviderContainer &m_container;
    DriveNavigation m_navigation;
};

// Registers DriveScreens (the given instance) in Ostrel.Drive; once, before the first QML
// engine loads a drive page.
void registerDriveQmlTypes(DriveScreens *screens);

QUrl driveEntryScreenUrl();  // "/drive"
QUrl driveScreenUrl();       // the volumes, shown by the entry
QUrl driveFilesScreenUrl();  // "/drive/volume/:id", arguments "id" and "name"
QUrl driveP2pScreenUrl();    // "/drive/p2p"

}  // namespace ostrel::drive
